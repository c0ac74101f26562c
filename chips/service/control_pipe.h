#pragma once
// The wire of the maker's service: requests on its control pipe, messages on its agent pipe,
// and the records they carry. Shared by the service back-end (the client) and the service.
// Every number is a little-endian u32.
#include <cstddef>
#include <cstdint>

#include "common/profile_records.h"
#include "netmgmt/agent_pipe.h"
#include "netmgmt/ven_contract.h"

namespace vdlan::ctl {

inline constexpr const char* kServiceName = "XVERADYN";
inline constexpr const char* kControlPipe = "\\\\.\\pipe\\VeradynCtl";

inline constexpr uint32_t kVersion = 1;

enum Command : uint32_t {
    kSession = 1,
    kRelease = 2,
    kWriteProfiles = 4,
    kAddProfile = 5,
    kRemoveProfile = 6,
    kActivate = 7,
    kReactivate = 8,
    kConfigWzcControl = 10,  // change type 3
    kStatus = 13,
    kConfigType4 = 14,        // change type 4
    kConfigControlMode = 16,  // change type 5
    kAdapterParam = 17,
    kAdapterEnable = 18,
};

struct CTLPIPE_REQUEST {
    uint32_t version;
    uint32_t command;
    uint32_t session;     // 0 for kSession
    uint32_t bodyLength;  // 0: no body follows
};
static_assert(sizeof(CTLPIPE_REQUEST) == 16);

// Offsets 0, 4 and 16 are the service's own; the client reads result and value only.
struct CTLPIPE_REPLY {
    uint32_t reserved0;
    uint32_t reserved1;
    uint32_t result;
    uint32_t value;  // kSession: the session; kStatus: the security state
    uint32_t reserved2;
};
static_assert(sizeof(CTLPIPE_REPLY) == 20);
static_assert(offsetof(CTLPIPE_REPLY, result) == 8);
static_assert(offsetof(CTLPIPE_REPLY, value) == 12);

// The body of kSession: 91 bytes, no padding.
struct __attribute__((packed)) SESSION_BODY {
    uint32_t one;
    uint32_t administrator;  // what the client believes; the service decides from the peer's uid
    char16_t adapter[40];
    uint8_t trailing[3];
};
static_assert(sizeof(SESSION_BODY) == 91);
static_assert(offsetof(SESSION_BODY, adapter) == 8);

// Profile bodies (kWriteProfiles to kReactivate): count, value, count basic records, then count
// security records. Only 1080 x count + 4 bytes travel: the last four bytes of the last
// security record are cut off (they are the EAP block's trailing word, which nobody reads).
inline constexpr uint32_t kProfileBodyHead = 8;
constexpr uint32_t profileBodyLength(uint32_t count) { return count == 0 ? 0 : kRecordPairSize * count + 4; }

// Data bodies (kConfig* and kAdapter*): two zero words, the data, three zero bytes.
inline constexpr uint32_t kDataBodyHead = 8;
inline constexpr uint32_t kDataBodyTail = 3;
constexpr uint32_t dataBodyLength(uint32_t length) { return length + kDataBodyHead + kDataBodyTail; }

// kAdapterParam carries an SVC_ADAPTER_PARAM, kAdapterEnable an SVC_ADAPTER_ENABLE (ven_contract.h).

// The agent pipe: netmgmt/agent_pipe.h.

}  // namespace vdlan::ctl
