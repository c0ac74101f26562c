/*
 * Shows the arranged network list as a table and turns clicks and menu choices into calls on the
 * list logic. logic_ arranges rows and lines, showContent copies them into CListModel, and the
 * delegate and header paint from the model's roles. Columns have a logical number (identity) and a
 * physical one (place on screen), and the model converts between them. A line is either a group
 * title or a row, so line numbers are not model indexes; code that keeps a selection across new
 * content holds the model index and looks its line up again.
 */
#include "app/main/main_list.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "app/kit/app_settings.h"
#include "app/kit/resource_package.h"
#include "app/main/column_select_dialog.h"
#include "app/main/error_presentation.h"
#include "common/log_file.h"

namespace vdmain {

namespace {

constexpr int kRowHeight = 32;

Qt::Alignment alignmentOf(int logical) {
    switch (columnInfo(logical).align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// From kColSignalA on, columns come in threes, one triple per band, with the signal first:
// kColSignalA + 3 gives 3 % 3 = 0 and counts, kColSignalA + 4 gives 1 and does not.
bool isSignalColumn(int logical) {
    return logical == kColSignal || (logical >= kColSignalA && (logical - kColSignalA) % 3 == 0);
}

// Band of a per-band column: 0 a, 1 b, 2 g; -1 for the others.
int bandOf(int logical) { return logical >= kColSignalA ? (logical - kColSignalA) / 3 : -1; }

}  // namespace

// Builds logical_ by walking the logical columns upwards. physicalOf reads the map and logicalOf
// reads this vector, so they agree only when the map numbers its shown columns 0, 1, 2 in logical
// order: {0, -1, 1} gives logical_ {0, 2}.
void CListModel::SetColumns(const ColumnMap& map) {
    beginResetModel();
    map_ = map;
    logical_.clear();
    for (int c = 0; c < kColumnCount; ++c)
        if (map[size_t(c)] >= 0) logical_.push_back(c);
    endResetModel();
}

// Keeps the view's selection where it can. Lines are compared by position, group and model index,
// so two rows that swap places already lead to a reset, which makes the view drop its selection.
// rows_ and lines_ change together and keep equal length.
void CListModel::SetContent(const std::vector<ListRow>& rows, const std::vector<ListLine>& lines) {
    std::vector<ListRow> next;
    next.reserve(lines.size());
    for (const ListLine& l : lines) next.push_back(l.row >= 0 ? rows[size_t(l.row)] : ListRow{});
    auto sameItem = [&](size_t i) {
        return lines[i].group == lines_[i].group && next[i].modelIndex == rows_[i].modelIndex;
    };
    bool sameLines = next.size() == rows_.size();
    for (size_t i = 0; sameLines && i < next.size(); ++i) sameLines = sameItem(i);
    if (!sameLines) {
        beginResetModel();
        rows_ = std::move(next);
        lines_ = lines;
        endResetModel();
        return;
    }
    for (size_t i = 0; i < next.size(); ++i) {
        // The old row is copied for the comparison below, and the new one is stored before
        // dataChanged, because views read the model back in answer to it. lines_[i] is stored even
        // for an equal row, since its position in the caller's rows may have changed.
        const ListRow old = rows_[i];
        rows_[i] = next[i];
        lines_[i] = lines[i];
        if (old == next[i]) continue;
        // Bounds of one unbroken range of physical columns: changes at 1 and 4 announce 1 to 4,
        // with the roles of both. A change in hidden columns alone leaves first at -1 and sends
        // nothing.
        int first = -1, last = -1;
        QList<int> roles;
        for (size_t p = 0; p < logical_.size(); ++p) {
            const int c = logical_[p];
            const bool text = old.text[size_t(c)] != next[i].text[size_t(c)];
            const bool picture = (c == kColStatus && old.mark != next[i].mark) ||
                                 (c == kColName &&
                                  (old.image != next[i].image || old.imageGroup != next[i].imageGroup)) ||
                                 (c == kColMarks && (old.privacy != next[i].privacy || old.adhoc != next[i].adhoc));
            if (!text && !picture) continue;
            if (first < 0) first = int(p);
            last = int(p);
            if (text && !roles.contains(Qt::DisplayRole)) roles << Qt::DisplayRole;
            if (picture) {
                const int role = c == kColStatus ? kMarkRole : (c == kColName ? kImageRole : kPrivacyRole);
                if (!roles.contains(role)) roles << role;
            }
        }
        if (first >= 0) emit dataChanged(index(int(i), first), index(int(i), last), roles);
    }
}

void CListModel::SetSortMark(int logical, bool ascending) {
    sortLogical_ = logical;
    ascending_ = ascending;
    if (!logical_.empty()) emit headerDataChanged(Qt::Horizontal, 0, int(logical_.size()) - 1);
}

int CListModel::rowOfModelIndex(int modelIndex) const {
    // Title lines are passed over by group, since the modelIndex in their empty row stands for no
    // item.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (lines_[i].group == 0 && rows_[i].modelIndex == modelIndex) return int(i);
    return -1;
}

// Null for a title line or a line out of range. The pointer goes into rows_, so it must not be
// used after the next SetContent.
const ListRow* CListModel::rowAt(int line) const {
    if (line < 0 || size_t(line) >= rows_.size() || lines_[size_t(line)].group != 0) return nullptr;
    return &rows_[size_t(line)];
}

QVariant CListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || size_t(index.row()) >= rows_.size()) return {};
    const ListLine& line = lines_[size_t(index.row())];
    // A title line's text sits in column 0 alone, which showContent spans over the full width.
    if (line.group != 0) {
        if (role == kGroupRole) return line.group;
        if (role == Qt::DisplayRole && index.column() == 0) return strings_.text(kGroupTitle[line.group]);
        if (role == kModelIndexRole) return -1;
        return {};
    }
    return cell(rows_[size_t(index.row())], logicalOf(index.column()), role);
}

QVariant CListModel::cell(const ListRow& row, int logical, int role) const {
    switch (role) {
    case Qt::DisplayRole: return logical >= 0 ? row.text[size_t(logical)] : QString();
    case Qt::TextAlignmentRole: return int(alignmentOf(logical));
    case kMarkRole: return QChar::fromLatin1(row.mark);
    case kImageRole: {
        const QList<QIcon>& icons = row.imageGroup == 0 ? pictures_.profileIcons : pictures_.networkIcons;
        return row.image < uint32_t(icons.size()) ? icons[qsizetype(row.image)] : QIcon();
    }
    case kPrivacyRole: return row.privacy;
    case kAdhocRole: return row.adhoc;
    case kModelIndexRole: return row.modelIndex;
    case kGroupRole: return 0;
    case kLogicalRole: return logical;
    default: return {};
    }
}

QVariant CListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    const int logical = logicalOf(section);
    if (logical < 0) return {};
    switch (role) {
    case Qt::DisplayRole: return strings_.text(columnInfo(logical).title);
    case Qt::DecorationRole: return bandOf(logical) >= 0 ? pictures_.bands[bandOf(logical)] : QVariant();
    case Qt::TextAlignmentRole: return int(alignmentOf(logical));
    case kLogicalRole: return logical;
    case Qt::InitialSortOrderRole:
        return sortLogical_ == logical ? int(ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder) : QVariant();
    default: return {};
    }
}

Qt::ItemFlags CListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Title lines stay enabled but cannot be selected, so a selection stands for a real item.
    if (lines_[size_t(index.row())].group != 0) return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QSize CListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(kRowHeight);
    return size;
}

// Draws the cell without the style's item painting. A title line ends early; a row gets its fill,
// then content chosen by logical column, then the focus frame on top. An item view passed as
// option.widget has to be a QTableView, because it is cast to one to reach its header.
void CListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    painter->save();
    const QRect cellRect = option.rect;
    painter->setClipRect(cellRect);
    const int group = index.data(kGroupRole).toInt();
    if (group != 0) {
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(option.palette.color(QPalette::Text));
        const QRect text = cellRect.adjusted(6, 0, -6, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        const int textWidth = painter->fontMetrics().horizontalAdvance(index.data().toString());
        painter->setPen(QColor(0x33, 0x66, 0x99));
        const int y = cellRect.center().y();
        // The rule starts 8 pixels after the title, measured in the bold font: in a cell from 0 to
        // 399 with a title 100 wide it runs from 6 + 100 + 8 = 114 to 393.
        painter->drawLine(text.left() + textWidth + 8, y, cellRect.right() - 6, y);
        painter->restore();
        return;
    }
    const bool selected = option.state & QStyle::State_Selected;
    const bool focus = option.state & QStyle::State_HasFocus;
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const bool active = view && view->hasFocus();
    const auto* header =
        view ? dynamic_cast<const CListHeader*>(static_cast<const QTableView*>(view)->horizontalHeader()) : nullptr;
    const bool skinned = header && header->colour() != 0;
    QColor textColour = option.palette.color(QPalette::Text);
    if (selected) {
        painter->fillRect(cellRect, active ? option.palette.color(QPalette::Highlight) : QColor(0x80, 0x80, 0xE1));
        textColour = active ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black);
    } else {
        // Alpha 0x80 lets the background picture show through; without a skin the fill is made
        // opaque. Rows alternate between two greys by line number, except in the grouped view,
        // where they share the lighter one.
        QColor fill = QColor::fromRgba(index.row() % 2 == 0 || grouped_ ? 0x80EBEBEB : 0x80D7D7D7);
        if (!skinned) fill.setAlpha(0xFF);
        painter->fillRect(cellRect.adjusted(0, 0, -1, 0), fill);
    }
    painter->setPen(textColour);
    const int logical = index.data(kLogicalRole).toInt();
    const QString text = index.data().toString();
    const QRect icon16(cellRect.center().x() - 7, cellRect.center().y() - 7, 16, 16);
    if (logical == kColStatus) {
        pictures_.statusIcon(char(index.data(kMarkRole).toChar().toLatin1())).paint(painter, icon16);
    } else if (logical == kColMarks) {
        // Five slots of 16 pixels: privacy, ad hoc or not, then bands a, b and g at offsets 32, 48
        // and 64. A slot with nothing to show stays blank, so the marks line up from row to row.
        // The cell's text is not drawn; it only decides which band pictures appear.
        const QRect block(cellRect.center().x() - 39, cellRect.center().y() - 7, 80, 16);
        if (index.data(kPrivacyRole).toUInt() != 0 && pictures_.marks.size() > 2)
            painter->drawPixmap(block.topLeft(), pictures_.marks[2]);
        const int mode = index.data(kAdhocRole).toUInt() != 0 ? 0 : 1;
        if (pictures_.marks.size() > mode) painter->drawPixmap(block.topLeft() + QPoint(16, 0), pictures_.marks[mode]);
        const char letters[] = {'a', 'b', 'g'};
        for (int b = 0; b < 3; ++b)
            if (text.contains(QLatin1Char(letters[b])))
                pictures_.bands[b].paint(painter, QRect(block.left() + 32 + 16 * b, block.top(), 16, 16));
    } else if (isSignalColumn(logical)) {
        if (!text.isEmpty()) {
            const uint32_t bars = CNetworkModel::SignalToBars(text.toInt());
            if (bars < uint32_t(pictures_.signal.size()))
                painter->drawPixmap(icon16.topLeft(), pictures_.signal[qsizetype(bars)]);
            if (signalLevel_ != 0)
                painter->drawText(cellRect.adjusted(3, 0, -3, 0),
                                  Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, text);
        }
    } else {
        QRect textRect = cellRect.adjusted(3, 0, -3, 0);
        if (logical == kColName) {
            const QIcon image = qvariant_cast<QIcon>(index.data(kImageRole));
            image.paint(painter, QRect(textRect.left(), cellRect.center().y() - 11, 24, 24));
            textRect.setLeft(textRect.left() + 26);
        }
        const Qt::Alignment align = alignmentOf(logical);
        const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, textRect.width());
        painter->drawText(textRect, int(align) | Qt::TextSingleLine, shown);
    }
    if (focus && index.column() == 0) {
        painter->setClipping(false);
        painter->setPen(QPen(textColour, 1, Qt::DotLine));
        painter->drawRect(cellRect.adjusted(1, 1, -2, -2));
    }
    painter->restore();
}

void CListHeader::paintEvent(QPaintEvent* event) {
    QHeaderView::paintEvent(event);
    if (colour_ == 0) return;
    // The skin covers the header beyond its last section too.
    const int end = count() > 0
                        ? sectionViewportPosition(logicalIndex(count() - 1)) + sectionSize(logicalIndex(count() - 1))
                        : 0;
    if (end >= viewport()->width()) return;
    QPainter painter(viewport());
    painter.fillRect(QRect(end, 0, viewport()->width() - end, viewport()->height()), QColor::fromRgba(colour_));
}

void CListHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    if (colour_ == 0) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    painter->save();
    painter->fillRect(rect, QColor::fromRgba(colour_));
    painter->setPen(QColor(0xCC, 0xCC, 0xCC));
    painter->drawLine(rect.right(), rect.top() + 2, rect.right(), rect.bottom());
    const QAbstractItemModel* m = model();
    const QString text = m ? m->headerData(logicalIndex, Qt::Horizontal, Qt::DisplayRole).toString() : QString();
    const QIcon icon = m ? qvariant_cast<QIcon>(m->headerData(logicalIndex, Qt::Horizontal, Qt::DecorationRole))
                         : QIcon();
    const Qt::Alignment align =
        m ? Qt::Alignment(m->headerData(logicalIndex, Qt::Horizontal, Qt::TextAlignmentRole).toInt()) : Qt::AlignLeft;
    QRect area = rect.adjusted(5, 0, -5, 0);
    if (!icon.isNull()) {
        icon.paint(painter, QRect(area.left(), rect.center().y() - 7, 16, 16));
        area.setLeft(area.left() + 19);
    }
    QString mark;
    if (isSortIndicatorShown() && sortIndicatorSection() == logicalIndex)
        mark = sortIndicatorOrder() == Qt::AscendingOrder ? QStringLiteral("\u25B2") : QStringLiteral("\u25BC");
    // Includes the 3 pixel gap before the mark. It comes off the title's room before the title is
    // elided, so a long title is cut short and the mark stays whole.
    const int markWidth = mark.isEmpty() ? 0 : painter->fontMetrics().horizontalAdvance(mark) + 3;
    painter->setPen(Qt::white);
    const QString shown = painter->fontMetrics().elidedText(text, Qt::ElideRight, qMax(0, area.width() - markWidth));
    const int textWidth = painter->fontMetrics().horizontalAdvance(shown);
    QRect textRect = area;
    if (align & Qt::AlignRight) {
        textRect.setRight(area.right() - markWidth);
        if (!mark.isEmpty()) painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, mark);
    } else if (align & Qt::AlignHCenter) {
        // Title and mark are centred as one piece: in an area 100 wide with a title of 40 and a
        // markWidth of 12, the title starts at 24 and the mark at 24 + 40 + 3 = 67.
        const int left = area.left() + (area.width() - textWidth - markWidth) / 2;
        textRect = QRect(left, area.top(), textWidth, area.height());
        if (!mark.isEmpty())
            painter->drawText(QRect(left + textWidth + 3, area.top(), markWidth, area.height()),
                              Qt::AlignLeft | Qt::AlignVCenter, mark);
    } else if (!mark.isEmpty()) {
        painter->drawText(QRect(area.left() + textWidth + 3, area.top(), markWidth, area.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, mark);
    }
    painter->drawText(textRect, int(align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    painter->restore();
}

bool skinList(CListBackground& background, CListHeader& header, const QString& path) {
    const bool loaded = background.Load(path, true);
    if (!loaded) background = CListBackground{};
    header.SetColour(loaded ? CListHeader::kSkinColour : 0);
    // SetColour repaints the header alone, but the rows turn see-through or opaque along with it,
    // so the view is repainted too.
    if (auto* view = qobject_cast<QAbstractItemView*>(header.parentWidget())) view->viewport()->update();
    return loaded;
}

// The calls at the end are ordered: the settings must be loaded before RebuildColumns lays the
// columns out. model_ and delegate_ keep references to pictures_, so that member has to stay in
// place while they paint.
CMainList::CMainList(ListWidgets s, QWidget* parent)
    : QTableView(parent),
      s_(s),
      logic_({s.model, s.network, s.api, s.commands, s.strings, s.log}),
      pictures_(ListPictures::load(s.package)),
      model_(new CListModel(s.strings, pictures_, this)),
      delegate_(new CListDelegate(pictures_, this)),
      header_(new CListHeader(this)) {
    logic_.SetProfileIconCount(uint32_t(pictures_.profileIcons.size()));
    setHorizontalHeader(header_);
    setModel(model_);
    setItemDelegate(delegate_);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::StyledPanel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    // A header handed to QTableView is not clickable by default, and without this sectionClicked
    // would not be sent.
    header_->setSectionsClickable(true);
    header_->setHighlightSections(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header_->setStretchLastSection(false);
    delegate_->SetSignalLevel(vdkit::appSettings().signalLevel());
    SetBackgroundFile(programFile(QLatin1String(kBackgroundFile)));
    connect(header_, &QHeaderView::sectionClicked, this,
            [this](int physical) { ClickColumn(model_->logicalOf(physical)); });
    LoadSettings();
    UpdateRadioMode();
    RebuildColumns();
}

CMainList::~CMainList() = default;

// Changes logic_ alone; RebuildColumns has to follow before the columns appear. If columns are
// already on screen, their present widths then replace the loaded ones.
void CMainList::LoadSettings() {
    const CAppSettingsValues key(kListSettingsKey);
    logic_.LoadSettings(key);
}

void CMainList::SaveSettings() {
    CAppSettingsValues key(kListSettingsKey);
    logic_.SaveSettings(key, GetColumnWidths());
}

// Indexed by logical column. A hidden column has no width on screen and comes back as
// kDefaultWidth, so a caller that wants to keep its old width must skip it, as RebuildColumns
// does.
std::array<uint16_t, kColumnCount> CMainList::GetColumnWidths() const {
    std::array<uint16_t, kColumnCount> widths;
    widths.fill(kDefaultWidth);
    for (int c = 0; c < kColumnCount; ++c)
        if (const int p = model_->physicalOf(c); p >= 0) widths[size_t(c)] = uint16_t(columnWidth(p));
    return widths;
}

void CMainList::UpdateRadioMode() { logic_.UpdateRadioMode(); }

void CMainList::RebuildColumns() {
    // Widths of the shown columns survive the rebuild; a newly shown column starts at its default.
    if (model_->columnCount() > 0) {
        // On the constructor's call the model has no columns yet, so this block is skipped and the
        // widths just loaded survive. The widths are read before SetColumns replaces the map they
        // are looked up by.
        ColumnSettings kept = logic_.columns();
        const auto widths = GetColumnWidths();
        for (int c = 0; c < kColumnCount; ++c)
            if (model_->physicalOf(c) >= 0) kept.width[size_t(c)] = widths[size_t(c)];
        logic_.SetColumns(kept);
    }
    model_->SetColumns(logic_.columnMap());
    applyColumns();
    showContent();
}

void CMainList::applyColumns() {
    // A column at its default width is never narrower than its title.
    for (int c = 0; c < kColumnCount; ++c) {
        const int p = model_->physicalOf(c);
        if (p < 0) continue;
        // Bit 0x8000 marks a column without a stored width. With it set, a StartWidth of 60 and a
        // title needing 85 give 85; with it clear, StartWidth stands even if the title is cut off.
        const bool stored = (logic_.columns().width[size_t(c)] & 0x8000) == 0;
        setColumnWidth(p, stored ? logic_.StartWidth(c) : std::max(logic_.StartWidth(c), header_->titleWidth(p)));
    }
}

// Works on logic_ alone: the rows copied into CListModel keep their model indexes until content is
// next set.
void CMainList::UpdateIndexes() { logic_.UpdateIndexes(); }

// Unlike Refresh, this does not bring back a selection that a model reset drops.
void CMainList::FillRows() {
    logic_.FillRows();
    showContent();
}

void CMainList::Refresh() {
    // Held as a model index, because line numbers shift when the list is arranged anew, and read
    // before SetContent can reset the model.
    const int selected = GetSelectedIndex();
    logic_.Refresh();
    showContent();
    if (selected >= 0) selectModelIndex(selected);
}

void CMainList::EmptyList() {
    logic_.EmptyRows();
    showContent();
}

bool CMainList::SetBackgroundFile(const QString& path) { return skinList(background_, *header_, path); }

void CMainList::paintEvent(QPaintEvent* event) {
    background_.paintOn(viewport());
    QTableView::paintEvent(event);
}

// Hands a new arrangement from logic_ to the view. The model is filled first, because the spans
// are set on its lines; old spans are cleared, as title lines may have moved.
void CMainList::showContent() {
    const auto lines = logic_.lines();
    model_->SetContent(logic_.rows(), lines);
    clearSpans();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].group != 0 && model_->columnCount() > 1) setSpan(int(i), 0, 1, model_->columnCount());
    delegate_->SetGrouped(logic_.groupedView());
    const int mark = logic_.sortMark();
    header_->setSortIndicatorShown(mark >= 0);
    if (mark >= 0)
        header_->setSortIndicator(model_->physicalOf(mark),
                                  logic_.ascending() ? Qt::AscendingOrder : Qt::DescendingOrder);
    model_->SetSortMark(mark, logic_.ascending());
    // A change of grouping alters the fill of rows whose data stayed the same, and dataChanged
    // would not repaint those.
    viewport()->update();
}

int CMainList::GetSelectedIndex() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList{};
    if (rows.isEmpty()) return -1;
    return logic_.ValidIndex(rows.first().data(kModelIndexRole).toInt());
}

uint32_t CMainList::GetSelectedProfileId() const {
    const int i = GetSelectedIndex();
    return i < 0 ? 0 : logic_.ProfileIdOf(i);
}

// Goes past showContent: SetContent finds the cells that differ, and while the lines stay the same
// items, the selection and the spans are left alone. A negative result leaves the view as it is.
void CMainList::UpdateRowSignal(const SIGNAL_RECORD* record) {
    if (logic_.UpdateRowSignal(record) >= 0) model_->SetContent(logic_.rows(), logic_.lines());
}

void CMainList::ToggleGroup() {
    if (logic_.ToggleGroup()) showContent();
}

void CMainList::SetViewMode(uint32_t command) {
    s_.commands.SetViewMode(command);
    // Holds back painting until the new content is in and the selection restored.
    setUpdatesEnabled(false);
    Refresh();
    setUpdatesEnabled(true);
}

void CMainList::ClickColumn(int logical) {
    if (logical < 0) return;
    const int selected = GetSelectedIndex();
    logic_.ColumnClick(logical);
    showContent();
    if (selected >= 0) selectModelIndex(selected);
}

void CMainList::selectModelIndex(int modelIndex) {
    const int line = model_->rowOfModelIndex(modelIndex);
    if (line >= 0) selectRow(line);
}

void CMainList::DoubleClickRow(int line) {
    const ListRow* row = model_->rowAt(line);
    // The row is a copy made when content was last set, so its index is checked against the model
    // first.
    if (!row || !s_.model.IsValidIndex(row->modelIndex)) return;
    selectRow(line);
    // The callback shows the content before it selects, since a model reset would drop a selection
    // made earlier.
    logic_.DoubleClick(row->modelIndex, [this](int i) {
        showContent();
        selectModelIndex(i);
    });
}

// The base class is not called, so QTableView's own doubleClicked signal and edit trigger do not
// run.
void CMainList::mouseDoubleClickEvent(QMouseEvent* event) {
    const QModelIndex hit = indexAt(event->position().toPoint());
    if (hit.isValid()) DoubleClickRow(hit.row());
    event->accept();
}

void CMainList::contextMenuEvent(QContextMenuEvent* event) {
    QPoint at = event->pos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // For a menu opened by key, the point is set 10 right and 5 down inside the selected row,
        // and the hit test below then finds that row just as for a mouse click.
        const QModelIndexList rows = selectionModel()->selectedRows();
        if (rows.isEmpty()) return;
        at = visualRect(rows.first()).topLeft() + QPoint(10, 5);
    }
    const QModelIndex hit = indexAt(at);
    const ListRow* row = hit.isValid() ? model_->rowAt(hit.row()) : nullptr;
    if (!row) return;
    selectRow(hit.row());
    const std::unique_ptr<QMenu> menu = s_.package.menu(192, this);
    if (!menu) return;
    const QList<QAction*> subs = menu->actions();
    // The first submenu serves items with a profile, the second those without.
    const int which = s_.model.GetItem(row->modelIndex).profile ? 0 : 1;
    if (which >= subs.size() || !subs[which]->menu()) return;
    QMenu* sub = subs[which]->menu();
    // For the linked item one action gets another text; its data, and so the command sent, stays
    // the same.
    if (row->modelIndex == logic_.linkedIndex())
        for (QAction* a : sub->actions())
            if (a->data().toUInt() == 32825) a->setText(s_.strings.text(1102));
    // exec runs its own event loop, in which the list may be filled anew, so row is not read after
    // it. menu must live until the chosen action's data has been read.
    if (QAction* chosen = sub->exec(viewport()->mapToGlobal(at))) emit commandChosen(chosen->data().toUInt());
}

bool CMainList::SelectColumns() {
    CColumnSelectDlg dialog(logic_.columns(), logic_.bandMask(), s_.strings, s_.package, this);
    if (dialog.exec() != QDialog::Accepted) return false;
    ApplyColumnChoice(dialog.result());
    return true;
}

void CMainList::ApplyColumnChoice(const ColumnSettings& chosen) {
    // The widths of the shown columns as they are now; a newly shown column starts at its default.
    ColumnSettings next = chosen;
    // Read while the old map still holds. Hidden columns come back as kDefaultWidth, so unlike in
    // RebuildColumns their earlier widths are not kept.
    const auto widths = GetColumnWidths();
    for (int c = 0; c < kColumnCount; ++c) next.width[size_t(c)] = widths[size_t(c)];
    logic_.SetColumns(next);
    setUpdatesEnabled(false);
    // The columns must exist in the model before applyColumns can size them. Below, logic_.Refresh
    // is called rather than the member Refresh, so the selection is not restored after this reset.
    model_->SetColumns(logic_.columnMap());
    applyColumns();
    logic_.Refresh();
    showContent();
    setUpdatesEnabled(true);
}

}  // namespace vdmain
