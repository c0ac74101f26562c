#pragma once
// The WZC service's preferred lists, as its library and the machine's other programs (the
// maker's service, vdsim) read and replace them: etc/wzc/preferred.json in a folder that only
// the machine's owner may open, {"<GUID>": ["<hex of a ConfigHead>", ...]}. A store object
// holds the store's lock (shared to read, exclusive to change) for its lifetime.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/error.h"
#include "platform/core/fd.h"
#include "platform/wzc/wzcsapi.h"

namespace wzc {

std::filesystem::path storeFolder();

class PreferredStore {
public:
    explicit PreferredStore(bool write);
    // 0, or why the store could not be opened (kErrorInvalidData for a damaged one).
    platform::HostError status() const { return status_; }
    // The adapter's list by its GUID as the machine spells it; empty when it has none.
    std::vector<ConfigHead> list(const std::string& guid) const;
    // Replaces the adapter's list; needs a store opened to write.
    platform::HostError replace(const std::string& guid, const std::vector<ConfigHead>& list);

private:
    platform::UniqueFd lock_;
    bool write_ = false;
    nlohmann::json lists_ = nlohmann::json::object();
    platform::HostError status_;
};

}  // namespace wzc
