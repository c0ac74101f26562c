#pragma once
// The network configuration: the protocols' binding paths to the machine's present adapters
// (platform/device), changed under a machine-wide write lock. Turning a path off and on again
// makes the protocol take the adapter's changed settings (a rebind).
//
//   <machine>/run/netcfg/lock         flock: held exclusively by the writer
//   <machine>/run/netcfg/changes.log  one line per applied change: "<token> disable|enable"
//
// What must stay true:
// - Changes are made and applied only while the write lock is held.
// - A path token is the component, ">" and the adapter's PnP instance id.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/core/fd.h"

namespace platform::netcfg {

inline constexpr std::string_view kTcpip = "ms_tcpip";

class VDPLATFORM_API WriteLock {
public:
    // Waits up to timeoutMs (platform::clock()) for the lock; kErrorTimeout when another holder
    // keeps it. client names the holder (kept beside the lock for whoever wonders who holds it).
    [[nodiscard]] static HostError acquire(uint32_t timeoutMs, std::string_view client, WriteLock& out);
    bool held() const { return static_cast<bool>(fd_); }

    // Marks a binding path of the machine to be turned off or on at the next apply.
    // kErrorFileNotFound for a token that names no path; kErrorInvalidHandle without the lock.
    [[nodiscard]] HostError setEnabled(std::string_view token, bool enabled);
    // Makes the marked changes take effect, in the order they were made.
    [[nodiscard]] HostError apply();

private:
    UniqueFd fd_;
    std::vector<std::string> pending_;
};

// The binding paths of a component (kTcpip) to the machine's present adapters.
[[nodiscard]] VDPLATFORM_API HostError bindingPaths(std::string_view component, std::vector<std::string>& tokens);

// The changes applied so far, oldest first.
VDPLATFORM_API std::vector<std::string> appliedChanges();

}  // namespace platform::netcfg
