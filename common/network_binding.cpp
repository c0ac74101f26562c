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

}  // namespace vdlan
