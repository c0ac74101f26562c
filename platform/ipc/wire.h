#pragma once
// Inside the layer only: what travels on a window's socket.
#include <cstddef>
#include <cstdint>

namespace platform::ipc::wire {

// One request per connection: the header, then dataSize bytes; a send is answered with a
// WireReply on the same connection, a post is not answered.
constexpr uint32_t kWireMagic = 0x4D574456;  // "VDWM"
enum : uint32_t { kKindSend = 1, kKindPost = 2 };

struct WireRequest {
    uint32_t magic;
    uint32_t kind;
    uint32_t window;
    uint32_t message;
    uint64_t wparam;
    int64_t lparam;
    uint64_t dataTag;
    uint32_t dataSize;
    uint32_t reserved;
};
static_assert(sizeof(WireRequest) == 48);
static_assert(offsetof(WireRequest, wparam) == 16);
static_assert(offsetof(WireRequest, dataSize) == 40);

struct WireReply {
    uint32_t status;  // 0 when the window procedure ran
    uint32_t reserved;
    int64_t result;
};
static_assert(sizeof(WireReply) == 16);
static_assert(offsetof(WireReply, result) == 8);

}  // namespace platform::ipc::wire
