#include "app/main/target_network.h"

#include <algorithm>
#include <string>

#include "app/main/list_columns.h"
#include "app/main/list_rows.h"
#include "common/log_file.h"
#include "platform/text/text.h"

namespace vdmain {

std::array<int, kTargetColumnCount> targetColumnWidths(int listWidth) {
    const int unit = listWidth / 17;
    return {8 * unit, 3 * unit, 2 * unit, unit, 3 * unit};
}

void CTargetNetworks::Scan(std::string_view ssid) {
    entries_.reset();
    count_ = 0;
    rows_.clear();
    char name[36] = {};
    platform::copyToField(std::span<char>(name, 33), ssid.substr(0, 32));
    const ADAPTER_ID id = model_.GetAdapterId();
    NETWORK_ENTRY* list = nullptr;
    uint32_t count = 0;
    const uint32_t code = api_.ScanTargetNetwork(id.name, name, 1, &count, &list);
    entries_.reset(list);
    if (code != 0 || !list) return;
    count_ = count;
    for (uint32_t i = 0; i < count_; ++i) {
        const NETWORK_ENTRY& e = entries_.get()[i];
        TargetRow row;
        row.entry = int(i);
        row.adhoc = e.adhoc;
        row.privacy = e.privacy;
        row.text[kTargetSsid] = fieldString(e.ssid);
        row.text[kTargetSignal] = QString::number(e.band[0].rssi);
        row.text[kTargetChannel] = QString::number(e.band[0].channel);
        row.text[kTargetBssid] = macText(e.band[0].bssid);
        switch (e.band[0].networkType) {
        case 0: break;
        case 1: row.text[kTargetMarks] = QStringLiteral("b"); break;
        case 2:
        case 4: row.text[kTargetMarks] = QStringLiteral("g"); break;
        case 3:
        case 5: row.text[kTargetMarks] = QStringLiteral("a"); break;
        default: log_.Error("Invalid NetworkType = %d : NetMap=%d BandIndex=%d", int(e.band[0].networkType), int(i), 0);
        }
        rows_.push_back(row);
    }
}

const NETWORK_ENTRY* CTargetNetworks::Entry(int data) const {
    if (data >= 0 && uint32_t(data) < count_) return &entries_.get()[data];
    log_.Error("Finded Netindex(%d) is illegal.", data);
    return nullptr;
}

int CTargetNetworks::Compare(int column, const TargetRow& a, const TargetRow& b) {
    // The signal and channel columns are the network list's.
    const int logical = column == kTargetSignal ? kColSignal : (column == kTargetChannel ? kColChannel : kColName);
    return compareCells(logical, a.text[size_t(column)], b.text[size_t(column)]);
}

void CTargetNetworks::Sort(int column, bool ascending) {
    std::stable_sort(rows_.begin(), rows_.end(), [&](const TargetRow& a, const TargetRow& b) {
        const int c = Compare(column, a, b);
        return ascending ? c < 0 : c > 0;
    });
}

}  // namespace vdmain
