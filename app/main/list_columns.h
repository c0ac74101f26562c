#pragma once
// The 16 logical columns of the network list: their table, which are shown for a layout and a
// band mask, the values they keep under Window\List, and how a column's cells compare.
#include <array>
#include <cstdint>

#include <QString>

namespace vdmain {

inline constexpr int kColumnCount = 16;
enum Column : int {
    kColStatus = 0,
    kColName = 1,
    kColKind = 2,
    kColMarks = 3,
    kColSignal = 4,
    kColChannel = 5,
    kColBssid = 6,
    kColSignalA = 7,
    kColSignalB = 10,
    kColSignalG = 13,
};
enum class Align { Left, Centre, Right };

struct ColumnInfo {
    uint32_t title;  // string id
    uint32_t band;   // 0, or the band bit of a per-band column (0x001 a, 0x010 b, 0x100 g)
    Align align;
    uint16_t defaultWidth;
};
const ColumnInfo& columnInfo(int logical);

inline constexpr uint32_t kModeSummary = 1;  // bit 0 of Mode: the summary layout
inline constexpr uint32_t kAllBands = 0x111;
inline constexpr uint16_t kDefaultWidth = 0xFFFF;

// Whether a column exists in a layout; the per-band layout also needs the column's band.
bool columnAvailable(int logical, uint32_t mode, uint32_t bandMask);

// The user's choices and widths of the 16 columns.
struct ColumnSettings {
    std::array<bool, kColumnCount> chosen{};
    std::array<uint16_t, kColumnCount> width{};
    uint32_t mode = kModeSummary;
    friend bool operator==(const ColumnSettings&, const ColumnSettings&) = default;
};
// The settings of a fresh installation: every column chosen but the summary BSSID.
ColumnSettings defaultColumnSettings();

// A stored column value; 0xFFFFFFFF (also what a missing value reads as) means the default.
inline constexpr uint32_t kMissingColumn = 0xFFFFFFFF;
inline constexpr uint32_t kNotChosenBit = 0x80000000;
uint32_t defaultColumnValue(int logical);
void decodeColumnValue(uint32_t value, bool& chosen, uint16_t& width);
// Only the user's choice sets the not-chosen bit: a column that the current layout leaves out
// keeps its choice for the other layout.
uint32_t encodeColumnValue(bool chosen, uint16_t width);

// Physical index of each logical column, -1 when it is not shown.
using ColumnMap = std::array<int, kColumnCount>;
ColumnMap makeColumnMap(const ColumnSettings& settings, uint32_t bandMask);
inline constexpr int kNoColumn = -1;

// The column whose cells hold a signal or a channel number.
bool isNumericColumn(int logical);
// <0, 0, >0 for the two cells of a column, ascending. Numbers compare by magnitude, with empty and
// 0 cells last; texts without regard to case.
int compareCells(int logical, const QString& a, const QString& b);

}  // namespace vdmain
