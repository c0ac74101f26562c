#pragma once
// The maker's client library and logon extension as the back-end reaches them: the API
// object, the string functions and the logon credentials. Both come from the machine's system
// folder; tests put libraries of their own in their place.
#include <cstdint>
#include <memory>
#include <span>

#include "chips/atheros/wcapi.h"
#include "common/log_file.h"

namespace vdchip02 {

struct TextFunctions {
    wcapi::WuStrBaseInitFn init;
    wcapi::WuStrBaseAssignFn assign;
    wcapi::WuStrBaseTextFn text;
    wcapi::WuStrBaseFreeFn free;
};

struct ApiRelease {
    void operator()(wcapi::IWcApi* api) const { api->Release(); }
};
using ApiPtr = std::unique_ptr<wcapi::IWcApi, ApiRelease>;

class ClientLibrary {
public:
    virtual ~ClientLibrary() = default;
    // WcLoadAPI(nullptr); null when the library or its entry is missing.
    virtual ApiPtr LoadApi() = 0;
    // Null when the library lacks one of them.
    virtual const TextFunctions* Text() = 0;
    // Fills the logon credential record when the extension answers; failures are logged and
    // leave it as it was.
    virtual void ReadLogon(std::span<uint8_t, wcapi::kLogonRecordSize> record, CLogFile& log) = 0;
};

// The libraries of the machine's system folder.
ClientLibrary& systemLibrary();

}  // namespace vdchip02
