#pragma once
// The access points of one network, as a targeted scan reports them: the rows of the target
// network dialog, their column widths and their order.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include <QString>

#include "app/kit/program_ui.h"
#include "app/main/list_api.h"
#include "app/main/network_model.h"

class CLogFile;

namespace vdmain {

using vdkit::IStrings;

enum TargetColumn : int { kTargetSsid, kTargetMarks, kTargetSignal, kTargetChannel, kTargetBssid, kTargetColumnCount };
inline constexpr std::array<uint32_t, kTargetColumnCount> kTargetTitles = {185, 273, 274, 275, 276};

// Widths of the five columns for a list this wide: 8, 3, 2, 1 and 3 seventeenths.
std::array<int, kTargetColumnCount> targetColumnWidths(int listWidth);

struct TargetRow {
    int entry = -1;
    uint32_t adhoc = 0, privacy = 0;
    std::array<QString, kTargetColumnCount> text;
};

class CTargetNetworks {
public:
    CTargetNetworks(CNetworkModel& model, IListApi& api, CLogFile& log) : model_(model), api_(api), log_(log) {}

    // Scans for the SSID (at most 32 characters) and builds one row per entry.
    void Scan(std::string_view ssid);
    const std::vector<TargetRow>& rows() const { return rows_; }
    std::span<const NETWORK_ENTRY> entries() const { return {entries_.get(), count_}; }
    // The entry of a row's data, null (logged) when it is none.
    const NETWORK_ENTRY* Entry(int data) const;
    // <0, 0, >0 of two rows by a column, ascending.
    static int Compare(int column, const TargetRow& a, const TargetRow& b);
    void Sort(int column, bool ascending);

private:
    struct FreeDeleter {
        void operator()(NETWORK_ENTRY* p) const { std::free(p); }
    };
    CNetworkModel& model_;
    IListApi& api_;
    CLogFile& log_;
    std::unique_ptr<NETWORK_ENTRY, FreeDeleter> entries_;
    uint32_t count_ = 0;
    std::vector<TargetRow> rows_;
};

}  // namespace vdmain
