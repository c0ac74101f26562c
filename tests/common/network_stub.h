#pragma once
// The test stand-in of the network management library: each entry point counts its
// calls and answers what the test scripted. The "bare" build exports none of them.
#include <cstdint>

#include "common/profile_records.h"
#include "common/settings.h"

struct NetworkStubScript {
    uint32_t ccxAnswer, ccxCalls;
    CCX_OPTION lastCcx;
    uint32_t ssoAnswer, ssoCalls, lastSso;
    uint32_t utyAnswer, utyCalls, lastUty;
    uint32_t invalidMask, invalidCalls;  // IsInvalidProfile2: nonzero when flags & invalidMask
    uint32_t addAnswer, addCalls;
    uint32_t removeAnswer, removeCalls;
    uint32_t activeAnswer, activeCalls;
    uint32_t reactiveAnswer, reactiveCalls;
    uint32_t writeAnswer, writeCalls;
};

inline constexpr const char* kNetworkStubScript = "vdtest_network_script";
using NetworkStubScriptProc = NetworkStubScript* (*)();
