/*
 * Arms and kills two timers on a borrowed bridge; the adapterSelected callback is asked at start()
 * alone, so a selection that ends later needs a stop().
 */
#include "app/main/monitoring_timers.h"

#include <utility>

#include "app/kit/timer_bridge.h"

namespace vdmain {

CBridgeTimers::CBridgeTimers(vdkit::TimerBridge& bridge, Intervals intervals, std::function<bool()> adapterSelected)
    : bridge_(bridge), intervals_(intervals), adapterSelected_(std::move(adapterSelected)) {}

void CBridgeTimers::start() {
    // An empty std::function would throw here, so the constructor needs a real callback.
    if (!adapterSelected_()) return;
    // The bridge arms nothing for an interval of 0 or less.
    bridge_.setTimer(kLinkCheck, intervals_.linkCheckMs);
    bridge_.setTimer(kFullRefresh, intervals_.fullRefreshMs);
}

void CBridgeTimers::stop() {
    bridge_.killTimer(kLinkCheck);
    bridge_.killTimer(kFullRefresh);
}

}  // namespace vdmain
