#include "app/main/status_view.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>

#include "app/kit/app_settings.h"
#include "app/kit/resource_package.h"
#include "app/main/error_presentation.h"

namespace vdmain {

namespace {
constexpr int kDetailRowHeight = 17;
}

bool isLinkOn(AdaptorStatus status) { return status == AdaptorStatus::LinkOn || status == AdaptorStatus::LinkWarn; }

StatusPictures statusPictures(AdaptorStatus status, uint32_t adhoc) {
    StatusPictures p;
    p.state = int(status);
    p.linkVisible = isLinkOn(status);
    p.mode = adhoc != 0 ? 0 : 1;
    return p;
}

void takeSignal(StatusPictures& p, AdaptorStatus status, const SIGNAL_RECORD* record) {
    const SIGNAL_RECORD none{};
    const SIGNAL_RECORD& r = record ? *record : none;
    p.signal = int(CNetworkModel::SignalToBars(r.rssi));
    if (isLinkOn(status)) p.state = r.ipState != 0 ? 3 : 4;
}

CNetworkDetailList::CNetworkDetailList(CNetworkModel& model, IListApi& api, const IStrings& strings, CLogFile& log,
                                       QWidget* parent)
    : QTableWidget(0, 2, parent), rows_(model, api, strings, log) {
    setHorizontalHeaderLabels({QStringLiteral("Item"), QStringLiteral("Value")});
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kDetailRowHeight);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    rows_.SetSignalLevel(vdkit::appSettings().signalLevel());
}

void CNetworkDetailList::Fill(int index, bool linked) {
    rows_.Fill(index, linked);
    showRows();
}

uint32_t CNetworkDetailList::RefreshStatus() {
    const uint32_t code = rows_.RefreshStatus();
    showRows();
    return code;
}

bool CNetworkDetailList::SetBkImageFile(const QString& path, bool tile, int xPercent, int yPercent) {
    if (!background_.Load(path, tile, xPercent, yPercent)) return false;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, background_.cornerColour());
    setPalette(palette);
    viewport()->update();
    return true;
}

void CNetworkDetailList::paintEvent(QPaintEvent* event) {
    background_.paintOn(viewport());
    QTableWidget::paintEvent(event);
}

void CNetworkDetailList::showRows() {
    const auto& rows = rows_.rows();
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const QString texts[2] = {rows[size_t(r)].label, rows[size_t(r)].value};
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* cell = item(r, c);
            if (!cell) {
                cell = new QTableWidgetItem;
                cell->setFlags(Qt::ItemIsEnabled);
                setItem(r, c, cell);
            }
            if (cell->text() != texts[c]) cell->setText(texts[c]);
        }
    }
    if (fitPixels_ > 0) fitColumns();
}

void CNetworkDetailList::FitToWidth(int largestPixels) {
    fitPixels_ = std::max(largestPixels, 7);
    QFont largest = font();
    largest.setPixelSize(fitPixels_);
    setFont(largest);
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    fitColumns();
}

void CNetworkDetailList::fitColumns() {
    // A cell draws its text inside a margin on either side.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    const int room = maximumViewportSize().width();
    // The cells take a smaller font, not the list: a font of the list would reset the rows' height.
    QFont font = this->font();
    int labelWidth = 0;
    for (int pixels = fitPixels_; pixels >= 7; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        labelWidth = 0;
        int valueWidth = 0;
        for (const DetailRow& row : rows_.rows()) {
            labelWidth = std::max(labelWidth, metrics.horizontalAdvance(row.label));
            valueWidth = std::max(valueWidth, metrics.horizontalAdvance(row.value));
        }
        if (labelWidth + valueWidth + 2 * margin <= room) break;
    }
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < 2; ++c)
            if (item(r, c)->font() != font) item(r, c)->setFont(font);
    setColumnWidth(0, labelWidth + margin);
}

CStatusView::CStatusView(StatusViewServices s, QWidget* parent) : QWidget(parent), s_(s) {
    setAutoFillBackground(true);
    QWidget* content =
        s_.package.loadDialog(398, this, [this](const QString&, const QString& name, QWidget* parent) -> QWidget* {
            if (name != QLatin1String("1097")) return nullptr;
            return new CNetworkDetailList(s_.model, s_.api, s_.strings, s_.log, parent);
        });
    if (!content) {
        // The pane works without its layout: the list alone.
        auto* layout = new QVBoxLayout(this);
        list_ = new CNetworkDetailList(s_.model, s_.api, s_.strings, s_.log, this);
        layout->addWidget(list_);
    } else {
        title_ = content->findChild<QLabel*>(QStringLiteral("1119"));
        state_ = content->findChild<QLabel*>(QStringLiteral("1120"));
        mode_ = content->findChild<QLabel*>(QStringLiteral("1117"));
        signal_ = content->findChild<QLabel*>(QStringLiteral("1118"));
        list_ = content->findChild<CNetworkDetailList*>(QStringLiteral("1097"));
        if (!list_) {
            list_ = new CNetworkDetailList(s_.model, s_.api, s_.strings, s_.log, content);
            if (content->layout()) content->layout()->addWidget(list_);
        }
    }
    if (title_) {
        title_->setTextFormat(Qt::PlainText);
        title_->setAutoFillBackground(true);
        QPalette titlePalette = title_->palette();
        titlePalette.setColor(QPalette::Window, QColor(45, 106, 130));
        titlePalette.setColor(QPalette::WindowText, Qt::white);
        title_->setPalette(titlePalette);
    }
    list_->setFrameShape(QFrame::NoFrame);
    SetDetailImage(programFile(QLatin1String(kDetailFile)));
    statePictures_ = stripFrames(s_.package.image(413), 50);
    modePictures_ = stripFrames(s_.package.image(236), 50);
    signalPictures_ = stripFrames(s_.package.image(237), 50);
    SetSignalReceiver({});
    Refresh();
}

void CStatusView::SetDetailImage(const QString& path) {
    list_->SetBkImageFile(path, false, 100, 100);
    // The pane and the list's surroundings take the list's background colour.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, list_->backgroundColour());
    setPalette(palette);
}

void CStatusView::SetSignalReceiver(std::function<void(const SIGNAL_RECORD*)> receiver) {
    if (!receiver) receiver = [this](const SIGNAL_RECORD* r) { UpdateSignalIcon(r); };
    list_->SetCallback(std::move(receiver));
}

void CStatusView::Refresh() {
    const AdaptorStatus status = s_.model.GetStatus();
    const NETWORK_ITEM linked = s_.model.GetLinkedItem();
    const StatusPictures next = statusPictures(status, linked.GetNetworkType());
    shown_.linkVisible = next.linkVisible;
    if (next.linkVisible) {
        shown_.mode = next.mode;
        list_->Fill(s_.model.GetLinkedIndex(), true);
    } else {
        shown_.state = next.state;
        list_->Fill(-1, false);
    }
    showPictures();
}

void CStatusView::UpdateSignalIcon(const SIGNAL_RECORD* record) {
    takeSignal(shown_, s_.model.GetStatus(), record);
    showPictures();
}

void CStatusView::showPictures() {
    auto put = [](QLabel* label, const QList<QPixmap>& pictures, int i) {
        if (label && i >= 0 && i < pictures.size()) label->setPixmap(pictures[i]);
    };
    put(state_, statePictures_, shown_.state);
    put(mode_, modePictures_, shown_.mode);
    put(signal_, signalPictures_, shown_.signal);
    if (mode_) mode_->setVisible(shown_.linkVisible);
    if (signal_) signal_->setVisible(shown_.linkVisible);
}

}  // namespace vdmain
