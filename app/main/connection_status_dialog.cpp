/*
 * Shows the status rows in a list and keeps them current with a timer that is started again after
 * each refresh. The constructor prepares the widgets before the first read; if that read fails it
 * sets the failed state and starts no timer, so the creator has to ask Failed() before running the
 * dialog. Each later refresh shows the list, shows the warning in its place, or ends the dialog.
 */
#include "app/main/connection_status_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>

#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/resource_package.h"
#include "app/main/error_presentation.h"

namespace vdmain {

CConnectStatusDlg::CConnectStatusDlg(CConnectStatus& status, const IStrings& strings,
                                     const vdkit::ResourcePackage& package, int32_t refreshMs, QWidget* parent)
    : QDialog(parent), status_(status) {
    if (QWidget* content = package.loadDialog(412, this)) {
        icon_ = content->findChild<QLabel*>(QStringLiteral("1171"));
        message_ = content->findChild<QLabel*>(QStringLiteral("1105"));
        list_ = content->findChild<QTreeWidget*>(QStringLiteral("1183"));
        if (auto* buttons = content->findChild<QDialogButtonBox*>(QStringLiteral("1")))
            connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // Covers both a dialog that could not be loaded and one without the list. The icon and message
    // may be missing as well, hence the null tests at each use.
    if (!list_) {
        list_ = new QTreeWidget(this);
        (new QVBoxLayout(this))->addWidget(list_);
    }
    list_->setColumnCount(2);
    list_->setHeaderLabels({strings.text(850), strings.text(851)});
    list_->setRootIsDecorated(false);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (icon_) icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32));
    if (status_.Open() != CConnectStatus::Outcome::Shown) {
        failed_ = true;
        setResult(QDialog::Rejected);
        return;
    }
    if (icon_) icon_->hide();
    if (message_) message_->hide();
    showRows();
    // Starting again only after RefreshNow has returned keeps a slow read or an open error message
    // from being overtaken by the next timeout.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this, refreshMs] {
        RefreshNow();
        if (!failed_) timer_.start(refreshMs);
    });
    // With an interval of 0 or less, or no adapter, the rows stay as first read.
    if (refreshMs > 0 && status_.HasAdapter()) timer_.start(refreshMs);
}

void CConnectStatusDlg::RefreshNow() {
    switch (status_.Refresh()) {
    // The timer is left running, so the list returns by itself once a refresh succeeds.
    case CConnectStatus::Outcome::NotConnected:
        if (icon_) icon_->show();
        if (message_) message_->show();
        list_->hide();
        return;
    case CConnectStatus::Outcome::Failed:
        failed_ = true;
        timer_.stop();
        reject();
        return;
    case CConnectStatus::Outcome::Shown:
        if (icon_) icon_->hide();
        if (message_) message_->hide();
        list_->show();
        showRows();
        return;
    }
}

void CConnectStatusDlg::showRows() {
    const auto& rows = status_.rows();
    // takeTopLevelItem hands the item over to the caller, so it has to be deleted here.
    while (list_->topLevelItemCount() > int(rows.size()))
        delete list_->takeTopLevelItem(list_->topLevelItemCount() - 1);
    for (int r = 0; r < int(rows.size()); ++r) {
        QTreeWidgetItem* item = list_->topLevelItem(r);
        // Constructing with the list as parent appends the item, which puts it at index r because
        // the rows are filled in order.
        if (!item) item = new QTreeWidgetItem(list_);
        item->setText(0, rows[size_t(r)].label);
        item->setText(1, rows[size_t(r)].value);
    }
    // Wide enough for every value.
    int width = 2 * list_->frameWidth() + 24;
    for (int c = 0; c < 2; ++c) {
        list_->resizeColumnToContents(c);
        width += list_->columnWidth(c);
    }
    // The minimum only grows: after 300, a refresh that needs 280 leaves it at 300, so the list
    // does not jump with changing values.
    list_->setMinimumWidth(std::max(list_->minimumWidth(), width));
}

}  // namespace vdmain
