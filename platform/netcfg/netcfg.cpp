/*
 * Serializes changes to protocol bindings across processes with a file lock and records them in a
 * log. A caller acquires a WriteLock, marks changes with setEnabled, which checks each token
 * against bindingPaths, and writes them out with apply. Marked changes live only in the WriteLock
 * until then; appliedChanges reads the log back without taking the lock.
 */
#include "platform/netcfg/netcfg.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/core/error.h"
#include "platform/core/file.h"
#include "platform/core/machine.h"
#include "platform/device/device.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace platform::netcfg {

namespace {

std::filesystem::path folder() { return machineFolder() / "run" / "netcfg"; }

}  // namespace

HostError WriteLock::acquire(uint32_t timeoutMs, std::string_view client, WriteLock& out) {
    // Drops a lock that out still holds; flock treats a second open of the file as a rival, so the
    // caller would otherwise wait for itself.
    out = WriteLock{};
    if (const HostError error = ensureFolder(folder(), 0755)) return error;
    UniqueFd fd(::open((folder() / "lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644));
    if (!fd) return fromErrno(errno);
    // waited counts the sleeps, so timeoutMs 0 tries once and 2 tries three times before
    // kErrorTimeout.
    for (uint32_t waited = 0; ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0; ++waited) {
        if (errno != EWOULDBLOCK) return fromErrno(errno);
        if (waited >= timeoutMs) return kErrorTimeout;
        clock().sleep(1);
    }
    std::ofstream(folder() / "holder", std::ios::trunc) << client << '\n';
    out.fd_ = std::move(fd);
    return kErrorSuccess;
}

HostError WriteLock::setEnabled(std::string_view token, bool enabled) {
    if (!held()) return kErrorInvalidHandle;
    const auto sep = token.find('>');
    if (sep == std::string_view::npos) return kErrorFileNotFound;
    std::vector<std::string> tokens;
    if (const HostError error = bindingPaths(token.substr(0, sep), tokens)) return error;
    if (std::none_of(tokens.begin(), tokens.end(), [&](const std::string& t) { return equalNoCase(t, token); }))
        return kErrorFileNotFound;
    // Keeps the caller's spelling, though the match ignores case. Turning "ms_tcpip>X" off and on
    // queues "ms_tcpip>X disable", then "ms_tcpip>X enable".
    pending_.push_back(std::string(token) + (enabled ? " enable" : " disable"));
    return kErrorSuccess;
}

HostError WriteLock::apply() {
    if (!held()) return kErrorInvalidHandle;
    std::ofstream log(folder() / "changes.log", std::ios::app);
    for (const auto& change : pending_) log << change << '\n';
    // Clearing keeps a second apply under the same lock from logging these changes again.
    pending_.clear();
    return log ? kErrorSuccess : kErrorWriteFault;
}

HostError bindingPaths(std::string_view component, std::vector<std::string>& tokens) {
    tokens.clear();
    if (!equalNoCase(component, kTcpip)) return kErrorFileNotFound;
    std::vector<device::Device> present;
    if (const HostError error = device::enumerate(device::Scope::Present, present)) return error;
    for (const auto& d : present) tokens.push_back(std::string(kTcpip) + ">" + d.instanceId);
    return kErrorSuccess;
}

std::vector<std::string> appliedChanges() {
    std::vector<std::string> lines;
    std::string text;
    if (!readPlainFile(folder() / "changes.log", text, size_t(16) << 20, false)) return lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace platform::netcfg
