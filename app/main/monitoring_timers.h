#pragma once
// The monitoring timers of a main window: timer 1 checks the link, timer 2 refreshes everything.
// Both run only while an adapter is selected; an interval of 0 leaves that timer off.
#include <cstdint>
#include <functional>

namespace vdkit {
class TimerBridge;
}

namespace vdmain {

class MonitoringTimers {
public:
    static constexpr uint32_t kLinkCheck = 1;
    static constexpr uint32_t kFullRefresh = 2;

    virtual ~MonitoringTimers() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

// The timers on the kit's bridge.
class CBridgeTimers final : public MonitoringTimers {
public:
    struct Intervals {
        int32_t linkCheckMs;
        int32_t fullRefreshMs;
    };
    CBridgeTimers(vdkit::TimerBridge& bridge, Intervals intervals, std::function<bool()> adapterSelected);
    void start() override;
    void stop() override;

private:
    vdkit::TimerBridge& bridge_;
    Intervals intervals_;
    std::function<bool()> adapterSelected_;
};

}  // namespace vdmain
