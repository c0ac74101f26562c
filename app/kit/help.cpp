/*
 * Opens a Qt help file through a collection in a cache folder and shows its pages in a text
 * browser. ContextHelpService creates the HelpSystem on the first request; a context id is then
 * looked up in the table read from the help file itself, and the topic found becomes a qthelp URL
 * that HelpWindow loads through the engine. Nothing is shown unless the constructor got as far as
 * setting ready_.
 */
#include "app/kit/help.h"

#include <QCoreApplication>
#include <QDir>
#include <QHelpEngineCore>
#include <QUrl>

#include "platform/process/process.h"

namespace vdkit {
namespace {
constexpr const char* kContents = "index.htm";
constexpr const char* kFolder = "doc";
}  // namespace

HelpContexts HelpContexts::parse(const QString& text) {
    HelpContexts contexts;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        // A line without a tab, or with nothing before it, is skipped, as is one whose id is no
        // number. Base 0 accepts the 0x prefix, and a repeated id replaces the earlier topic.
        const qsizetype tab = line.indexOf(u'\t');
        bool ok = false;
        const quint32 id = tab > 0 ? line.left(tab).trimmed().toUInt(&ok, 0) : 0;
        if (ok) contexts.topics_.insert(id, line.mid(tab + 1).trimmed().toString());
    }
    return contexts;
}

std::optional<QString> HelpContexts::topicFor(quint32 context) const {
    if (auto it = topics_.constFind(context); it != topics_.cend()) return *it;
    // For example, 0x80650415 without a line of its own is looked up again as 0x80650000.
    if (auto it = topics_.constFind(context & 0xFFFF0000u); it != topics_.cend()) return *it;
    return std::nullopt;
}

quint32 contextHelpId(quint32 dialogHelpId, quint32 requestContext, int controlId, std::optional<int> labelledControl) {
    // Help id 101 (0x65) gives 0x80650000, and control 1045 (0x415) then makes 0x80650415. The
    // labelled control is tested first, so it wins even over a request context.
    const quint32 dialogPart = (dialogHelpId + 0x8000u) << 16;
    if (controlId == -1 && labelledControl) return dialogPart | (quint32(*labelledControl) & 0xFFFFu);
    if (requestContext != 0) return requestContext;
    return dialogPart | (quint32(controlId) & 0xFFFFu);
}

HelpWindow::HelpWindow(QHelpEngineCore& engine, QWidget* parent) : QTextBrowser(parent), engine_(engine) {
    setWindowTitle(QStringLiteral("Veradynite Help"));
    resize(640, 480);
}

QVariant HelpWindow::loadResource(int type, const QUrl& name) {
    // Pages, and the images and styles they refer to by qthelp URLs, come out of the help file;
    // other schemes keep the browser's own loading.
    if (name.scheme() == QLatin1String("qthelp")) return engine_.fileData(name);
    return QTextBrowser::loadResource(type, name);
}

QString HelpSystem::programFolderPath() {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(kFileName);
}

HelpSystem::HelpSystem(const QString& helpFile, const QString& cacheFolder) {
    // Each early return leaves ready_ false, which makes showTopic() refuse.
    if (!QDir::isAbsolutePath(helpFile) || !QFile::exists(helpFile) || !QDir().mkpath(cacheFolder)) return;
    namespace_ = QHelpEngineCore::namespaceName(helpFile);
    if (namespace_.isEmpty()) return;
    engine_ = std::make_unique<QHelpEngineCore>(QDir(cacheFolder).absoluteFilePath("Veradyn.qhc"));
    engine_->setReadOnly(false);  // the collection is ours to write; it only registers the help file
    if (!engine_->setupData()) return;
    const QString registered = engine_->documentationFileName(namespace_);
    // The collection outlives the program run and may hold this namespace under another path.
    // Dropping that entry makes the next check find none and register the current file.
    if (!registered.isEmpty() && registered != helpFile) engine_->unregisterDocumentation(namespace_);
    if (engine_->documentationFileName(namespace_).isEmpty() && !engine_->registerDocumentation(helpFile)) return;
    contexts_ = HelpContexts::parse(QString::fromUtf8(engine_->fileData(url("contexts.txt"))));
    ready_ = true;
}

// Defined here, where QHelpEngineCore is complete. Members die in reverse order, so the window
// goes before the engine it refers to.
HelpSystem::~HelpSystem() = default;

QUrl HelpSystem::url(const QString& topic) const {
    QString path = topic;
    if (path.startsWith("::/")) path = path.mid(3);
    return QUrl(QStringLiteral("qthelp://%1/%2/%3").arg(namespace_, kFolder, path));
}

bool HelpSystem::showTopic(const QString& topic) {
    // Checked before the window is created, so a missing or empty page opens nothing.
    if (!ready_ || engine_->fileData(url(topic)).isEmpty()) return false;
    if (!window_) window_ = std::make_unique<HelpWindow>(*engine_);
    window_->setSource(url(topic));
    window_->show();
    window_->raise();
    window_->activateWindow();
    return true;
}

bool HelpSystem::showContents() { return showTopic(kContents); }

bool HelpSystem::showContext(quint32 context) {
    const auto topic = contexts_.topicFor(context);
    return topic && showTopic(*topic);
}

std::unique_ptr<HelpSystem> ContextHelpService::openProgramHelp() {
    std::filesystem::path temporary;
    if (platform::temporaryFolder(temporary) != platform::kErrorSuccess) return nullptr;
    return std::make_unique<HelpSystem>(HelpSystem::programFolderPath(),
                                        QString::fromStdString((temporary / "help").string()));
}

void ContextHelpService::OnContextHelp(quint32 context) {
    // If the opener returns null, the next request tries again; a HelpSystem that is not ready is
    // kept and not reopened.
    if (!help_ && open_) help_ = open_();
    if (help_ && help_->isReady() && !help_->showContext(context)) help_->showContents();
}

}  // namespace vdkit
