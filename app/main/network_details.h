#pragma once
// One network of the model as detail texts (CNetworkDetails), and the rows of the two-column
// details list with their live values (CDetailRows), read from the adapter on request.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "app/kit/program_ui.h"
#include "app/main/list_api.h"
#include "app/main/list_logic.h"
#include "app/main/network_model.h"

class CLogFile;

namespace vdmain {

using vdkit::IStrings;

class CNetworkDetails {
public:
    CNetworkDetails(CNetworkModel& model, IListApi& api, const IStrings& strings, CLogFile& log)
        : model_(model), api_(api), strings_(strings), log_(log) {}

    // Copies the item's records; false (and unbound) for an invalid index.
    bool Bind(int index, bool linked);
    bool bound() const { return scan_ || profile_; }
    bool hasScan() const { return scan_.has_value(); }
    bool hasProfile() const { return profile_.has_value(); }
    const std::optional<NETWORK_ENTRY>& scan() const { return scan_; }
    // StatusCheck of the selected adapter into the records, zeroed first.
    uint32_t ReadStatus();
    uint32_t IpState() const { return status_.addressState; }
    bool HasSecurityState() const { return status_.securityState >= 1 && status_.securityState <= 4; }
    const STATUS_RECORD& status() const { return status_; }

    QString ProfileName() const;
    QString Ssid() const;
    QString NetworkType() const;
    QString Channel() const;
    QString Bssid() const;
    QString IpAddress() const;
    QString SubnetMask() const;
    QString DefaultGateway() const;
    QString Rate() const;
    QString FramesSent() const;
    QString FramesReceived() const;
    QString SecurityState() const;

private:
    CNetworkModel& model_;
    IListApi& api_;
    const IStrings& strings_;
    CLogFile& log_;
    std::optional<NETWORK_ENTRY> scan_;
    std::optional<BASICPROFILE_INFO> profile_;
    IP_INFO ip_{};
    STATUS_RECORD status_{};
    bool linked_ = false;
};

// The text of a network type: 1 b, 2 g, 3 a (strings 187, 188, 186); "???" for any other.
QString networkTypeText(const IStrings& strings, uint32_t type);
// "%ddBm (%d)" of a signal and its bars.
QString signalText(int32_t rssi);

struct DetailRow {
    QString label;
    QString value;
    friend bool operator==(const DetailRow&, const DetailRow&) = default;
};

class CDetailRows {
public:
    enum Live { kIp, kMask, kGateway, kRate, kSent, kReceived, kSecurity, kSignal, kChannel, kType, kLiveCount };
    using Callback = std::function<void(const SIGNAL_RECORD*)>;

    CDetailRows(CNetworkModel& model, IListApi& api, const IStrings& strings, CLogFile& log)
        : model_(model), api_(api), strings_(strings), log_(log), details_(model, api, strings, log) {
        live_.fill(-1);
    }

    void SetCallback(Callback callback) { callback_ = std::move(callback); }
    void SetSignalLevel(int32_t level) { signalLevel_ = level; }

    void Fill(int index, bool linked);
    uint32_t RefreshStatus();

    const std::vector<DetailRow>& rows() const { return rows_; }
    int liveRow(Live which) const { return live_[which]; }
    const SIGNAL_RECORD& record() const { return record_; }
    const CNetworkDetails& details() const { return details_; }

private:
    int add(uint32_t label, const QString& value);
    void set(Live which, const QString& value);

    CNetworkModel& model_;
    IListApi& api_;
    const IStrings& strings_;
    CLogFile& log_;
    CNetworkDetails details_;
    std::vector<DetailRow> rows_;
    std::array<int, kLiveCount> live_;
    Callback callback_;
    SIGNAL_RECORD record_;
    int32_t signalLevel_ = 0;
    bool linked_ = false;
};

}  // namespace vdmain
