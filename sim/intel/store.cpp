/*
 * Loads the whole JSON store into lists when a Store is built and writes all of it back on save().
 * The constructor takes the lock, reads the text and turns hex records into structures, leaving
 * out entries it cannot use. Callers check status() first, then edit the public lists or go
 * through adapter() and setAdapter(), which work on JSON kept in memory. Nothing reaches the disk
 * until save(), which needs a Store opened for writing without error.
 */
#include "sim/intel/store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"

namespace intelsim {

namespace {

std::filesystem::path storePath() { return storeFolder() / "store.json"; }

// Writes the raw bytes of an object, so a stored profile record follows the memory layout of
// INTEL_WLAN_PROFILE.
std::string hexOf(const void* data, size_t size) {
    return sim::hexText(std::span(static_cast<const uint8_t*>(data), size));
}

bool bytesOf(const nlohmann::json& item, std::vector<uint8_t>& out) {
    return item.is_string() && sim::parseHexText(item.get<std::string>(), out);
}

std::string textOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A missing key, a negative number, a fraction or a string gives the fallback.
uint32_t numberOf(const nlohmann::json& object, const char* key, uint32_t fallback) {
    const auto it = object.find(key);
    return it != object.end() && it->is_number_unsigned() ? it->get<uint32_t>() : fallback;
}

}  // namespace

std::filesystem::path storeFolder() { return platform::machineFolder() / "etc" / "intel"; }

Store::Store(bool write) : write_(write) {
    std::string text;
    bool found = false;
    // A store that does not exist yet is no error: status_ stays 0 and the lists stay empty.
    if ((status_ = sim::openPrivateStore(storeFolder(), storePath(), write, lock_, text, found)) || !found) return;
    // With exceptions turned off, broken text yields a discarded value, which is no object and so
    // ends as kErrorInvalidData below.
    const nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
    if (!all.is_object()) {
        status_ = platform::kErrorInvalidData;
        return;
    }
    for (const auto& item : all.value("profiles", nlohmann::json::array())) {
        std::vector<uint8_t> bytes;
        // The size must match exactly, because the bytes are copied straight over the structure; a
        // record of any other length is passed over.
        if (!item.is_object() || !bytesOf(item.value("record", nlohmann::json()), bytes) ||
            bytes.size() != sizeof(intel::INTEL_WLAN_PROFILE))
            continue;
        intel::INTEL_WLAN_PROFILE profile;
        std::memcpy(&profile, bytes.data(), sizeof profile);
        profiles.emplace_back(textOf(item, "name"), profile);
    }
    for (const auto& item : all.value("exclude", nlohmann::json::array()))
        if (item.is_string()) exclude.push_back(item.get<std::string>());
    for (const auto& item : all.value("pacs", nlohmann::json::array())) {
        StoredPac pac;
        if (!item.is_object() || !bytesOf(item.value("aid", nlohmann::json()), pac.aid)) continue;
        pac.text1 = textOf(item, "text1");
        pac.text2 = textOf(item, "text2");
        pacs.push_back(std::move(pac));
    }
    // Kept as JSON rather than unpacked, so save() writes back untouched the adapters that nobody
    // changed.
    if (const auto it = all.find("adapters"); it != all.end() && it->is_object()) adapters_ = *it;
}

AdapterRecord Store::adapter(const std::string& guid) const {
    AdapterRecord r;
    const auto it = adapters_.find(guid);
    if (it == adapters_.end() || !it->is_object()) return r;
    // The default already in r serves as fallback, so an adapter without a stored band reports
    // kBandAll rather than 0.
    r.setting411 = numberOf(*it, "setting411", r.setting411);
    r.registered = numberOf(*it, "registered", 0) != 0;
    r.ready = numberOf(*it, "ready", 0) != 0;
    r.band = numberOf(*it, "band", r.band);
    r.profile = textOf(*it, "profile");
    r.authentication = numberOf(*it, "authentication", 0);
    r.encryption = numberOf(*it, "encryption", 0);
    r.ieee8021x = numberOf(*it, "ieee8021x", 0);
    return r;
}

void Store::setAdapter(const std::string& guid, const AdapterRecord& r) {
    // Replaces the adapter's whole entry; to change one field, read the record with adapter(),
    // edit it and pass it back.
    adapters_[guid] = {{"setting411", r.setting411}, {"registered", uint32_t(r.registered)},
                       {"ready", uint32_t(r.ready)}, {"band", r.band},
                       {"profile", r.profile},       {"authentication", r.authentication},
                       {"encryption", r.encryption}, {"ieee8021x", r.ieee8021x}};
}

platform::HostError Store::save() {
    // After a failed load the lists are empty or incomplete, and writing them would wipe the
    // stored profiles. A read-only Store holds just the shared lock, so it may not write either.
    if (!write_ || status_) return platform::kErrorInvalidParameter;
    nlohmann::json all = nlohmann::json::object();
    nlohmann::json items = nlohmann::json::array();
    for (const auto& [name, profile] : profiles)
        items.push_back({{"name", name}, {"record", hexOf(&profile, sizeof profile)}});
    all["profiles"] = items;
    all["exclude"] = exclude;
    nlohmann::json pacItems = nlohmann::json::array();
    for (const auto& pac : pacs)
        pacItems.push_back(
            {{"aid", hexOf(pac.aid.data(), pac.aid.size())}, {"text1", pac.text1}, {"text2", pac.text2}});
    all["pacs"] = pacItems;
    all["adapters"] = adapters_;
    // Mode 0600 lets only the owner read the file, which holds the profiles' keys.
    return sim::replaceFile(storePath(), all.dump(1), 0600);
}

}  // namespace intelsim
