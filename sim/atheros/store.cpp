/*
 * Reads the store file into the public members of a Store and writes those members back as one
 * JSON document. The constructor opens and parses the file, callers change the members in place,
 * and save() then replaces the whole file. A profile is kept in two parts: its raw record bytes,
 * stored as hex, and its texts, keyed by their byte offset in the record. The layout of
 * WC_PROFILE_DATA is therefore part of the file format, and moving a member changes which text an
 * offset names.
 */
#include "sim/atheros/store.h"

#include <cstddef>

#include <nlohmann/json.hpp>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/text/text.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"

namespace atherossim {

namespace {

using wcapi::WC_PROFILE_DATA;

std::filesystem::path storePath() { return storeFolder() / "store.json"; }

bool bytesOf(const nlohmann::json& item, std::vector<uint8_t>& out) {
    return item.is_string() && sim::parseHexText(item.get<std::string>(), out);
}

// A missing key and a value of another type both give an empty string, so the caller cannot tell
// them apart.
std::string textOf(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void defaultProfileData(WC_PROFILE_DATA& data) {
    data = WC_PROFILE_DATA{};
    data.infrastructure = 1;
    data.defaultKey = -1;
}

StoredProfile newProfile(const std::string& name) {
    StoredProfile p;
    p.name = name;
    WC_PROFILE_DATA data;
    defaultProfileData(data);
    // The record is taken byte for byte, so its length is the one that the Store constructor
    // demands when it reads a profile back. The name goes into the texts too, because the bytes
    // carry none.
    const auto* raw = reinterpret_cast<const uint8_t*>(&data);
    p.bytes.assign(raw, raw + sizeof data);
    p.texts[offsetof(WC_PROFILE_DATA, name)] = name;
    return p;
}

std::filesystem::path storeFolder() { return platform::machineFolder() / "etc" / "atheros"; }

const std::vector<uint32_t>& textOffsets() {
    static const std::vector<uint32_t> offsets = [] {
        std::vector<uint32_t> o = {offsetof(WC_PROFILE_DATA, name),
                                   offsetof(WC_PROFILE_DATA, ssid),
                                   offsetof(WC_PROFILE_DATA, psk),
                                   offsetof(WC_PROFILE_DATA, cleared),
                                   offsetof(WC_PROFILE_DATA, userName),
                                   offsetof(WC_PROFILE_DATA, password),
                                   offsetof(WC_PROFILE_DATA, further),
                                   offsetof(WC_PROFILE_DATA, identity),
                                   offsetof(WC_PROFILE_DATA, leapPassword),
                                   offsetof(WC_PROFILE_DATA, clientCertificate),
                                   offsetof(WC_PROFILE_DATA, serverCertificate),
                                   offsetof(WC_PROFILE_DATA, pacReference)};
        // The text of each WEP key is found at the start of its array element, so key i lies i
        // elements after wepKeys.
        for (uint32_t i = 0; i < 4; ++i)
            o.push_back(uint32_t(offsetof(WC_PROFILE_DATA, wepKeys) + i * sizeof(WC_PROFILE_DATA::WepKey)));
        return o;
    }();
    return offsets;
}

std::string StoredProfile::text(const wcapi::WuStrBase WC_PROFILE_DATA::*field) const {
    static const WC_PROFILE_DATA probe{};
    // offsetof cannot take a pointer to member, so the offset is the distance between the field
    // and the start of a static probe record.
    const auto offset = uint32_t(reinterpret_cast<const uint8_t*>(&(probe.*field)) -
                                 reinterpret_cast<const uint8_t*>(&probe));
    const auto it = texts.find(offset);
    return it == texts.end() ? std::string() : it->second;
}

Store::Store(bool write) : write_(write) {
    std::string text;
    bool found = false;
    // On an error the members stay empty and status() tells why.
    if ((status_ = sim::openPrivateStore(storeFolder(), storePath(), write, lock_, text, found))) return;
    // The first profile exists only in memory until save() writes it.
    if (!found) {
        profiles.push_back(newProfile(kFirstProfile));
        return;
    }
    // With exceptions off, broken JSON gives a discarded value, which the object check below
    // refuses along with arrays and plain values.
    const nlohmann::json all = nlohmann::json::parse(text, nullptr, false);
    if (!all.is_object()) {
        status_ = platform::kErrorInvalidData;
        return;
    }
    for (const auto& item : all.value("profiles", nlohmann::json::array())) {
        StoredProfile p;
        // A profile with an unreadable record, or one of another size, is skipped while the others
        // still load. The next save() writes only what was loaded.
        if (!item.is_object() || !bytesOf(item.value("record", nlohmann::json()), p.bytes) ||
            p.bytes.size() != sizeof(WC_PROFILE_DATA))
            continue;
        p.name = textOf(item, "name");
        p.disabled = item.contains("disabled") && item["disabled"].is_boolean() && item["disabled"].get<bool>();
        const auto texts = item.find("texts");
        // Offsets are accepted only as one to three digits, so stoul gets at most 999 and cannot
        // throw.
        if (texts != item.end() && texts->is_object())
            for (const auto& [offset, value] : texts->items())
                if (value.is_string() && !offset.empty() &&
                    offset.find_first_not_of("0123456789") == std::string::npos && offset.size() < 4)
                    p.texts[uint32_t(std::stoul(offset))] = value.get<std::string>();
        profiles.push_back(std::move(p));
    }
    if (const auto it = all.find("active"); it != all.end() && it->is_object())
        for (const auto& [guid, name] : it->items())
            if (name.is_string()) active[guid] = name.get<std::string>();
    for (const auto& item : all.value("pacs", nlohmann::json::array()))
        if (item.is_string()) pacs.push_back(item.get<std::string>());
    logon = textOf(all, "logon");
}

// The first match in store order wins. The pointer leads into profiles, so adding or removing a
// profile can make it invalid.
StoredProfile* Store::find(const std::string& name) {
    for (auto& p : profiles)
        if (platform::equalNoCase(p.name, name)) return &p;
    return nullptr;
}

platform::HostError Store::save() {
    // A store opened for reading, or one that failed to load, is never written, so a file that
    // could not be parsed is not replaced by empty data.
    if (!write_ || status_) return platform::kErrorInvalidParameter;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& p : profiles) {
        nlohmann::json texts = nlohmann::json::object();
        for (const auto& [offset, value] : p.texts) texts[std::to_string(offset)] = value;
        items.push_back(
            {{"name", p.name}, {"disabled", p.disabled}, {"record", sim::hexText(p.bytes)}, {"texts", texts}});
    }
    const nlohmann::json all = {{"profiles", items}, {"active", active}, {"pacs", pacs}, {"logon", logon}};
    return sim::replaceFile(storePath(), all.dump(1), 0600);
}

}  // namespace atherossim
