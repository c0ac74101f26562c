#pragma once
// The network list of the list-mode frame: a table view over CListModel, drawn by CListDelegate,
// with the header CListHeader. What it shows and what its clicks do is CMainListLogic's.
#include <array>
#include <memory>

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>

#include "app/main/list_background.h"
#include "app/main/list_logic.h"
#include "app/main/list_pictures.h"

class CLogFile;

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

enum ListRole : int {
    kMarkRole = Qt::UserRole + 1,  // char of the status mark
    kImageRole,                    // QIcon of the name column
    kPrivacyRole,
    kAdhocRole,
    kModelIndexRole,  // the item's model index; -1 on a group's title line
    kGroupRole,       // the group of a title line, 0 on a row
    kLogicalRole,     // the logical column (header)
};

// The rows of the arranged list, physical columns by the column map. Setting new content tells
// the view only about the rows and roles that changed, when the lines are the same items.
class CListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    CListModel(const IStrings& strings, const ListPictures& pictures, QObject* parent = nullptr)
        : QAbstractTableModel(parent), strings_(strings), pictures_(pictures) {}

    void SetColumns(const ColumnMap& map);
    void SetContent(const std::vector<ListRow>& rows, const std::vector<ListLine>& lines);
    void SetSortMark(int logical, bool ascending);

    int logicalOf(int physical) const {
        return physical >= 0 && physical < int(logical_.size()) ? logical_[size_t(physical)] : -1;
    }
    int physicalOf(int logical) const { return logical >= 0 && logical < kColumnCount ? map_[size_t(logical)] : -1; }
    int rowOfModelIndex(int modelIndex) const;
    const ListRow* rowAt(int line) const;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(logical_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant cell(const ListRow& row, int logical, int role) const;

    const IStrings& strings_;
    const ListPictures& pictures_;
    ColumnMap map_{};
    std::vector<int> logical_;
    std::vector<ListRow> rows_;  // in line order; a title line holds an empty row
    std::vector<ListLine> lines_;
    int sortLogical_ = -1;
    bool ascending_ = true;
};

class CListDelegate final : public QStyledItemDelegate {
public:
    CListDelegate(const ListPictures& pictures, QObject* parent) : QStyledItemDelegate(parent), pictures_(pictures) {}
    void SetGrouped(bool on) { grouped_ = on; }
    void SetSignalLevel(int32_t level) { signalLevel_ = level; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const ListPictures& pictures_;
    bool grouped_ = true;
    int32_t signalLevel_ = 0;
};

// The list's header: painted in the header colour when it is skinned (native at colour 0), with
// the sort mark on the sort column.
class CListHeader final : public QHeaderView {
public:
    static constexpr uint32_t kSkinColour = 0xFF336699;
    explicit CListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void SetColour(uint32_t argb) {
        colour_ = argb;
        viewport()->update();
    }
    uint32_t colour() const { return colour_; }
    // The width that shows the section's title whole, with room for the sort mark.
    int titleWidth(int section) const { return sectionSizeFromContents(section).width() + 16; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    uint32_t colour_ = kSkinColour;
};

// Puts the tiled picture of the file behind a list and skins its header; without the picture the
// background is dropped and the header paints natively. True when the picture was read.
bool skinList(CListBackground& background, CListHeader& header, const QString& path);

struct ListWidgets {
    CNetworkModel& model;
    INetworkApi& network;
    IListApi& api;
    IListCommands& commands;
    const IStrings& strings;
    const vdkit::ResourcePackage& package;
    CLogFile& log;
};

class CMainList final : public QTableView {
    Q_OBJECT
public:
    explicit CMainList(ListWidgets services, QWidget* parent = nullptr);
    ~CMainList() override;

    void LoadSettings();
    // Takes the current widths and writes Window\List.
    void SaveSettings();
    std::array<uint16_t, kColumnCount> GetColumnWidths() const;
    void UpdateRadioMode();
    void RebuildColumns();
    void UpdateIndexes();
    void FillRows();
    void Refresh();
    // Deletes every row.
    void EmptyList();
    // The tiled picture behind the rows; without one the rows are opaque and the header native.
    bool SetBackgroundFile(const QString& path);
    static constexpr const char* kBackgroundFile = "listback.bmp";
    // Model index of the selected row; -1 when none.
    int GetSelectedIndex() const;
    uint32_t GetSelectedProfileId() const;
    void UpdateRowSignal(const SIGNAL_RECORD* record);
    void ToggleGroup();
    void SetViewMode(uint32_t command);
    // The column chooser; true when the choice was taken.
    bool SelectColumns();
    // Takes a choice of the chooser: layout and columns, the shown ones keeping their widths.
    void ApplyColumnChoice(const ColumnSettings& chosen);
    void ClickColumn(int logical);
    void DoubleClickRow(int line);

    CMainListLogic& logic() { return logic_; }
    CListModel& listModel() { return *model_; }
    CListHeader& header() { return *header_; }

signals:
    // A command of the row menu, for the frame to carry out.
    void commandChosen(unsigned command);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showContent();
    void applyColumns();
    void selectModelIndex(int modelIndex);

    ListWidgets s_;
    CMainListLogic logic_;
    ListPictures pictures_;
    CListModel* model_;
    CListDelegate* delegate_;
    CListHeader* header_;
    CListBackground background_;
};

}  // namespace vdmain
