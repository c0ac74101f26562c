#pragma once
// The connection status dialog (412): the rows of CConnectStatus in a two-column list, refreshed
// on a timer; a message in place of the list while the adapter is not associated.
#include <QDialog>
#include <QLabel>
#include <QTimer>
#include <QTreeWidget>

#include "app/main/connection_status.h"

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

class CConnectStatusDlg final : public QDialog {
public:
    // The rows are read at once; Failed() tells that the dialog has ended (rejected).
    CConnectStatusDlg(CConnectStatus& status, const IStrings& strings, const vdkit::ResourcePackage& package,
                      int32_t refreshMs, QWidget* parent = nullptr);
    bool Failed() const { return failed_; }
    // What the timer does.
    void RefreshNow();
    QTreeWidget* list() const { return list_; }
    QLabel* message() const { return message_; }
    QTimer& timer() { return timer_; }

private:
    void showRows();

    CConnectStatus& status_;
    QLabel* icon_ = nullptr;
    QLabel* message_ = nullptr;
    QTreeWidget* list_ = nullptr;
    QTimer timer_;
    bool failed_ = false;
};

}  // namespace vdmain
