#include "platform/device/hardware.h"

#include <atomic>
#include <mutex>

#include "platform/module/module.h"

namespace platform::device {

namespace {

std::atomic<Hardware*> bound{nullptr};

}  // namespace

void bindHardware(Hardware* hardware) { bound.store(hardware); }

Hardware* hardware() {
    if (Hardware* h = bound.load()) return h;
    static std::mutex loading;
    const std::lock_guard guard(loading);
    if (Hardware* h = bound.load()) return h;
    // Kept for the life of the process: the object it bound lives in it.
    static Module library;
    if (!library) static_cast<void>(Module::load(kHardwareLibrary, library));  // not loaded: nothing bound
    return bound.load();
}

}  // namespace platform::device
