#include "app/main/target_network_dialog.h"

#include <algorithm>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>

#include "app/kit/app_settings.h"
#include "app/kit/resource_package.h"
#include "app/main/error_presentation.h"

namespace vdmain {

namespace {

enum TargetRole : int { kEntryRole = Qt::UserRole + 20, kAdhocTargetRole, kPrivacyTargetRole };

// The marks and signal cells; the texts as the network list draws them.
class TargetDelegate final : public QStyledItemDelegate {
public:
    TargetDelegate(const ListPictures& pictures, QObject* parent) : QStyledItemDelegate(parent), pictures_(pictures) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        painter->save();
        const QRect cell = option.rect;
        painter->setClipRect(cell);
        const bool selected = option.state & QStyle::State_Selected;
        const auto* view = qobject_cast<const QTableWidget*>(option.widget);
        const auto* header = view ? dynamic_cast<const CListHeader*>(view->horizontalHeader()) : nullptr;
        if (selected) {
            const bool active = view && view->hasFocus();
            painter->fillRect(cell, active ? option.palette.color(QPalette::Highlight) : QColor(0x80, 0x80, 0xE1));
            painter->setPen(active ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        } else {
            painter->fillRect(cell.adjusted(0, 0, -1, 0),
                              QColor::fromRgba(header && header->colour() != 0 ? 0x00FFFFFF : 0xFFFFFFFF));
            painter->setPen(option.palette.color(QPalette::Text));
        }
        const QString text = index.data().toString();
        const QRect icon16(cell.center().x() - 7, cell.center().y() - 7, 16, 16);
        switch (index.column()) {
        case kTargetMarks: {
            if (index.data(kEntryRole).toInt() >= 0) {
                const QRect block(cell.center().x() - 23, cell.center().y() - 7, 48, 16);
                if (index.data(kPrivacyTargetRole).toUInt() != 0 && pictures_.marks.size() > 2)
                    painter->drawPixmap(block.topLeft(), pictures_.marks[2]);
                const int mode = index.data(kAdhocTargetRole).toUInt() != 0 ? 0 : 1;
                if (pictures_.marks.size() > mode)
                    painter->drawPixmap(block.topLeft() + QPoint(16, 0), pictures_.marks[mode]);
                const int band = text == QLatin1String("a")   ? 0
                                 : text == QLatin1String("b") ? 1
                                 : text == QLatin1String("g") ? 2
                                                              : -1;
                if (band >= 0) pictures_.bands[band].paint(painter, QRect(block.left() + 32, block.top(), 16, 16));
            }
            break;
        }
        case kTargetSignal: {
            const uint32_t bars = CNetworkModel::SignalToBars(text.toInt());
            if (bars < uint32_t(pictures_.signal.size()))
                painter->drawPixmap(icon16.topLeft(), pictures_.signal[qsizetype(bars)]);
            if (vdkit::appSettings().signalLevel() != 0)
                painter->drawText(cell.adjusted(3, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                                  text);
            break;
        }
        default: {
            const QRect r = cell.adjusted(3, 0, -3, 0);
            const int align = index.column() == kTargetChannel ? Qt::AlignRight : Qt::AlignLeft;
            painter->drawText(r, align | Qt::AlignVCenter | Qt::TextSingleLine,
                              painter->fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        }
        }
        painter->restore();
    }

private:
    const ListPictures& pictures_;
};

}  // namespace

CTargetNetworkList::CTargetNetworkList(CTargetNetworks& targets, const IStrings& strings, const ListPictures& pictures,
                                       QWidget* parent)
    : QTableWidget(0, kTargetColumnCount, parent),
      targets_(targets),
      strings_(strings),
      header_(new CListHeader(this)) {
    setHorizontalHeader(header_);
    setItemDelegate(new TargetDelegate(pictures, this));
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(32);
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setStretchLastSection(false);
    SetBackgroundFile(programFile(QLatin1String(CMainList::kBackgroundFile)));
    QStringList titles;
    for (const uint32_t id : kTargetTitles) titles << strings_.text(id);
    setHorizontalHeaderLabels(titles);
    const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignLeft};
    for (int c = 0; c < kTargetColumnCount; ++c)
        horizontalHeaderItem(c)->setTextAlignment(aligns[c] | Qt::AlignVCenter);
    connect(header_, &QHeaderView::sectionClicked, this, [this](int c) { ClickColumn(c); });
}

bool CTargetNetworkList::SetBackgroundFile(const QString& path) { return skinList(background_, *header_, path); }

void CTargetNetworkList::paintEvent(QPaintEvent* event) {
    background_.paintOn(viewport());
    QTableWidget::paintEvent(event);
}

void CTargetNetworkList::ResetColumns() {
    // The shares of the list's width, none narrower than its title or its texts; the SSID column
    // gives up what the others need beyond their shares.
    auto widths = targetColumnWidths(viewport()->width());
    int others = 0;
    for (int c = kTargetMarks; c < kTargetColumnCount; ++c) {
        widths[size_t(c)] = std::max({widths[size_t(c)], header_->titleWidth(c), sizeHintForColumn(c)});
        others += widths[size_t(c)];
    }
    widths[kTargetSsid] = std::max(
        {viewport()->width() - others, header_->titleWidth(kTargetSsid), sizeHintForColumn(kTargetSsid)});
    for (int c = 0; c < kTargetColumnCount; ++c) setColumnWidth(c, widths[size_t(c)]);
}

void CTargetNetworkList::Build() {
    const auto& rows = targets_.rows();
    setRowCount(0);
    setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const TargetRow& row = rows[size_t(r)];
        for (int c = 0; c < kTargetColumnCount; ++c) {
            auto* cell = new QTableWidgetItem(row.text[size_t(c)]);
            cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            cell->setData(kEntryRole, row.entry);
            cell->setData(kAdhocTargetRole, row.adhoc);
            cell->setData(kPrivacyTargetRole, row.privacy);
            setItem(r, c, cell);
        }
    }
}

void CTargetNetworkList::ClickColumn(int column) {
    if (sortColumn_ == column) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = column;
        ascending_ = true;
    }
    header_->setSortIndicatorShown(true);
    header_->setSortIndicator(column, ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder);
    targets_.Sort(column, ascending_);
    Build();
}

CTargetNetworkDlg::CTargetNetworkDlg(CNetworkModel& model, IListApi& api, const IStrings& strings,
                                     const vdkit::ResourcePackage& package, CLogFile& log, QWidget* parent)
    : QDialog(parent), targets_(model, api, log), pictures_(ListPictures::load(package)) {
    QWidget* content =
        package.loadDialog(454, this, [&](const QString&, const QString& name, QWidget* parent) -> QWidget* {
            if (name != QLatin1String("1183")) return nullptr;
            return list_ = new CTargetNetworkList(targets_, strings, pictures_, parent);
        });
    if (content)
        if (auto* buttons = content->findChild<QDialogButtonBox*>(QStringLiteral("1")))
            connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    if (!content || !list_) {
        list_ = new CTargetNetworkList(targets_, strings, pictures_, this);
        (new QVBoxLayout(this))->addWidget(list_);
    }
}

void CTargetNetworkDlg::Open(std::string_view ssid) {
    targets_.Scan(ssid);
    list_->Build();
    list_->ResetColumns();
}

void CTargetNetworkDlg::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    list_->ResetColumns();
}

}  // namespace vdmain
