/*
 * Counts calls and answers with values a test has set, all in one zero-initialised struct whose
 * address vdtest_network_script hands out, so the test and the code that loaded this library read
 * and write the same counters, answers and last arguments.
 */
#include "tests/common/network_stub.h"

#include "netmgmt/vdlannet.h"

#define STUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
NetworkStubScript script{};
}

STUB_EXPORT NetworkStubScript* vdtest_network_script() { return &script; }

#ifndef VDTEST_BARE
STUB_EXPORT uint32_t ChangeCcxOption(const CCX_OPTION* option) {
    ++script.ccxCalls;
    // A null option is still counted, but lastCcx keeps the copy of the call before.
    if (option) script.lastCcx = *option;
    return script.ccxAnswer;
}
STUB_EXPORT uint32_t ChangeSso(uint32_t on) {
    ++script.ssoCalls;
    script.lastSso = on;
    return script.ssoAnswer;
}
STUB_EXPORT uint32_t ChangeUtySetting(uint32_t value) {
    ++script.utyCalls;
    script.lastUty = value;
    return script.utyAnswer;
}
STUB_EXPORT uint32_t IsInvalidProfile2(uint32_t flags, uint32_t, uint32_t) {
    ++script.invalidCalls;
    // The answer is 1 or 0, not the matching bits. With the initial mask of 0 no flags match, so
    // no profile is invalid until a test sets the mask.
    return (flags & script.invalidMask) != 0 ? 1 : 0;
}
STUB_EXPORT uint32_t AddProfile(uint32_t, const BASICPROFILE_INFO*, const EAP_INFO*) {
    ++script.addCalls;
    return script.addAnswer;
}
STUB_EXPORT uint32_t RemoveProfile(const BASICPROFILE_INFO*, const EAP_INFO*) {
    ++script.removeCalls;
    return script.removeAnswer;
}
STUB_EXPORT uint32_t ActiveProfile(const BASICPROFILE_INFO*, const EAP_INFO*) {
    ++script.activeCalls;
    return script.activeAnswer;
}
STUB_EXPORT uint32_t ReActiveProfile(const BASICPROFILE_INFO*, const EAP_INFO*) {
    ++script.reactiveCalls;
    return script.reactiveAnswer;
}
STUB_EXPORT uint32_t WriteProfile() {
    ++script.writeCalls;
    return script.writeAnswer;
}
#endif
