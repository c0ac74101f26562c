#pragma once
// Inside the layer only: Unix sockets below the machine folder, and the checks and small
// files that pipes, windows, mappings and services share.
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/fd.h"

namespace platform::ipc::detail {

using platform::UniqueFd;

// A name that is one plain file name: not empty, at most 200 bytes, no separator of
// either kind, no NUL or line break, and not "." or "..".
bool isPlainName(std::string_view name);

// $VERADYN_MACHINE/run/<area>, shared by all users (ensureSharedFolder).
[[nodiscard]] HostError sharedRunFolder(std::string_view area, std::filesystem::path& out);
// $VERADYN_MACHINE/run/<area>/<uid>, the calling user's own folder below it (ensureUserFolder).
[[nodiscard]] HostError userRunFolder(std::string_view area, std::filesystem::path& out);

// A listening stream socket at path, non-blocking: a thread that loses a client to another
// accepting thread goes back to its poll instead of blocking in accept. An existing socket file gives
// kErrorAlreadyExists, unless replaceStale is set and nobody listens on it any more: then it is replaced.
[[nodiscard]] HostError listenAt(const std::filesystem::path& path, int backlog, bool replaceStale, UniqueFd& out);
// Connects once to the socket at path: kErrorFileNotFound when nobody listens there,
// kErrorPipeBusy when the listener's backlog is full.
[[nodiscard]] HostError connectTo(const std::filesystem::path& path, bool nonBlocking, UniqueFd& out);

// The uid and pid of the process at the other end of a Unix socket.
bool peerOf(int fd, uid_t& uid, pid_t& pid);

// The start time of a running process (clock ticks since boot), or none when the pid
// names no process, or a zombie unless withZombies. Together with the pid it names one
// process for good.
std::optional<uint64_t> processStartTime(pid_t pid, bool withZombies = false);

// Reads a small file whole; false when it cannot be read.
bool readSmallFile(const std::filesystem::path& path, std::string& out);

}  // namespace platform::ipc::detail
