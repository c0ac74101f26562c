/*
 * Decides which logical columns the network list shows, how their settings are packed into 32-bit
 * values and how their cells sort. Logical numbers index the table and the settings arrays, while
 * makeColumnMap turns them into the physical positions on screen. A column gets a position when
 * the user chose it and columnAvailable allows it for the layout and band mask.
 */
#include "app/main/list_columns.h"

#include <cstdlib>

namespace vdmain {

namespace {

constexpr uint32_t kBandA = 0x001, kBandB = 0x010, kBandG = 0x100;

constexpr std::array<ColumnInfo, kColumnCount> kColumns = {{
    {270, 0, Align::Left, 40},
    {271, 0, Align::Left, 200},
    {272, 0, Align::Left, 125},
    {273, 0, Align::Left, 100},
    {274, 0, Align::Centre, 50},
    {275, 0, Align::Right, 50},
    {276, 0, Align::Left, 120},
    {274, kBandA, Align::Centre, 50},
    {275, kBandA, Align::Right, 50},
    {276, kBandA, Align::Left, 120},
    {274, kBandB, Align::Centre, 50},
    {275, kBandB, Align::Right, 50},
    {276, kBandB, Align::Left, 120},
    {274, kBandG, Align::Centre, 50},
    {275, kBandG, Align::Right, 50},
    {276, kBandG, Align::Left, 120},
}};

// Magnitude of the leading number; 0 (and no number) sorts last.
long long sortNumber(const QString& text) {
    // Signals are negative, so the magnitude puts -40 before -75 in ascending order. An empty cell
    // reads as 0 and gets the largest key.
    const long long n = std::llabs(std::atoll(text.toLatin1().constData()));
    return n == 0 ? 0x7FFFFFFF : n;
}

}  // namespace

const ColumnInfo& columnInfo(int logical) { return kColumns.at(size_t(logical)); }

bool columnAvailable(int logical, uint32_t mode, uint32_t bandMask) {
    if (logical < 0 || logical >= kColumnCount) return false;
    if (logical <= kColMarks) return true;
    // Columns 0 to 3 belong to both layouts, 4 to 6 to the summary, and 7 to 15 to the per-band
    // layout, where the adapter's mask must also hold their band bit.
    const bool summary = (mode & kModeSummary) != 0;
    if (logical <= kColBssid) return summary;
    return !summary && (kColumns[size_t(logical)].band & bandMask) != 0;
}

ColumnSettings defaultColumnSettings() {
    ColumnSettings s;
    for (int c = 0; c < kColumnCount; ++c) decodeColumnValue(defaultColumnValue(c), s.chosen[c], s.width[c]);
    return s;
}

// 0xFFFFFFFE has the not-chosen bit set but differs from the missing marker, so the BSSID column
// decodes as hidden with width 0xFFFE.
uint32_t defaultColumnValue(int logical) { return logical == kColBssid ? 0xFFFFFFFE : kMissingColumn; }

void decodeColumnValue(uint32_t value, bool& chosen, uint16_t& width) {
    // Must come first: the marker has the not-chosen bit set too and would otherwise decode as a
    // hidden column.
    if (value == kMissingColumn) {
        chosen = true;
        width = kDefaultWidth;
        return;
    }
    chosen = (value & kNotChosenBit) == 0;
    width = uint16_t(value & 0xFFFF);
}

// Bits 16 to 30 stay zero, so no result can equal the missing marker: a hidden column of width
// 0xFFFF gives 0x8000FFFF.
uint32_t encodeColumnValue(bool chosen, uint16_t width) { return uint32_t(width) | (chosen ? 0 : kNotChosenBit); }

ColumnMap makeColumnMap(const ColumnSettings& settings, uint32_t bandMask) {
    ColumnMap map;
    // Positions count shown columns without gaps. With all columns chosen, the per-band layout and
    // mask 0x110, columns 0 to 3 keep their numbers, 4 to 9 get -1, and 10 becomes 4.
    int next = 0;
    for (int c = 0; c < kColumnCount; ++c)
        map[c] = settings.chosen[c] && columnAvailable(c, settings.mode, bandMask) ? next++ : kNoColumn;
    return map;
}

bool isNumericColumn(int logical) {
    if (logical == kColSignal || logical == kColChannel) return true;
    // From column 7 on, the columns repeat as signal, channel, BSSID; remainder 2 is the BSSID,
    // which compares as text.
    return logical >= kColSignalA && (logical - kColSignalA) % 3 != 2;
}

int compareCells(int logical, const QString& a, const QString& b) {
    if (isNumericColumn(logical)) {
        const long long x = sortNumber(a), y = sortNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace vdmain
