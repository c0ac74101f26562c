#pragma once
// The rows of the connection status dialog: each row knows its label, when its value can be shown
// and how it reads. The set of rows is fixed when the dialog opens; refreshes change values only.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "app/kit/program_ui.h"
#include "app/main/list_api.h"
#include "app/main/network_details.h"
#include "app/main/network_model.h"

class CLogFile;

namespace vdmain {

class CBusyLock;
class CErrorPresenter;
using vdkit::IStrings;

// What the rows read from.
struct StatusSources {
    const CONNECTION_DETAILS& details;
    const EAP_INFO& eap;
    const std::optional<BASICPROFILE_INFO>& profile;
    uint32_t vendor;
};

struct StatusRowDef {
    uint32_t label;
    std::function<bool(const StatusSources&)> valid;
    std::function<QString(const StatusSources&, const IStrings&, CLogFile&)> format;
};
// The rows in display order.
const std::vector<StatusRowDef>& statusRowDefs();

class CConnectStatus {
public:
    enum class Outcome { Shown, NotConnected, Failed };
    static constexpr uint32_t kErrorText = 890;

    CConnectStatus(CNetworkModel& model, IListApi& api, const IStrings& strings, CLogFile& log,
                   CErrorPresenter& presenter, CBusyLock& busy)
        : model_(model), api_(api), strings_(strings), log_(log), presenter_(presenter), busy_(busy) {}

    // Builds the rows inside a busy section; Failed (the error shown) when the details or the EAP
    // settings cannot be read.
    Outcome Open();
    // Reads again and updates the present rows. A failed read leaves the last values.
    Outcome Refresh();

    uint32_t GetDetails();
    uint32_t GetEapInfo(const std::optional<BASICPROFILE_INFO>& profile);

    // The present rows, label and value, in order.
    const std::vector<DetailRow>& rows() const { return rows_; }
    bool notConnected() const { return notConnected_; }
    bool HasAdapter() const { return model_.GetAdapterId().name[0] != '\0'; }

private:
    StatusSources sources() const { return {shown_, eap_, profile_, vendor_}; }
    void copyLinked();
    Outcome build();

    CNetworkModel& model_;
    IListApi& api_;
    const IStrings& strings_;
    CLogFile& log_;
    CErrorPresenter& presenter_;
    CBusyLock& busy_;
    CONNECTION_DETAILS details_{};  // the last read
    CONNECTION_DETAILS shown_{};    // the last successful read
    EAP_INFO eap_{};
    std::optional<BASICPROFILE_INFO> profile_;
    int64_t eapId_ = -1;
    uint32_t vendor_ = 0;
    std::vector<int> defs_;  // the definition of each present row
    std::vector<DetailRow> rows_;
    bool notConnected_ = false;
};

}  // namespace vdmain
