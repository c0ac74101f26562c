#pragma once
// The rows of the network list as texts and marks, built from the network model, and how they are
// arranged: in groups (linked, with profile, without profile) or flat, sorted by a column.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>

#include "app/kit/program_ui.h"
#include "app/main/list_columns.h"
#include "app/main/network_model.h"

class CLogFile;

namespace vdmain {

using vdkit::IStrings;

enum ListGroup : int { kGroupLinked = 1, kGroupProfiles = 2, kGroupOthers = 3 };
inline constexpr uint32_t kGroupTitle[] = {0, 1123, 1120, 1122};

struct ListRow {
    int modelIndex = -1;
    int group = kGroupOthers;
    char mark = ' ';                         // '*' linked, 'X' applied, '!' unusable, ' '
    int imageGroup = 1;                      // 0 profile icons, 1 network icons
    uint32_t image = 0;                      // index in the group
    uint32_t privacy = 0;                    // of the scan entry
    uint32_t adhoc = 0;                      // of the profile when there is one, else of the scan entry
    std::array<QString, kColumnCount> text;  // by logical column
    friend bool operator==(const ListRow&, const ListRow&) = default;
};

// What a row needs beside the item.
struct RowContext {
    const IStrings& strings;
    CLogFile& log;
    bool linked = false;
    bool noCard = false;
    bool invalidProfile = false;  // the back-end cannot carry the profile
    bool anyLinked = false;
    uint32_t appliedId = 0;
    uint32_t profileIconCount = 0;  // icons 5301 onwards; a profile's number beyond them shows icon 0
};

ListRow buildRow(const NETWORK_ITEM& item, int modelIndex, const RowContext& context);

// The text of a NUL-ended field.
QString fieldString(std::span<const char> field);
// "%02X:%02X:..." of six bytes.
QString macText(const uint8_t* bytes);

// One line of the arranged list: a group's title line or a row.
struct ListLine {
    int group = 0;  // the title line's group; 0 for a row
    int row = -1;   // index into the rows
    friend bool operator==(const ListLine&, const ListLine&) = default;
};
// Rows in their order, grouped (title lines before the rows of each nonempty group) or flat,
// sorted by a logical column (-1: as given). Sorting is stable.
std::vector<ListLine> arrangeRows(const std::vector<ListRow>& rows, bool grouped, int sortColumn, bool ascending);

}  // namespace vdmain
