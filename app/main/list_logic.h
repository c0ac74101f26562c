#pragma once
// What the network list does, without its window: its column settings under Window\List, the
// display order and rows of the network model, sorting and grouping, the double-click connect
// and the signal updates of the linked row.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/kit/program_ui.h"
#include "app/main/list_api.h"
#include "app/main/list_columns.h"
#include "app/main/list_rows.h"
#include "app/main/network_model.h"

class CLogFile;

namespace vdmain {

using vdkit::IStrings;

// The live signal of the linked network, as the details list reports it.
struct SIGNAL_RECORD {
    int32_t rssi = 0;          // dBm
    uint32_t networkType = 0;  // 1 b, 2 g, 3 a, 0 none
    uint32_t ipState = 0;      // nonzero: the address is not usable
};

// Values of one settings subkey.
class ISettingsValues {
public:
    virtual ~ISettingsValues() = default;
    virtual uint32_t Read(std::string_view name, uint32_t fallback) const = 0;
    virtual void Write(std::string_view name, uint32_t value) = 0;
};
// The program's per-user settings under a subkey (CAppSettings).
class CAppSettingsValues final : public ISettingsValues {
public:
    explicit CAppSettingsValues(std::string subkey) : subkey_(std::move(subkey)) {}
    uint32_t Read(std::string_view name, uint32_t fallback) const override;
    void Write(std::string_view name, uint32_t value) override;

private:
    std::string subkey_;
};
inline constexpr const char* kListSettingsKey = "Window\\List";

struct ListServices {
    CNetworkModel& model;
    INetworkApi& network;  // IsInvalidProfile
    IListApi& api;
    IListCommands& commands;
    const IStrings& strings;
    CLogFile& log;
};

class CMainListLogic {
public:
    explicit CMainListLogic(ListServices services) : s_(services) {}

    void LoadSettings(const ISettingsValues& values);
    // widths: the current widths by logical column, 0xFFFF for a column not shown.
    void SaveSettings(ISettingsValues& values, const std::array<uint16_t, kColumnCount>& widths) const;
    const ColumnSettings& columns() const { return columns_; }
    void SetColumns(const ColumnSettings& columns) { columns_ = columns; }
    ColumnMap columnMap() const { return makeColumnMap(columns_, bandMask_); }
    // The width a shown column starts with: the stored one, or the default.
    int StartWidth(int logical) const;

    void UpdateRadioMode();
    uint32_t bandMask() const { return bandMask_; }
    uint32_t bandMode() const { return bandMode_; }

    void UpdateIndexes();
    void FillRows();
    void Refresh() {
        UpdateIndexes();
        FillRows();
    }
    // No rows, no linked item: the list of an adapter that was just chosen, before its refresh.
    void EmptyRows();
    const std::vector<ListRow>& rows() const { return rows_; }
    const std::vector<int>& order() const { return order_; }
    int linkedIndex() const { return linkedIndex_; }
    uint32_t appliedId() const { return appliedId_; }
    std::vector<ListLine> lines() const { return arrangeRows(rows_, groupedView_, sortColumn_, ascending_); }

    // The model index of a row's item data, -1 (logged) when it is none.
    int ValidIndex(int data) const;
    uint32_t ProfileIdOf(int modelIndex) const;

    // A click on the header of a logical column.
    void ColumnClick(int logical);
    // false when the grouped view already was as asked.
    bool ToggleGroup();
    bool groupingChoice() const { return groupingChoice_; }
    bool groupedView() const { return groupedView_; }
    int sortColumn() const { return sortColumn_; }
    bool ascending() const { return ascending_; }
    // The column that shows the sort mark, -1 for none.
    int sortMark() const { return markShown_ ? sortColumn_ : -1; }

    // select(modelIndex) selects the row of a newly made profile before it is connected.
    void DoubleClick(int modelIndex, const std::function<void(int)>& select);

    // Puts the linked network's signal into its row; the index of the changed row, -1 for none.
    int UpdateRowSignal(const SIGNAL_RECORD* record);

    void SetProfileIconCount(uint32_t count) { profileIconCount_ = count; }

private:
    ListServices s_;
    ColumnSettings columns_ = defaultColumnSettings();
    uint32_t bandMask_ = kAllBands, bandMode_ = 0;
    std::vector<int> order_;
    std::vector<ListRow> rows_;
    int linkedIndex_ = -1;
    uint32_t appliedId_ = 0;
    bool groupingChoice_ = true, groupedView_ = true;
    int sortColumn_ = -1;
    bool ascending_ = true, markShown_ = false;
    uint32_t profileIconCount_ = 0;
};

}  // namespace vdmain
