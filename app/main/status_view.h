#pragma once
// The status pane of the list-mode frame (dialog 398): the adapter's state, the linked network's
// mode and signal as pictures, and its details list (CNetworkDetailList).
#include <functional>

#include <QLabel>
#include <QTableWidget>
#include <QWidget>

#include "app/main/list_background.h"
#include "app/main/list_pictures.h"
#include "app/main/network_details.h"

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

// Which pictures the pane shows: the state picture by adaptor status (3 and 4 also say whether
// the address is usable), the mode picture (0 ad hoc, 1 infrastructure), the signal picture by bars.
struct StatusPictures {
    int state = 0;
    int mode = 1;
    int signal = 0;
    bool linkVisible = false;  // mode and signal pictures
    friend bool operator==(const StatusPictures&, const StatusPictures&) = default;
};
bool isLinkOn(AdaptorStatus status);
StatusPictures statusPictures(AdaptorStatus status, uint32_t adhoc);
// The pictures after a signal report (a missing record counts as no signal and a usable address).
void takeSignal(StatusPictures& pictures, AdaptorStatus status, const SIGNAL_RECORD* record);

// Two columns, label and value, without header; rows 17 pixels high.
class CNetworkDetailList final : public QTableWidget {
public:
    CNetworkDetailList(CNetworkModel& model, IListApi& api, const IStrings& strings, CLogFile& log,
                       QWidget* parent = nullptr);
    void Fill(int index, bool linked);
    uint32_t RefreshStatus();
    void SetCallback(CDetailRows::Callback callback) { rows_.SetCallback(std::move(callback)); }
    const CDetailRows& rows() const { return rows_; }
    // The picture of the file behind the rows, tiled or at a share of the free room; the list's
    // background colour becomes the picture's top-left pixel. False, with nothing changed, when
    // the file cannot be read.
    bool SetBkImageFile(const QString& path, bool tile, int xPercent, int yPercent);
    QColor backgroundColour() const { return palette().color(QPalette::Base); }
    // For a list of fixed width: the list's font becomes largestPixels high, and from now on the
    // cells take the largest font of at most that size (and at least 7) at which every label and
    // value fits whole; the label column is as wide as its longest label. Set the rows' height
    // after this.
    void FitToWidth(int largestPixels);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showRows();
    void fitColumns();

    CDetailRows rows_;
    CListBackground background_;
    int fitPixels_ = 0;
};

struct StatusViewServices {
    CNetworkModel& model;
    IListApi& api;
    const IStrings& strings;
    const vdkit::ResourcePackage& package;
    CLogFile& log;
};

class CStatusView final : public QWidget {
public:
    static constexpr const char* kDetailFile = "detail.bmp";
    explicit CStatusView(StatusViewServices services, QWidget* parent = nullptr);
    // The details list's picture (lower right corner) and the pane's colours that follow from it.
    void SetDetailImage(const QString& path);

    void Refresh();
    void UpdateSignalIcon(const SIGNAL_RECORD* record);
    // Where the details list's signal reports go; the pane's own signal picture by default. The
    // frame hands them to the network list first, then to UpdateSignalIcon.
    void SetSignalReceiver(std::function<void(const SIGNAL_RECORD*)> receiver);
    CNetworkDetailList& details() { return *list_; }
    const StatusPictures& pictures() const { return shown_; }

private:
    void showPictures();

    StatusViewServices s_;
    QLabel* title_ = nullptr;
    QLabel* state_ = nullptr;
    QLabel* mode_ = nullptr;
    QLabel* signal_ = nullptr;
    CNetworkDetailList* list_ = nullptr;
    QList<QPixmap> statePictures_, modePictures_, signalPictures_;
    StatusPictures shown_;
};

}  // namespace vdmain
