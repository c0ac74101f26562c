/*
 * Turns one network item into a row of texts, mark, group and icon, and arranges finished rows
 * into the lines of the list. buildRow takes the name and kind from the profile if there is one,
 * else from the scan entry, and the signal cells from the scan entry alone. arrangeRows works on
 * row indexes and leaves the rows themselves as they were, so a line refers back to its row by
 * number.
 */
#include "app/main/list_rows.h"

#include <algorithm>

#include "app/kit/text_format.h"
#include "app/main/error_presentation.h"
#include "common/log_file.h"
#include "platform/text/text.h"

namespace vdmain {

// The text ends at the field's first NUL and is read as UTF-8.
QString fieldString(std::span<const char> field) {
    const std::string_view text = platform::fieldText(field);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString macText(const uint8_t* b) {
    return QString::asprintf("%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
}

ListRow buildRow(const NETWORK_ITEM& item, int modelIndex, const RowContext& context) {
    const IStrings& strings = context.strings;
    ListRow row;
    row.modelIndex = modelIndex;
    // Kind text, group and, for the linked row, its mark; false for the linked row.
    auto place = [&](const QString& kind, int group) {
        // A linked row goes to the linked group whatever its kind, and its kind text is wrapped in
        // string 1131. The false result keeps the caller from replacing the '*' mark.
        if (context.linked) {
            row.text[kColKind] = vdkit::formatText(strings.text(1131), kind);
            row.group = kGroupLinked;
            row.mark = '*';
            return false;
        }
        row.text[kColKind] = kind;
        row.group = group;
        return true;
    };
    if (item.profile) {
        const BASICPROFILE_INFO& p = *item.profile;
        row.imageGroup = 0;
        // The stored icon number is checked against the loaded count because it is used as an
        // index: with 10 icons, number 12 shows icon 0.
        row.image = p.icon < context.profileIconCount ? p.icon : 0;
        row.adhoc = p.adhoc;
        row.text[kColName] = vdkit::formatText(QStringLiteral("%1(%2)"), fieldString(p.name), fieldString(p.ssid));
        if (place(strings.text(item.shared ? 1121 : 1120), kGroupProfiles)) {
            // Unusable outranks applied, and the applied mark appears just while nothing is
            // linked.
            if (context.noCard || context.invalidProfile) row.mark = '!';
            else if (!context.anyLinked && p.profileId == context.appliedId) row.mark = 'X';
        }
    }
    // A profile whose network was not found in the scan ends here with empty signal, channel and
    // band cells. The status text is written at both exits because the mark is final only by then.
    if (!item.scan) {
        row.text[kColStatus] = QString(QChar::fromLatin1(row.mark));
        return row;
    }
    const NETWORK_ENTRY& e = *item.scan;
    row.privacy = e.privacy;
    if (!item.profile) {
        row.imageGroup = 1;
        row.image = e.adhoc != 0 ? 1 : 0;
        row.adhoc = e.adhoc;
        const QString ssid = fieldString(e.ssid);
        // The dashes stand where a profile's name would be; a network that hides its SSID shows
        // them alone.
        row.text[kColName] = ssid.isEmpty() ? QStringLiteral("---")
                                            : vdkit::formatText(QStringLiteral("---(%1)"), ssid);
        place(strings.text(290), kGroupOthers);
    }
    // Fills three neighbouring columns from the given first one, which relies on signal, channel
    // and BSSID being adjacent in the column numbering.
    auto fill = [&](int first, const BAND_RECORD& band) {
        row.text[first] = QString::number(band.rssi);
        row.text[first + 1] = QString::number(band.channel);
        row.text[first + 2] = macText(band.bssid);
    };
    // The summary columns take the first band record whatever its type, even 0.
    fill(kColSignal, e.band[0]);
    QString letters;
    for (int r = 0; r < 3; ++r) {
        const uint32_t type = e.band[r].networkType;
        // Types 4 and 5 share the columns of 2 and 3. The letters follow the order of the records,
        // so types 1, 2 and 3 give "bga".
        switch (type) {
        case 0: break;
        case 1:
            fill(kColSignalB, e.band[r]);
            letters += 'b';
            break;
        case 2:
        case 4:
            fill(kColSignalG, e.band[r]);
            letters += 'g';
            break;
        case 3:
        case 5:
            fill(kColSignalA, e.band[r]);
            letters += 'a';
            break;
        // An unknown type is logged and adds no cells or letter; the remaining records are still
        // read.
        default: context.log.Error("Invalid NetworkType = %d : NetMap=%d BandIndex=%d", int(type), modelIndex, r);
        }
    }
    row.text[kColMarks] = letters;
    row.text[kColStatus] = QString(QChar::fromLatin1(row.mark));
    return row;
}

std::vector<ListLine> arrangeRows(const std::vector<ListRow>& rows, bool grouped, int sortColumn, bool ascending) {
    std::vector<int> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) order[i] = int(i);
    if (sortColumn >= 0 && sortColumn < kColumnCount) {
        // Both directions use a strict comparison, which the sort requires, so equal cells keep
        // their given order either way. Empty number cells come last ascending and first
        // descending.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareCells(sortColumn, rows[size_t(a)].text[sortColumn], rows[size_t(b)].text[sortColumn]);
            return ascending ? c < 0 : c > 0;
        });
    }
    std::vector<ListLine> lines;
    if (!grouped) {
        for (const int r : order) lines.push_back({0, r});
        return lines;
    }
    // Groups run in their numeric order and each keeps the sorted order inside. Rows of groups 3,
    // 1, 3 give title 1, row 1, title 3, row 0, row 2.
    for (int g = kGroupLinked; g <= kGroupOthers; ++g) {
        bool titled = false;
        for (const int r : order) {
            if (rows[size_t(r)].group != g) continue;
            // The title is added at the group's first row, so an empty group gets none.
            if (!titled) lines.push_back({g, -1});
            titled = true;
            lines.push_back({0, r});
        }
    }
    return lines;
}

}  // namespace vdmain
