/*
 * Parses the text form of menus and toolbars. Both parsers first cut the text into lists of words,
 * without blank and comment lines, and then match each list by its keyword and exact word count.
 * One bad line rejects the whole text, so callers never get half a menu.
 */
#include "app/kit/menu_description.h"

#include <QStringList>

namespace vdkit {
namespace {

// Splits a line into words; a word in double quotes may hold blanks, \" and \\.
std::optional<QStringList> words(QStringView line) {
    QStringList out;
    qsizetype i = 0;
    while (true) {
        while (i < line.size() && line[i].isSpace()) ++i;
        if (i == line.size()) return out;
        QString word;
        // Quotes count only at the start of a word. Inside them a backslash takes the next
        // character literally, so "a \"b\"" yields a "b"; a missing closing quote fails the line.
        if (line[i] == u'"') {
            for (++i;; ++i) {
                if (i == line.size()) return std::nullopt;
                if (line[i] == u'"') break;
                if (line[i] == u'\\' && i + 1 < line.size()) ++i;
                word += line[i];
            }
            ++i;
        } else {
            while (i < line.size() && !line[i].isSpace()) word += line[i++];
        }
        out << word;
    }
}

std::optional<unsigned> number(const QString& word) {
    bool ok = false;
    // Base 0 takes decimal and 0x forms alike.
    const unsigned value = word.toUInt(&ok, 0);
    return ok ? std::optional(value) : std::nullopt;
}

QList<QStringList> lines(const QString& text, bool& ok) {
    QList<QStringList> out;
    ok = true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Blank lines are dropped here, so each list returned has a first word and w[0] is valid
        // in the parsers.
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) continue;
        auto parts = words(line);
        if (!parts) ok = false;
        else out << *parts;
    }
    return out;
}

}  // namespace

std::optional<QList<MenuEntry>> parseMenu(const QString& text) {
    bool ok = false;
    const QList<QStringList> all = lines(text, ok);
    if (!ok) return std::nullopt;
    // A stack of open levels, the top-level menu at the bottom. "popup" adds its entry to the
    // current level and pushes an empty one; "end" pops it.
    QList<QList<MenuEntry>> open{{}};
    for (const QStringList& w : all) {
        if (w[0] == "item" && w.size() == 3 && number(w[1])) {
            open.last() << MenuEntry{MenuEntry::Kind::Item, *number(w[1]), w[2], {}};
        } else if (w[0] == "separator" && w.size() == 1) {
            open.last() << MenuEntry{MenuEntry::Kind::Separator, 0, {}, {}};
        } else if (w[0] == "popup" && w.size() == 2) {
            open.last() << MenuEntry{MenuEntry::Kind::Popup, 0, w[1], {}};
            open << QList<MenuEntry>{};
        } else if (w[0] == "end" && w.size() == 1 && open.size() > 1) {
            QList<MenuEntry> children = open.takeLast();
            // The parent got no entries while the level was open, so its last entry is still the
            // popup being closed.
            open.last().last().children = children;
        } else {
            return std::nullopt;
        }
    }
    // More than one level left means a popup without its "end".
    if (open.size() != 1) return std::nullopt;
    return open.first();
}

std::optional<ToolbarDescription> parseToolbar(const QString& text) {
    bool ok = false;
    const QList<QStringList> all = lines(text, ok);
    if (!ok || all.isEmpty() || all[0].size() != 3 || all[0][0] != "size") return std::nullopt;
    const auto width = number(all[0][1]), height = number(all[0][2]);
    if (!width || !height) return std::nullopt;
    ToolbarDescription bar{QSize(int(*width), int(*height)), {}};
    for (const QStringList& w : all.mid(1)) {
        // Command 0 is refused because 0 marks a separator in the list.
        if (w[0] == "button" && w.size() == 2 && number(w[1]) && *number(w[1]) != 0) bar.commands << *number(w[1]);
        else if (w[0] == "separator" && w.size() == 1) bar.commands << 0;
        else return std::nullopt;
    }
    return bar;
}

}  // namespace vdkit
