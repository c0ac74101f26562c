/*
 * Turns one network of the model into display texts and into the rows of a details list. Bind()
 * copies the scan and profile records, ReadStatus() fetches the adapter's live figures, and the
 * text getters format whichever of the two applies. Fill() builds the rows once and notes the
 * positions of the live ones; RefreshStatus() then rewrites just those values and hands the signal
 * record to the callback.
 */
#include "app/main/network_details.h"

#include "app/kit/text_format.h"
#include "app/main/error_presentation.h"
#include "app/main/list_rows.h"
#include "common/log_file.h"
#include "common/status_codes.h"
#include "platform/text/text.h"

namespace vdmain {

namespace {

QString dotted(const uint8_t* b) { return QString::asprintf("%d.%d.%d.%d", b[0], b[1], b[2], b[3]); }

}  // namespace

QString networkTypeText(const IStrings& strings, uint32_t type) {
    switch (type) {
    case 1: return strings.text(187);
    case 2: return strings.text(188);
    case 3: return strings.text(186);
    default: return QStringLiteral("???");
    }
}

// For example, -70 gives "-70dBm (3)", and 0, used where no signal could be read, gives "0dBm
// (0)".
QString signalText(int32_t rssi) {
    return QString::asprintf("%ddBm (%u)", int(rssi), unsigned(CNetworkModel::SignalToBars(rssi)));
}

// The model's item merely points into buffers that a refresh replaces, so the records are copied
// and stay valid afterwards.
bool CNetworkDetails::Bind(int index, bool linked) {
    scan_.reset();
    profile_.reset();
    linked_ = linked;
    if (!model_.IsValidIndex(index)) return false;
    const NETWORK_ITEM item = model_.GetItem(index);
    if (item.scan) scan_ = *item.scan;
    if (item.profile) profile_ = *item.profile;
    return true;
}

uint32_t CNetworkDetails::ReadStatus() {
    status_ = {};
    ip_ = {};
    const ADAPTER_ID id = model_.GetAdapterId();
    return api_.StatusCheck(id.name, &status_, &ip_);
}

QString CNetworkDetails::ProfileName() const { return profile_ ? fieldString(profile_->name) : QString(); }

QString CNetworkDetails::Ssid() const {
    // The scanned name goes first; the profile's name serves for a network that was not found by
    // the scan.
    if (scan_) return fieldString(scan_->ssid);
    return profile_ ? fieldString(profile_->ssid) : QString();
}

QString CNetworkDetails::NetworkType() const {
    if (linked_) return networkTypeText(strings_, status_.networkType);
    return networkTypeText(strings_, scan_ ? scan_->band[0].networkType : 0);
}

QString CNetworkDetails::Channel() const {
    if (linked_) return QString::number(status_.channel);
    return QString::number(scan_ ? scan_->band[0].channel : 0);
}

QString CNetworkDetails::Bssid() const { return scan_ ? macText(scan_->band[0].bssid) : QString(); }
QString CNetworkDetails::IpAddress() const { return dotted(ip_.address); }
QString CNetworkDetails::SubnetMask() const { return dotted(ip_.mask); }

QString CNetworkDetails::DefaultGateway() const {
    const uint8_t* g = ip_.gateway;
    if (g[0] == 0 && g[1] == 0 && g[2] == 0 && g[3] == 0) return {};
    return dotted(g);
}

QString CNetworkDetails::Rate() const {
    // A linkSpeed of 54000 becomes "54.0" followed by string 189.
    return QString::number(status_.linkSpeed * 0.001, 'f', 1) + strings_.text(189);
}

QString CNetworkDetails::FramesSent() const { return QString::number(status_.framesSent); }
QString CNetworkDetails::FramesReceived() const { return QString::number(status_.framesReceived); }

QString CNetworkDetails::SecurityState() const {
    switch (status_.securityState) {
    case 0: return {};
    case 1: return strings_.text(308);
    case 2: return strings_.text(309);
    case 3: return strings_.text(307);
    case 4: return strings_.text(310);
    default: log_.Warn("Unknown SecurityType:%d", int(status_.securityState)); return {};
    }
}

int CDetailRows::add(uint32_t label, const QString& value) {
    rows_.push_back({strings_.text(label), value});
    return int(rows_.size()) - 1;
}

// A live row that Fill() did not add has position -1 and is skipped, so RefreshStatus() can offer
// every value without knowing the layout.
void CDetailRows::set(Live which, const QString& value) {
    if (live_[which] >= 0) rows_[size_t(live_[which])].value = value;
}

void CDetailRows::Fill(int index, bool linked) {
    // Old positions are dropped together with the rows; a stale one would make set() write into
    // the wrong row or past the end.
    live_.fill(-1);
    rows_.clear();
    linked_ = linked;
    if (!details_.Bind(index, linked)) return;
    if (details_.hasProfile()) add(184, details_.ProfileName());
    add(185, details_.Ssid());
    if (!details_.hasScan()) {
        record_ = {};
        // A null record tells the callback that this network has no signal to show.
        if (callback_) callback_(nullptr);
        return;
    }
    const NETWORK_ENTRY& entry = *details_.scan();
    record_ = {entry.band[0].rssi, entry.band[0].networkType, 0};
    if (linked) {
        live_[kType] = add(273, {});
        live_[kChannel] = add(191, {});
        const ADAPTER_ID id = model_.GetAdapterId();
        ADAPTER_DETAIL adapter{};
        add(299, api_.GetAdapterInfo(id.name, &adapter) == 0 ? macText(adapter.macAddress) : QString());
        live_[kRate] = add(303, {});
        live_[kIp] = add(300, {});
        live_[kMask] = add(301, {});
        live_[kGateway] = add(302, {});
        live_[kSent] = add(304, {});
        live_[kReceived] = add(305, {});
        // The status is read ahead of RefreshStatus() because the security row exists only for
        // states 1 to 4, and that has to be known while the rows are being added.
        if (details_.ReadStatus() == 0 && details_.HasSecurityState()) live_[kSecurity] = add(306, {});
        if (signalLevel_ != 0) live_[kSignal] = add(274, {});
        RefreshStatus();
        return;
    }
    add(273, details_.NetworkType());
    add(191, details_.Channel());
    // The BSSID row is left out for ad hoc entries.
    if (entry.adhoc == 0) add(192, details_.Bssid());
    if (signalLevel_ != 0) add(274, signalText(entry.band[0].rssi));
    if (callback_) callback_(&record_);
}

// Only a successful status read rewrites the status rows. Not being linked ends the call before
// the callback; after any other failure the signal is still read and reported, with 0 standing for
// a failed signal read.
uint32_t CDetailRows::RefreshStatus() {
    const uint32_t code = details_.ReadStatus();
    if (code == 0) {
        set(kIp, details_.IpAddress());
        set(kMask, details_.SubnetMask());
        set(kGateway, details_.DefaultGateway());
        set(kChannel, details_.Channel());
        set(kType, details_.NetworkType());
        set(kRate, details_.Rate());
        set(kSent, details_.FramesSent());
        set(kReceived, details_.FramesReceived());
        set(kSecurity, details_.SecurityState());
        record_.ipState = details_.IpState();
    }
    if (code == vdlan::kErrNotLinked) return code;
    const ADAPTER_ID id = model_.GetAdapterId();
    int32_t rssi = 0;
    if (api_.SignalCheck(id.name, &rssi) != 0) rssi = 0;
    if (signalLevel_ != 0) set(kSignal, signalText(rssi));
    record_.rssi = rssi;
    if (callback_) callback_(&record_);
    return code;
}

}  // namespace vdmain
