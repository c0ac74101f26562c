#pragma once
// The state of the maker's two Intel libraries on the machine: the profile store (profiles,
// the exclude list, EAP-FAST PACs) and what the adapter library keeps per adapter (its
// settings, registration, readiness, band, and what it last applied). Profiles hold keys, so
// the whole store lives in etc/intel/store.json, in a folder that only the machine's owner
// may open; every process of the machine sees the one file.
//
// A Store object holds the store's lock (shared to read, exclusive to change) for its
// lifetime; changes are written back by save().
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "chips/intel/intel_libraries.h"
#include "platform/core/error.h"
#include "platform/core/fd.h"

namespace intelsim {

std::filesystem::path storeFolder();

struct StoredPac {
    std::vector<uint8_t> aid;
    std::string text1, text2;
};

// What the adapter library keeps for one adapter.
struct AdapterRecord {
    uint32_t setting411 = 0;
    bool registered = false;
    bool ready = false;
    uint32_t band = intel::kBandAll;
    // The profile last applied, without its secrets.
    std::string profile;
    uint32_t authentication = 0, encryption = 0, ieee8021x = 0;
};

class Store {
public:
    explicit Store(bool write);
    platform::HostError status() const { return status_; }  // 0, or why the store could not be opened

    std::vector<std::pair<std::string, intel::INTEL_WLAN_PROFILE>> profiles;  // in saving order
    std::vector<std::string> exclude;
    std::vector<StoredPac> pacs;
    AdapterRecord adapter(const std::string& guid) const;
    void setAdapter(const std::string& guid, const AdapterRecord& record);

    platform::HostError save();

private:
    platform::UniqueFd lock_;
    bool write_ = false;
    nlohmann::json adapters_ = nlohmann::json::object();
    platform::HostError status_;
};

}  // namespace intelsim
