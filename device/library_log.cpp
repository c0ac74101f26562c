#include "device/library_log.h"

#include <mutex>

#include "platform/core/immortal.h"

namespace vdlandev {

namespace {
struct State {
    std::once_flag configured;
    CLogFile log;
};
}  // namespace

CLogFile& log() {
    // Never destroyed: lines may still be written from other objects' destructors at exit.
    static platform::Immortal<State> state;
    std::call_once(state.get().configured, [] { state.get().log.Configure("vdlandev", nullptr); });
    return state.get().log;
}

}  // namespace vdlandev
