/*
 * Serves pictures, icons, dialog layouts, menus, animations and texts out of one Qt resource file,
 * registered while the object lives. Texts are read once into a hash; the rest is looked up on
 * demand by a path made of the root, a kind folder, the numeric id and a suffix. Those lookups
 * depend on open_, so a package that could not be registered answers empty or null results.
 * Dialogs are built through a loader that can swap control classes, menus by walking their parsed
 * description.
 */
#include "app/kit/resource_package.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMovie>
#include <QResource>
#include <QUiLoader>
#include <QVBoxLayout>

namespace vdkit {
namespace {

QList<unsigned> idsIn(const QString& folder, const QString& suffix) {
    QList<unsigned> ids;
    for (const QString& name : QDir(folder).entryList({"*" + suffix}, QDir::Files)) {
        bool ok = false;
        // The name without its suffix must be a whole number: 101.ui gives 101, about.ui is left
        // out.
        const unsigned id = name.chopped(suffix.size()).toUInt(&ok);
        if (ok) ids << id;
    }
    // The folder lists by name, which puts 1000.ui before 101.ui; sorting gives numeric order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The root of a dialog's layout is a plain widget inside the host, whatever class the layout names.
class DialogLoader : public QUiLoader {
public:
    DialogLoader(QWidget* host, const WidgetFactory& factory) : host_(host), factory_(factory) {}

    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override {
        // The loader asks for the root first, so the flag is spent on that call. A QDialog made
        // here would be a window of its own, not a child that can fill the host.
        if (std::exchange(root_, false)) return new QWidget(host_);
        if (factory_)
            if (QWidget* own = factory_(className, name, parent)) {
                own->setObjectName(name);
                return own;
            }
        return QUiLoader::createWidget(className, parent, name);
    }

private:
    QWidget* host_;
    // Held by reference, so the factory must outlive the loader; loadDialog uses both within one
    // call.
    const WidgetFactory& factory_;
    bool root_ = true;
};

void addEntries(QMenu* menu, const QList<MenuEntry>& entries) {
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Item: menu->addAction(entry.text)->setData(entry.command); break;
        case MenuEntry::Kind::Separator: menu->addSeparator(); break;
        case MenuEntry::Kind::Popup: addEntries(menu->addMenu(entry.text), entry.children); break;
        }
    }
}

}  // namespace

QString ResourcePackage::programFolderPath() {
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(kFileName);
}

ResourcePackage::ResourcePackage(const QString& absolutePath, const QString& root) : file_(absolutePath), root_(root) {
    if (!QDir::isAbsolutePath(absolutePath) || !QFile::exists(absolutePath)) return;
    if (!QResource::registerResource(absolutePath, root_)) return;
    open_ = true;
    QFile table(":" + root_ + "/strings.dat");
    if (table.open(QIODevice::ReadOnly)) {
        QDataStream in(&table);
        // Fixes the stream format, so the table reads the same under a later Qt.
        in.setVersion(QDataStream::Qt_6_0);
        in >> strings_;
        // A table cut short or damaged leaves no texts at all, but the package stays open for its
        // other resources.
        if (in.status() != QDataStream::Ok) strings_.clear();
    }
}

ResourcePackage::~ResourcePackage() {
    if (open_) QResource::unregisterResource(file_, root_);
}

QString ResourcePackage::path(const QString& kind, unsigned id, const QString& suffix) const {
    // With the default root, kind "image", id 100 and ".png" this gives ":/veradyn/image/100.png".
    return QStringLiteral(":%1/%2/%3%4").arg(root_, kind, QString::number(id), suffix);
}

QString ResourcePackage::string(unsigned id) const { return strings_.value(id); }

QImage ResourcePackage::image(unsigned id) const { return open_ ? QImage(path("image", id, ".png")) : QImage(); }

QList<QImage> ResourcePackage::imageRun(unsigned first) const {
    QList<QImage> run;
    // The run's size is the offset of the next id: from 200, with 203 missing, it reads 200, 201
    // and 202 and stops.
    for (QImage next = image(first); !next.isNull(); next = image(first + unsigned(run.size()))) run << next;
    return run;
}

QIcon ResourcePackage::icon(unsigned id) const {
    QIcon icon;
    if (!open_) return icon;
    // The files are tested first because a QIcon stops being null once a file name is added, even
    // when no such file exists.
    for (const char* size : {"_16.png", "_32.png"})
        if (QFile::exists(path("icon", id, size))) icon.addFile(path("icon", id, size));
    return icon;
}

bool ResourcePackage::hasDialog(unsigned id) const { return open_ && QFile::exists(path("dialog", id, ".ui")); }

QList<unsigned> ResourcePackage::dialogIds() const {
    return open_ ? idsIn(":" + root_ + "/dialog", ".ui") : QList<unsigned>{};
}

QWidget* ResourcePackage::loadDialog(unsigned id, QWidget* host, const WidgetFactory& factory) const {
    QFile file(path("dialog", id, ".ui"));
    if (!open_ || !host || !file.open(QIODevice::ReadOnly)) return nullptr;
    DialogLoader loader(host, factory);
    QWidget* content = loader.load(&file, host);
    if (!content) return nullptr;
    // The new layout becomes the host's own, so the host must come without one.
    auto* fill = new QVBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    // Repeats the content's size rule on the host, so that a fixed-size dialog also fixes the
    // window around it.
    fill->setSizeConstraint(content->layout() ? content->layout()->sizeConstraint() : QLayout::SetDefaultConstraint);
    fill->addWidget(content);
    host->setWindowTitle(content->windowTitle());
    return content;
}

std::optional<QList<MenuEntry>> ResourcePackage::menuDescription(unsigned id) const {
    QFile file(path("menu", id, ".menu"));
    if (!open_ || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parseMenu(QString::fromUtf8(file.readAll()));
}

std::unique_ptr<QMenu> ResourcePackage::menu(unsigned id, QWidget* parent) const {
    const auto entries = menuDescription(id);
    // Only a menu that cannot be opened gives null; a description without entries still gives an
    // empty menu.
    if (!entries) return nullptr;
    auto menu = std::make_unique<QMenu>(parent);
    addEntries(menu.get(), *entries);
    return menu;
}

std::optional<ToolbarDescription> ResourcePackage::toolbar(unsigned id) const {
    // Toolbars share the menu folder and differ by suffix, which is why menuIds() does not list
    // them.
    QFile file(path("menu", id, ".bar"));
    if (!open_ || !file.open(QIODevice::ReadOnly)) return std::nullopt;
    return parseToolbar(QString::fromUtf8(file.readAll()));
}

QList<unsigned> ResourcePackage::menuIds() const {
    return open_ ? idsIn(":" + root_ + "/menu", ".menu") : QList<unsigned>{};
}

bool ResourcePackage::hasMovie(unsigned id) const { return open_ && QFile::exists(path("movie", id, ".gif")); }

std::unique_ptr<QMovie> ResourcePackage::movie(unsigned id, QObject* parent) const {
    if (!hasMovie(id)) return nullptr;
    auto movie = std::make_unique<QMovie>(path("movie", id, ".gif"), QByteArray("gif"), parent);
    // A file that exists but is no readable animation also answers null, and the QMovie is deleted
    // here.
    return movie->isValid() ? std::move(movie) : nullptr;
}

}  // namespace vdkit
