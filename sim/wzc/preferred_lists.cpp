/*
 * Keeps the preferred lists of all adapters in one JSON file, with each ConfigHead as the hex of
 * its raw bytes, so the struct's memory layout is part of the file format. The constructor takes
 * the lock and loads the document, list() decodes one adapter's array from that copy, and
 * replace() puts a new array into it and writes the whole file back. Check status() before using a
 * store.
 */
#include "sim/wzc/preferred_lists.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "sim/machine/machine.h"

namespace wzc {

namespace {

std::filesystem::path storePath() { return storeFolder() / "preferred.json"; }

}  // namespace

std::filesystem::path storeFolder() { return platform::machineFolder() / "etc" / "wzc"; }

PreferredStore::PreferredStore(bool write) : write_(write) {
    std::string text;
    bool found = false;
    if ((status_ = sim::openPrivateStore(storeFolder(), storePath(), write, lock_, text, found)) || !found)
        return;  // no list stored yet
    // Parsing without exceptions gives a discarded value for bad text; it is no object, so it ends
    // as kErrorInvalidData.
    lists_ = nlohmann::json::parse(text, nullptr, false);
    if (!lists_.is_object()) status_ = platform::kErrorInvalidData;
}

std::vector<ConfigHead> PreferredStore::list(const std::string& guid) const {
    std::vector<ConfigHead> out;
    const auto it = lists_.find(guid);
    if (it == lists_.end() || !it->is_array()) return out;
    for (const auto& item : *it) {
        const std::string hex = item.is_string() ? item.get<std::string>() : std::string();
        // Skips a damaged entry and keeps the others; the digit check also means stoul cannot
        // throw.
        if (hex.size() != 2 * sizeof(ConfigHead) || hex.find_first_not_of("0123456789abcdef") != std::string::npos)
            continue;
        ConfigHead head{};
        auto* bytes = reinterpret_cast<uint8_t*>(&head);
        for (size_t i = 0; i < sizeof head; ++i) bytes[i] = uint8_t(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
        out.push_back(head);
    }
    return out;
}

platform::HostError PreferredStore::replace(const std::string& guid, const std::vector<ConfigHead>& list) {
    // A store that failed to load is refused, as writing it back would lose the other adapters'
    // lists.
    if (!write_ || status_) return platform::kErrorInvalidParameter;
    nlohmann::json items = nlohmann::json::array();
    for (const auto& head : list) {
        std::string hex;
        const auto* bytes = reinterpret_cast<const uint8_t*>(&head);
        for (size_t i = 0; i < sizeof head; ++i) {
            static constexpr char kDigits[] = "0123456789abcdef";
            hex += kDigits[bytes[i] >> 4];
            hex += kDigits[bytes[i] & 15];
        }
        items.push_back(hex);
    }
    lists_[guid] = items;
    return sim::replaceFile(storePath(), lists_.dump(1), 0600);
}

}  // namespace wzc
