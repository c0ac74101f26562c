#pragma once
// What the library does about WZC: whether it controls the adapter, its service, the level of
// its interface library, the check before a function is offered, and the logon chain for
// single sign-on.
#include <cstdint>

#include "platform/registry/registry.h"

namespace vdlan {

// The adapter's WZC interface key, created when missing.
class CWzcSetting {
public:
    CWzcSetting(const char* adapter, bool write);
    ~CWzcSetting();
    CWzcSetting(const CWzcSetting&) = delete;
    CWzcSetting& operator=(const CWzcSetting&) = delete;

    // 0, or kErrWzcLayout for an interface layout this system does not support.
    [[nodiscard]] uint32_t Error() const { return error_; }
    bool opened() const { return key_.valid(); }
    // Reads bit 15 of ControlFlags into *flag (unreadable: set), or writes it from *flag.
    [[nodiscard]] uint32_t IsWzcControlled(bool write, uint32_t* flag) const;
    // Deletes every value but ControlFlags of the adapter's key and of the Interfaces key.
    [[nodiscard]] uint32_t ClearWzcInterfaceValues();

private:
    uint32_t error_ = 0;
    platform::registry::Key key_;
};

// 0 running; kErrWzcNotRunning; kErrServiceManager when the service cannot be asked.
[[nodiscard]] uint32_t IsWzcServiceRunning();
// Stops (when running and asked), clears the interface values, starts. 0; kErrServiceStart
// when the service is not reachable with all access or does not start.
[[nodiscard]] uint32_t StartWzcService(const char* adapter, bool start, bool stop, bool clear, uint32_t* running);

// Puts the maker's logon extension in front of the logon chain, or takes it out. true done.
[[nodiscard]] bool RegisterGina(bool on, uint32_t controlMode);

}  // namespace vdlan
