#include "common/network_binding.h"

#include <atomic>

#include "platform/core/error.h"

namespace vdlan {

namespace {

// Until the library's start-up connects the real binding, no entry point exists.
class NoBinding final : public NetworkBinding {
public:
    void* find(const char*) override {
        platform::setLastError(platform::kErrorProcNotFound);
        return nullptr;
    }
};

NoBinding g_none;
std::atomic<NetworkBinding*> g_binding{nullptr};

}  // namespace

NetworkBinding::~NetworkBinding() = default;

NetworkBinding& networkBinding() {
    NetworkBinding* binding = g_binding.load();
    return binding ? *binding : g_none;
}

void setNetworkBinding(NetworkBinding* binding) { g_binding.store(binding); }

template <class Proc>
Proc networkEntry(const char* name, uint32_t& code) {
    platform::setLastError(platform::kErrorSuccess);
    void* address = networkBinding().find(name);
    code = address ? platform::kErrorSuccess : platform::lastError();
    if (!address && code == platform::kErrorSuccess) code = platform::kErrorProcNotFound;
    return reinterpret_cast<Proc>(address);
}

template AddProfileProc networkEntry<AddProfileProc>(const char*, uint32_t&);
template ProfilePairProc networkEntry<ProfilePairProc>(const char*, uint32_t&);
template WriteProfileProc networkEntry<WriteProfileProc>(const char*, uint32_t&);

}  // namespace vdlan
