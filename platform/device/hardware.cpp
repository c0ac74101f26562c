#include "platform/device/hardware.h"

#include <atomic>
#include <mutex>

#include "platform/core/immortal.h"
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
    // Never unloaded, not even at exit: the object it bound, and what that object keeps,
    // live in it, and other objects' destructors may still reach them.
    static Immortal<Module> library;
    if (!library.get()) Module::load(kHardwareLibrary, library.get());
    return bound.load();
}

}  // namespace platform::device
