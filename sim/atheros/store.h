#pragma once
// The state of the maker's Atheros client library on the machine: its profile store (each
// profile's data with its texts, in the store's order), the profile each adapter has active,
// the EAP-FAST PACs by name, and the logon credentials its logon extension answers. Profiles
// and credentials hold secrets, so the whole store lives in etc/atheros/store.json, in a folder
// that only the machine's owner may open; every process of the machine sees the one file.
//
// A Store object holds the store's lock (shared to read, exclusive to change) for its
// lifetime; changes are written back by save(). A store that was never written holds the
// library's own first profile.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chips/atheros/wcapi.h"
#include "platform/core/error.h"
#include "platform/core/fd.h"

namespace atherossim {

std::filesystem::path storeFolder();

// The first profile of a new store.
inline constexpr const char* kFirstProfile = "Default";

// One profile: the record's bytes apart from its texts, and the texts by their offset.
struct StoredProfile {
    std::string name;
    bool disabled = false;
    std::vector<uint8_t> bytes;  // sizeof(WC_PROFILE_DATA), texts zeroed
    std::map<uint32_t, std::string> texts;
    std::string text(const wcapi::WuStrBase wcapi::WC_PROFILE_DATA::*field) const;
};

// The data of a new profile, its texts not yet made; a stored profile of that data.
void defaultProfileData(wcapi::WC_PROFILE_DATA& data);
StoredProfile newProfile(const std::string& name);

// The offsets of every text of the record.
const std::vector<uint32_t>& textOffsets();

class Store {
public:
    explicit Store(bool write);
    platform::HostError status() const { return status_; }  // 0, or why the store could not be opened

    std::vector<StoredProfile> profiles;
    std::map<std::string, std::string> active;  // adapter GUID to profile name
    std::vector<std::string> pacs;
    std::string logon;

    StoredProfile* find(const std::string& name);
    platform::HostError save();

private:
    platform::UniqueFd lock_;
    bool write_ = false;
    platform::HostError status_;
};

}  // namespace atherossim
