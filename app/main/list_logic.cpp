/*
 * Holds the network list's state apart from any window and turns the network model into rows.
 * UpdateIndexes takes the display order, the linked item and the applied profile from the model;
 * FillRows builds the rows from these, so it has to run second, as Refresh does. Header clicks and
 * grouping change just the view state, which lines() applies to the finished rows. Model indexes
 * held by a caller should be looked up again after a refresh, as DoubleClick does.
 */
#include "app/main/list_logic.h"

#include <algorithm>
#include <string>

#include "app/kit/app_settings.h"
#include "app/main/error_presentation.h"
#include "common/log_file.h"

namespace vdmain {

uint32_t CAppSettingsValues::Read(std::string_view name, uint32_t fallback) const {
    return vdkit::CAppSettings::ReadSettingsDword(subkey_, name, fallback);
}

void CAppSettingsValues::Write(std::string_view name, uint32_t value) {
    vdkit::CAppSettings::WriteSettingsDword(subkey_, name, value);
}

void CMainListLogic::LoadSettings(const ISettingsValues& values) {
    // Values are named "0" to "15" after the logical column, so renumbering the columns would make
    // stored settings apply to the wrong ones.
    for (int c = 0; c < kColumnCount; ++c)
        decodeColumnValue(values.Read(std::to_string(c), defaultColumnValue(c)), columns_.chosen[c], columns_.width[c]);
    columns_.mode = values.Read("Mode", kModeSummary);
}

// The choice comes from the settings held here but the width from the caller. A column not shown
// arrives as 0xFFFF, so after the next load it starts at its default width.
void CMainListLogic::SaveSettings(ISettingsValues& values, const std::array<uint16_t, kColumnCount>& widths) const {
    for (int c = 0; c < kColumnCount; ++c)
        values.Write(std::to_string(c), encodeColumnValue(columns_.chosen[c], widths[c]));
    values.Write("Mode", columns_.mode);
}

int CMainListLogic::StartWidth(int logical) const {
    const uint16_t stored = columns_.width[size_t(logical)];
    // Bit 15 marks a width that was never set: 125 is used as it is, while 0xFFFF and the BSSID's
    // 0xFFFE give the table's default.
    return (stored & 0x8000) == 0 ? stored : columnInfo(logical).defaultWidth;
}

void CMainListLogic::UpdateRadioMode() {
    const ADAPTER_ID id = s_.model.GetAdapterId();
    uint32_t supported = 0, current = 0;
    if (s_.api.GetVendorRadioMode(id.name, id.vendor, &supported, &current) == 0) {
        bandMask_ = supported;
        bandMode_ = current;
    } else {
        // When the adapter gives no answer, all bands count as supported, so that no per-band
        // column disappears for that reason.
        bandMask_ = kAllBands;
        bandMode_ = 0;
    }
}

// Also drops the sorting, so the rows return to the model's order after each refresh.
void CMainListLogic::UpdateIndexes() {
    sortColumn_ = -1;
    markShown_ = false;
    // The model is refreshed first because the order, the linked index and the linked item below
    // are all read from it.
    s_.model.Refresh();
    s_.model.MakeNetworkOrder(order_, 32781, [this](int i) { return s_.commands.IsShownInView(i); });
    linkedIndex_ = s_.model.GetLinkedIndex();
    appliedId_ = 0;
    const NETWORK_ITEM linked = s_.model.GetLinkedItem();
    if (linked.profile) {
        appliedId_ = linked.profile->profileId;
    } else if (linkedIndex_ < 0) {
        // The library is asked for the applied profile just when nothing is linked. A linked
        // network without a profile leaves the id at 0.
        BASICPROFILE_INFO applied{};
        if (s_.api.GetAppliedProfile(&applied) == 0) appliedId_ = applied.profileId;
    }
}

void CMainListLogic::FillRows() {
    rows_.clear();
    const bool noCard = s_.model.GetStatus() == AdaptorStatus::NoCard;
    for (const int i : order_) {
        const NETWORK_ITEM item = s_.model.GetItem(i);
        RowContext context{s_.strings, s_.log};
        context.linked = i == linkedIndex_;
        context.anyLinked = linkedIndex_ >= 0;
        context.noCard = noCard;
        // The profile pointer is tested first, since an item known from a scan alone has none.
        context.invalidProfile = item.profile && s_.network.IsInvalidProfile(item.profile->modeChkFlags) != 0;
        context.appliedId = appliedId_;
        context.profileIconCount = profileIconCount_;
        rows_.push_back(buildRow(item, i, context));
    }
}

void CMainListLogic::EmptyRows() {
    order_.clear();
    rows_.clear();
    linkedIndex_ = -1;
    appliedId_ = 0;
}

int CMainListLogic::ValidIndex(int data) const {
    if (s_.model.IsValidIndex(data)) return data;
    s_.log.Error("Finded Netindex(%d) is illegal.", data);
    return -1;
}

uint32_t CMainListLogic::ProfileIdOf(int modelIndex) const {
    const NETWORK_ITEM item = s_.model.GetItem(modelIndex);
    return item.profile ? item.profile->profileId : 0;
}

void CMainListLogic::ColumnClick(int logical) {
    // While the grouping choice is on, a click on the kind column groups the list and a click on
    // another column makes it flat. With the choice off, a click just sorts.
    if (groupingChoice_) groupedView_ = logical == kColKind;
    if (sortColumn_ == logical) {
        ascending_ = !ascending_;
    } else {
        sortColumn_ = logical;
        ascending_ = true;
    }
    // The kind column shows no sort mark while its click means grouping.
    markShown_ = !(groupingChoice_ && logical == kColKind);
}

bool CMainListLogic::ToggleGroup() {
    groupedView_ = !groupedView_;
    // The mark is hidden, but the sort column and direction stay in force within the new view.
    markShown_ = false;
    groupingChoice_ = groupedView_;
    return true;
}

// An item without a profile first gets one if the radio is usable; connecting comes last because
// ConnectSelected acts on the list's selection, not on an index.
void CMainListLogic::DoubleClick(int modelIndex, const std::function<void(int)>& select) {
    if (!s_.model.IsValidIndex(modelIndex)) return;
    bool created = false;
    if (!s_.model.GetItem(modelIndex).profile) {
        if (s_.model.IsRadioUsable()) {
            BASICPROFILE_INFO basic{};
            EAP_INFO ext{};
            if (!s_.commands.AddProfileForItem(modelIndex, basic, ext)) return;
            Refresh();
            // The refresh may have renumbered the items, so the new profile is found by its id. If
            // the current view leaves it out, there is no row to select and nothing is connected.
            modelIndex = s_.model.FindItemByProfileId(basic.profileId);
            if (modelIndex < 0 || std::find(order_.begin(), order_.end(), modelIndex) == order_.end()) return;
            if (select) select(modelIndex);
            created = true;
        }
    }
    if (!s_.model.CanConnect(modelIndex)) return;
    // A profile made just now connects without asking again; the short circuit skips the
    // confirmation.
    if (created || s_.commands.ConfirmConnect(modelIndex, true)) s_.commands.ConnectSelected();
}

int CMainListLogic::UpdateRowSignal(const SIGNAL_RECORD* record) {
    // No record or no linked network leaves the rows untouched.
    if (!record || linkedIndex_ < 0) return -1;
    const auto row = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const ListRow& r) { return r.modelIndex == linkedIndex_; });
    if (row == rows_.end()) return -1;
    const QString text = QString::number(record->rssi);
    row->text[kColSignal] = text;
    // The summary cell above is set for any type; the per-band cell follows the type, so type 2 at
    // -60 writes "-60" to columns 4 and 13.
    switch (record->networkType) {
    case 1: row->text[kColSignalB] = text; break;
    case 2: row->text[kColSignalG] = text; break;
    case 3: row->text[kColSignalA] = text; break;
    default: break;
    }
    // An index into rows(), not into lines(), whose order depends on sorting and title lines.
    return int(row - rows_.begin());
}

}  // namespace vdmain
