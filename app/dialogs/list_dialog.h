#pragma once
// A dialog around one list of rows with OK and Cancel (controls 1 and 2). Each row carries its
// number, so a choice never depends on a row's text.
#include <QDialog>

#include <initializer_list>

class QTreeWidget;

namespace vdkit {
class ResourcePackage;
}

namespace vddialogs {

class CListDialog : public QDialog {
public:
    QTreeWidget* list() const { return list_; }

protected:
    CListDialog(const vdkit::ResourcePackage& resources, unsigned dialog, unsigned listId, QWidget* parent);
    void addRow(const QStringList& texts, int number);
    // Each column at least its width, wider where its texts need it; the list as wide as its columns.
    void fitColumns(std::initializer_list<int> widths);
    // Selects the row and scrolls it into view; nothing for -1.
    void selectRow(int number);
    // The number of the selected row, -1 when none is selected.
    int chosenRow() const;

    QTreeWidget* list_ = nullptr;
};

}  // namespace vddialogs
