#pragma once
// The target network dialog (454): every access point of one SSID in the list 1183, with the
// network list's header, marks and signal pictures, sorted by a header click.
#include <QDialog>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include "app/main/list_pictures.h"
#include "app/main/main_list.h"
#include "app/main/target_network.h"

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

class CTargetNetworkList final : public QTableWidget {
public:
    CTargetNetworkList(CTargetNetworks& targets, const IStrings& strings, const ListPictures& pictures,
                       QWidget* parent = nullptr);
    void Build();
    // Widths from the list's width.
    void ResetColumns();
    void ClickColumn(int column);
    CListHeader& header() { return *header_; }
    // The tiled picture behind the rows, as the network list has it.
    bool SetBackgroundFile(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTargetNetworks& targets_;
    const IStrings& strings_;
    CListHeader* header_;
    CListBackground background_;
    int sortColumn_ = -1;
    bool ascending_ = true;
};

class CTargetNetworkDlg final : public QDialog {
public:
    CTargetNetworkDlg(CNetworkModel& model, IListApi& api, const IStrings& strings,
                      const vdkit::ResourcePackage& package, CLogFile& log, QWidget* parent = nullptr);
    // Scans for the SSID and fills the list.
    void Open(std::string_view ssid);
    CTargetNetworkList& list() { return *list_; }
    const CTargetNetworks& targets() const { return targets_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CTargetNetworks targets_;
    ListPictures pictures_;
    CTargetNetworkList* list_ = nullptr;
};

}  // namespace vdmain
