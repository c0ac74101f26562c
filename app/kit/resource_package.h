// The resource package VdlanRes.rcc: every dialog, menu, picture, icon, animation and text of the
// programs, addressed by the numeric id the system gives it.
//
// The package is data. It is opened by its absolute path (the program folder's copy, never a
// search), registered under a root of its own and unregistered when this object goes.
#pragma once

#include "app/kit/menu_description.h"

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QMovie;
class QWidget;

namespace vdkit {

// Makes the widget of a dialog control in place of the standard one: answers null to keep the
// standard widget of that class. Lets a dialog put its own button class on a control id.
using WidgetFactory = std::function<QWidget*(const QString& className, const QString& name, QWidget* parent)>;

class ResourcePackage {
public:
    static constexpr const char* kFileName = "VdlanRes.rcc";
    // The package in the folder of the running program.
    static QString programFolderPath();

    // A relative path is refused; isOpen() tells whether the package could be read.
    explicit ResourcePackage(const QString& absolutePath, const QString& root = QStringLiteral("/veradyn"));
    ~ResourcePackage();
    ResourcePackage(const ResourcePackage&) = delete;
    ResourcePackage& operator=(const ResourcePackage&) = delete;

    bool isOpen() const { return open_; }

    // A missing string is empty text.
    QString string(unsigned id) const;
    bool hasString(unsigned id) const { return strings_.contains(id); }

    // A missing picture is a null image, so that a group of consecutive ids ends at its first gap.
    QImage image(unsigned id) const;
    QList<QImage> imageRun(unsigned first) const;

    // An icon in its small (16) and large (32) form; null when missing.
    QIcon icon(unsigned id) const;

    // Loads the layout of dialog `id` as the content of `host` (a child widget in a layout that fills
    // it; the host takes the layout's window title). Null when the dialog is missing or broken.
    QWidget* loadDialog(unsigned id, QWidget* host, const WidgetFactory& factory = {}) const;
    bool hasDialog(unsigned id) const;
    QList<unsigned> dialogIds() const;

    // A menu built into QMenu/QAction, each action's data() its command id; null when missing.
    std::unique_ptr<QMenu> menu(unsigned id, QWidget* parent = nullptr) const;
    std::optional<QList<MenuEntry>> menuDescription(unsigned id) const;
    std::optional<ToolbarDescription> toolbar(unsigned id) const;
    QList<unsigned> menuIds() const;

    // An animation; null when missing.
    std::unique_ptr<QMovie> movie(unsigned id, QObject* parent = nullptr) const;
    bool hasMovie(unsigned id) const;

private:
    QString path(const QString& kind, unsigned id, const QString& suffix) const;

    QString file_;
    QString root_;
    bool open_ = false;
    QHash<quint32, QString> strings_;
};

}  // namespace vdkit
