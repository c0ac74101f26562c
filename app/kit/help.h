// Help: the compressed help file Veradyn.qch in the program folder, shown in the program's own
// help window, and the map from the context ids that windows ask for to its topics.
#pragma once

#include <QHash>
#include <QString>
#include <QTextBrowser>

#include <functional>
#include <memory>
#include <optional>

class QHelpEngineCore;

namespace vdkit {

// Lines "0xID<TAB>topic"; '#' starts a comment. A context id falls back to its dialog's line
// (the id with the control's half cleared) and then to nothing.
class HelpContexts {
public:
    static HelpContexts parse(const QString& text);
    std::optional<QString> topicFor(quint32 context) const;
    qsizetype size() const { return topics_.size(); }

private:
    QHash<quint32, QString> topics_;
};

// The context id of a help request in a dialog whose help id is `dialogHelpId`: the request's own
// context when it has one, else (dialog help id + 0x8000) << 16 | control id. A request on a label
// with a mnemonic (control id -1) stands for the control after the label, `labelledControl`.
quint32 contextHelpId(quint32 dialogHelpId, quint32 requestContext, int controlId,
                      std::optional<int> labelledControl = {});

class HelpWindow : public QTextBrowser {
    Q_OBJECT
public:
    HelpWindow(QHelpEngineCore& engine, QWidget* parent = nullptr);
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QHelpEngineCore& engine_;
};

class HelpSystem {
public:
    static constexpr const char* kFileName = "Veradyn.qch";
    static QString programFolderPath();

    // The help file by its absolute path; the collection that registers it lives in `cacheFolder`.
    HelpSystem(const QString& helpFile, const QString& cacheFolder);
    ~HelpSystem();

    bool isReady() const { return ready_; }
    // "Basic/Radio.htm" or the "::/Basic/Radio.htm" form; false when there is no such topic.
    bool showTopic(const QString& topic);
    bool showContents();
    bool showContext(quint32 context);
    const HelpContexts& contexts() const { return contexts_; }
    HelpWindow* window() const { return window_.get(); }

private:
    QUrl url(const QString& topic) const;

    std::unique_ptr<QHelpEngineCore> engine_;
    std::unique_ptr<HelpWindow> window_;
    QString namespace_;
    HelpContexts contexts_;
    bool ready_ = false;
};

// The program's context help: the help file is opened on the first request and kept; a context
// shows its topic, or the contents when it has none.
class ContextHelpService {
public:
    using Opener = std::function<std::unique_ptr<HelpSystem>()>;
    // The help file of the program folder, its collection in the temporary folder.
    static std::unique_ptr<HelpSystem> openProgramHelp();

    explicit ContextHelpService(Opener open = openProgramHelp) : open_(std::move(open)) {}

    void OnContextHelp(quint32 context);
    // Null until a request opened the help file.
    HelpSystem* help() const { return help_.get(); }

private:
    Opener open_;
    std::unique_ptr<HelpSystem> help_;
};

}  // namespace vdkit
