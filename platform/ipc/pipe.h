#pragma once
// Named pipes: a stream between two processes, found by a name such as "\\.\pipe\VeradynCtl".
// The server end is a Unix socket at $VERADYN_MACHINE/run/pipe/<name>.
//
// What must stay true:
// - read and write move every byte asked for or fail: short transfers are looped over, and a
//   peer that closes before the last byte is an error (kErrorBrokenPipe, kErrorNoData).
// - close() may be called from any thread: it ends a read, write or accept blocked on the
//   same object at once (kErrorOperationAborted). The descriptor itself is released only by
//   the destructor, so a thread still inside a call never meets a reused descriptor.
// - Each end knows the uid and pid of its peer from the kernel; nothing the peer sends
//   can change them.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/export.h"
#include "platform/core/fd.h"
#include "platform/sync/sync.h"  // kInfinite

namespace platform::ipc {

inline constexpr uid_t kAnyUid = uid_t(-1);

struct PeerIdentity {
    uid_t uid = kAnyUid;
    pid_t pid = 0;
};

// The socket of a pipe name: "\\.\pipe\<name>" or a bare "<name>", where <name> is one plain
// file name (no separator, not ".."). Anything else: kErrorInvalidName.
[[nodiscard]] VDPLATFORM_API HostError pipePath(std::string_view name, std::filesystem::path& out);

// One connected end of a pipe. Move-only; a default-constructed Pipe is not connected.
class VDPLATFORM_API Pipe {
public:
    Pipe();
    ~Pipe();
    Pipe(Pipe&& other) noexcept;
    Pipe& operator=(Pipe&& other) noexcept;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    // Connects to the pipe's server. With timeoutMs 0 it tries once; otherwise it waits up to
    // timeoutMs (on platform::clock()) for a server that listens and has room, as a pipe wait
    // does. No server at all: kErrorFileNotFound; a server that stayed busy: kErrorPipeBusy
    // without a wait, kErrorSemTimeout after one. With serverUid given, a server running as
    // another user is refused with kErrorAccessDenied before a byte is sent.
    [[nodiscard]] static HostError connect(std::string_view name, uint32_t timeoutMs, Pipe& out,
                                           uid_t serverUid = kAnyUid);

    bool valid() const { return fd_.valid(); }
    PeerIdentity peer() const { return peer_; }

    [[nodiscard]] HostError write(std::span<const uint8_t> bytes);
    // With a time-out, every byte must arrive within timeoutMs of real time (a peer that sends
    // too slowly or not at all: kErrorSemTimeout); the bytes that came are then lost.
    [[nodiscard]] HostError read(std::span<uint8_t> bytes, uint32_t timeoutMs = kInfinite);
    void close();

private:
    friend class PipeServer;
    Pipe(UniqueFd fd, PeerIdentity peer) : fd_(std::move(fd)), peer_(peer) {}
    UniqueFd fd_;
    std::atomic<bool> closed_{false};
    PeerIdentity peer_;
};

// The server end of a pipe name: accepts one client connection after the other.
// Any user may connect; the server decides whom it serves from Pipe::peer().
class VDPLATFORM_API PipeServer {
public:
    PipeServer();
    ~PipeServer();  // removes the name, unless another server took it over meanwhile
    PipeServer(PipeServer&& other) noexcept;
    PipeServer& operator=(PipeServer&& other) noexcept;
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    // A name whose server still runs: kErrorAlreadyExists.
    [[nodiscard]] static HostError create(std::string_view name, PipeServer& out);

    bool valid() const { return listen_.valid(); }
    // Waits for the next client; kErrorTimeout when none came within timeoutMs.
    [[nodiscard]] HostError accept(Pipe& out, uint32_t timeoutMs = kInfinite);
    void close();

private:
    void release();
    UniqueFd listen_;
    UniqueFd wake_;  // eventfd that close() signals
    std::filesystem::path path_;
    ino_t inode_ = 0;
};

}  // namespace platform::ipc
