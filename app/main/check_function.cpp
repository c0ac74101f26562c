// The check-function dialogue: asks the network library whether the adapter's functions work in
// a control mode and offers the remedy for the three failures the program can repair. Each
// remedy is offered at most once per call, so statuses that take turns cannot keep it going.
#include <set>

#include "app/main/network_model.h"
#include "common/log_file.h"
#include "common/status_codes.h"
#include "platform/time/clock.h"

namespace vdmain {

namespace {

enum : uint32_t {
    kMsgRemedyFailed = 2632,
    kAskWzcControl = 1998,
    kAskWzcStart = 1999,
    kAskSwitchMode = 2592,
};
constexpr uint32_t kWzcStartWaitMs = 1000;

// The wait cursor for the call, taken back while a box is open.
class WaitCursor {
public:
    explicit WaitCursor(IModelHost& host) : host_(host) { host_.SetWaitCursor(true); }
    ~WaitCursor() { host_.SetWaitCursor(false); }
    int ask(CErrorPresenter& presenter, const QString& question) {
        host_.SetWaitCursor(false);
        const int answer = presenter.ShowText(question, mb::kYesNo | mb::kIconQuestion);
        host_.SetWaitCursor(true);
        return answer;
    }
    void tell(CErrorPresenter& presenter, const QString& text) {
        host_.SetWaitCursor(false);
        presenter.ShowText(text, mb::kOk);
        host_.SetWaitCursor(true);
    }

private:
    IModelHost& host_;
};

}  // namespace

uint32_t CNetworkModel::CheckFunctionDialog(int32_t mode) {
    WaitCursor cursor(host_);
    const IStrings& strings = presenter_.strings();
    const uint32_t checked = mode == kCurrentMode ? currentMode_ : uint32_t(mode);
    const ADAPTER_ID id = GetAdapterId();
    std::set<uint32_t> offered;
    uint32_t status = net([&] { return api_.CheckFunction(checked); });
    while (status != 0) {
        if (offered.count(status) != 0) {  // its remedy did not help
            cursor.tell(presenter_, presenter_.FormatErrorMessage(0, kMsgRemedyFailed, false));
            return status;
        }
        offered.insert(status);
        switch (status) {
        case vdlan::kErrWzcNotControlling: {
            const QString question = formatText(strings.text(kAskWzcControl), strings.text(10403));
            if (cursor.ask(presenter_, question) != mb::kIdYes) return status;
            net([&] { return api_.SetWzcMode(id.name, 1); });
            break;
        }
        case vdlan::kErrWzcNotRunning: {
            const QString why = strings.text(10402);
            if (api_.IsAdministrator() == 0) {
                cursor.tell(presenter_, why);
                return status;
            }
            if (cursor.ask(presenter_, formatText(strings.text(kAskWzcStart), why)) != mb::kIdYes) return status;
            net([&] { return api_.StartWzc(id.name); });
            platform::clock().sleep(kWzcStartWaitMs);
            break;
        }
        case vdlan::kErrSwitchedOff: {
            const QString why = strings.text(10009);
            if (IsRestricted(kRestrictEditing) || api_.IsAdministrator() == 0) {
                cursor.tell(presenter_, why);
                return status;
            }
            const QString question = why + QLatin1String("\n\n") + strings.text(kAskSwitchMode);
            if (cursor.ask(presenter_, question) != mb::kIdYes) return status;
            if (api_.SetSwitchMode(currentMode_ != 0 ? 2 : 0) == 0) {
                host_.SetWaitCursor(false);
                presenter_.ShowErrorMessage(0, kMsgRemedyFailed, mb::kOk, true);
                host_.SetWaitCursor(true);
                return status;
            }
            break;
        }
        default: return status;  // no remedy for any other status
        }
        status = net([&] { return api_.CheckFunction(checked); });
    }
    return 0;
}

}  // namespace vdmain
