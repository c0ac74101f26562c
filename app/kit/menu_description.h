// The text form of menus and toolbars in the resource package.
//
// A menu (menus/<id>.menu), indented freely, one entry a line, '#' starts a comment line:
//     item 1300 "&Open Veradynite"
//     separator
//     popup "&Profiles"
//         item 1320 "Home"
//     end
// A toolbar (menus/<id>.bar): its button size, then its buttons in order, each a command id whose
// picture is the next image of the strip with the toolbar's id; "separator" between groups:
//     size 16 15
//     button 57600
//     separator
#pragma once

#include <QList>
#include <QSize>
#include <QString>

#include <optional>

namespace vdkit {

struct MenuEntry {
    enum class Kind { Item, Separator, Popup };
    Kind kind = Kind::Item;
    unsigned command = 0;       // Item
    QString text;               // Item, Popup
    QList<MenuEntry> children;  // Popup
};

struct ToolbarDescription {
    QSize buttonSize;
    QList<unsigned> commands;  // 0 stands for a separator
};

// Both answer nothing for a text that does not follow the form (a bad line, an unclosed popup).
std::optional<QList<MenuEntry>> parseMenu(const QString& text);
std::optional<ToolbarDescription> parseToolbar(const QString& text);

}  // namespace vdkit
