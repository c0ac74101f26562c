// The list dialog's rows and buttons.
#include "app/dialogs/list_dialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>

#include "app/kit/resource_package.h"

namespace vddialogs {

CListDialog::CListDialog(const vdkit::ResourcePackage& resources, unsigned dialog, unsigned listId, QWidget* parent)
    : QDialog(parent) {
    // The controls have to be loaded first, because the look-ups below search the children of this
    // dialog.
    resources.loadDialog(dialog, this);
    list_ = findChild<QTreeWidget*>(QString::number(listId));
    if (auto* ok = findChild<QPushButton*>("1")) connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    if (auto* cancel = findChild<QPushButton*>("2")) connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (list_) {
        list_->setRootIsDecorated(false);
        list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

void CListDialog::addRow(const QStringList& texts, int number) {
    if (!list_) return;
    auto* item = new QTreeWidgetItem(list_, texts);
    // The number is kept in the item's user data, so selectRow and chosenRow do not depend on the
    // row's position.
    item->setData(0, Qt::UserRole, number);
}

// Measures the rows present now, so it belongs after the addRow calls. With a width of 80, a
// longest text of 100 pixels gives a column of 116, and one of 40 pixels leaves it at 80.
void CListDialog::fitColumns(std::initializer_list<int> widths) {
    if (!list_) return;
    int total = 0, column = 0;
    for (int width : widths) {
        int needed = list_->header()->fontMetrics().horizontalAdvance(list_->headerItem()->text(column));
        for (int row = 0; row < list_->topLevelItemCount(); ++row)
            needed = std::max(needed, list_->fontMetrics().horizontalAdvance(list_->topLevelItem(row)->text(column)));
        list_->setColumnWidth(column, std::max(width, needed + 16));
        // The width is read back from the list, so the total counts what the column really got.
        total += list_->columnWidth(column++);
    }
    // The frame and a vertical scroll bar are added so that they do not take room from the
    // columns.
    list_->setMinimumWidth(total + 2 * list_->frameWidth() + list_->verticalScrollBar()->sizeHint().width());
}

void CListDialog::selectRow(int number) {
    if (!list_ || number < 0) return;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        // Compares the stored number, and the first match ends the search; an unknown number
        // leaves the selection unchanged.
        if (item->data(0, Qt::UserRole).toInt() != number) continue;
        list_->setCurrentItem(item);
        list_->scrollToItem(item);
        return;
    }
}

int CListDialog::chosenRow() const {
    const QList<QTreeWidgetItem*> chosen = list_ ? list_->selectedItems() : QList<QTreeWidgetItem*>{};
    return chosen.isEmpty() ? -1 : chosen.front()->data(0, Qt::UserRole).toInt();
}

}  // namespace vddialogs
