#pragma once
// The wire of the maker's service's agent pipe, on which the service tells the tray agent that
// the WZC preferred list changed or that a logon asks for a renewal. One message per connection,
// little-endian: this header, then bodySize bytes. Shared by the service and the agent.
#include <cstddef>
#include <cstdint>

namespace vdlan::ctl {

inline constexpr const char* kAgentPipe = "\\\\.\\pipe\\RunVeradyn";

enum AgentCommand : uint32_t {
    kListChanged = 200,  // body: u32 n, n basic records, n security records
    kRenew = 201,        // after a logon; no body
};

struct PIPE_MESSAGE {
    uint32_t version;  // 1
    uint32_t command;
    uint32_t bodySize;
    uint32_t reserved;
};
static_assert(sizeof(PIPE_MESSAGE) == 16);
static_assert(offsetof(PIPE_MESSAGE, bodySize) == 8);

}  // namespace vdlan::ctl
