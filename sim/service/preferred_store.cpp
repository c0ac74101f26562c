/*
 * Keeps an adapter's preferred list in two places and joins them on loading. The WZC store decides
 * which networks are in the list, in what order and with what settings, while the service's own
 * file adds what that store cannot carry, such as the owner. saveList() writes both, and
 * listStamp() draws on both, so a change made through either can be noticed. The logon mark is a
 * separate empty file whose presence is the message.
 */
#include "sim/service/preferred_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/text/text.h"
#include "sim/machine/machine.h"
#include "sim/wzc/preferred_lists.h"
#include "sim/wzc/records.h"

namespace xveradyn {

namespace {

// The GUID is put in upper case so that two spellings of it lead to one file.
std::filesystem::path listPath(std::string_view guid) { return serviceFolder() / (platform::toUpper(guid) + ".list"); }

// The machine's spelling of an adapter GUID, which keys the WZC store.
std::string machineGuid(std::string_view guid) {
    sim::World world;
    // When the world cannot be read or has no such adapter, the GUID is used as it was given.
    if (sim::readWorld(world) == platform::kErrorSuccess)
        if (const sim::Adapter* a = world.hardware.adapter(guid)) return a->guid;
    return std::string(guid);
}

bool sameKey(const wzc::ConfigHead& config, const BASICPROFILE_INFO& basic) {
    // A stored configuration and a record belong together when SSID and mode agree. Lengths are
    // compared first, so memcmp stays within the shorter text and "net" does not match "network".
    const std::string_view ssid = platform::fieldText(basic.ssid);
    return config.ssidLength == ssid.size() && std::memcmp(config.ssid, ssid.data(), ssid.size()) == 0 &&
           (config.infrastructureMode == 0) == (basic.adhoc != 0);
}

bool sameConfig(const wzc::ConfigHead& a, const wzc::ConfigHead& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

std::filesystem::path serviceFolder() { return platform::machineFolder() / "run" / "xveradyn"; }

platform::HostError markLogon() {
    if (const platform::HostError err = platform::ensurePrivateFolder(serviceFolder())) return err;
    return sim::replaceFile(serviceFolder() / "logon", "", 0600);
}

bool takeLogonMark() {
    std::error_code ec;
    // remove() is true only when the file was there, so testing and clearing are one step and a
    // mark is taken once. A missing file or an error gives false.
    return std::filesystem::remove(serviceFolder() / "logon", ec);
}

// The three vectors run in parallel: entry i is basics[i], exts[i] and owners[i], so they must
// change together. i must be below size().
void PreferredList::erase(size_t i) {
    basics.erase(basics.begin() + ptrdiff_t(i));
    exts.erase(exts.begin() + ptrdiff_t(i));
    owners.erase(owners.begin() + ptrdiff_t(i));
}

void PreferredList::insert(size_t at, const BASICPROFILE_INFO& basic, const EAP_INFO& ext, uid_t owner) {
    // A position past the end appends, so callers may pass one taken straight from a request.
    at = std::min(at, size());
    basics.insert(basics.begin() + ptrdiff_t(at), basic);
    exts.insert(exts.begin() + ptrdiff_t(at), ext);
    owners.insert(owners.begin() + ptrdiff_t(at), owner);
}

PreferredList visibleTo(const PreferredList& list, uid_t uid, bool administrator) {
    PreferredList out;
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t kind = list.basics[i].kind;
        // The owner matters only for entries that are neither shared nor local. A personal entry
        // of uid 1000 is left out for 1001 unless that user is an administrator.
        if (administrator || kind == vdlan::kKindShared || kind == vdlan::kKindLocal || list.owners[i] == uid)
            out.insert(out.size(), list.basics[i], list.exts[i], list.owners[i]);
    }
    return out;
}

std::vector<uint8_t> listBody(const PreferredList& list) {
    const uint32_t n = uint32_t(list.size());
    // A four-byte count, then all basic records, then all EAP records. Owners are not included:
    // the agent gets this form, and saveRecords() appends them for the file.
    std::vector<uint8_t> body(4 + size_t(n) * vdlan::kRecordPairSize);
    std::memcpy(body.data(), &n, 4);
    if (n) {
        std::memcpy(body.data() + 4, list.basics.data(), n * sizeof(BASICPROFILE_INFO));
        std::memcpy(body.data() + 4 + n * sizeof(BASICPROFILE_INFO), list.exts.data(), n * sizeof(EAP_INFO));
    }
    return body;
}

namespace {

// The service's own records: what WZC cannot carry, in no particular order.
platform::HostError loadRecords(std::string_view guid, PreferredList& out) {
    out = {};
    std::ifstream in(listPath(guid), std::ios::binary);
    // No file yet means no records, which is not an error: loadList() then builds the list from
    // WZC alone.
    if (!in) return platform::kErrorSuccess;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr size_t kEntry = vdlan::kRecordPairSize + sizeof(uint32_t);
    uint32_t n = 0;
    if (bytes.size() < 4) return platform::kErrorInvalidData;
    std::memcpy(&n, bytes.data(), 4);
    // The file must hold exactly n entries behind the count. Dividing its size, rather than
    // multiplying n, keeps a huge count from overflowing, and the vectors are sized only after the
    // check.
    if ((bytes.size() - 4) % kEntry != 0 || (bytes.size() - 4) / kEntry != n) return platform::kErrorInvalidData;
    out.basics.resize(n);
    out.exts.resize(n);
    out.owners.resize(n);
    if (n) {
        const uint8_t* p = bytes.data() + 4;
        std::memcpy(out.basics.data(), p, n * sizeof(BASICPROFILE_INFO));
        p += n * sizeof(BASICPROFILE_INFO);
        std::memcpy(out.exts.data(), p, n * sizeof(EAP_INFO));
        p += n * sizeof(EAP_INFO);
        for (auto& owner : out.owners) {
            uint32_t uid = 0;
            std::memcpy(&uid, p, 4);
            owner = uid_t(uid);
            p += 4;
        }
    }
    return platform::kErrorSuccess;
}

platform::HostError saveRecords(std::string_view guid, const PreferredList& list) {
    if (const platform::HostError err = platform::ensurePrivateFolder(serviceFolder())) return err;
    std::vector<uint8_t> body = listBody(list);
    // Owners follow the records as four bytes each, in list order, which is where loadRecords()
    // looks for them.
    for (const uid_t owner : list.owners) {
        const uint32_t uid = uint32_t(owner);
        const auto* p = reinterpret_cast<const uint8_t*>(&uid);
        body.insert(body.end(), p, p + 4);
    }
    return sim::replaceFile(listPath(guid), std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                            0600);
}

}  // namespace

platform::HostError loadList(std::string_view guid, PreferredList& out) {
    out = {};
    PreferredList records;
    if (const platform::HostError err = loadRecords(guid, records)) return err;
    std::vector<wzc::ConfigHead> configs;
    {
        const wzc::PreferredStore store(false);
        if (const platform::HostError err = store.status()) return err;
        configs = store.list(machineGuid(guid));
    }
    const uint32_t version = wzc::machineVersion();
    std::vector<bool> used(records.size());
    // Going through the configurations gives the list WZC's order and drops records whose network
    // is no longer there.
    for (const wzc::ConfigHead& config : configs) {
        std::optional<size_t> record;
        // A record serves one configuration. When two have the same SSID and mode, the first takes
        // the first record and the second looks further.
        for (size_t i = 0; i < records.size() && !record; ++i)
            if (!used[i] && sameKey(config, records.basics[i])) record = i;
        if (record) used[*record] = true;
        // If the record still yields the very configuration WZC holds, it is returned whole, with
        // the details WZC lacks. Otherwise the settings were changed elsewhere and are read back
        // from WZC.
        if (record &&
            sameConfig(config, wzc::configurationOf(version, records.basics[*record], records.exts[*record]))) {
            out.insert(out.size(), records.basics[*record], records.exts[*record], records.owners[*record]);
            continue;
        }
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
        if (!wzc::recordsOf(version, config, basic, ext)) continue;
        basic.recordSize = vdlan::kRecordPairSize;
        basic.securitySize = sizeof(EAP_INFO);
        basic.newProfile = 1;
        uid_t owner = 0;
        // With a record, the name, kind, icon and owner survive a change made elsewhere. Without
        // one, the entry gets its SSID as name and counts as shared, owned by uid 0.
        if (record) {
            const BASICPROFILE_INFO& was = records.basics[*record];
            std::memcpy(basic.name, was.name, sizeof basic.name);
            basic.kind = was.kind;
            basic.icon = was.icon;
            owner = records.owners[*record];
        } else {
            platform::copyToField(basic.name, platform::fieldText(basic.ssid));
            basic.kind = vdlan::kKindShared;
        }
        out.insert(out.size(), basic, ext, owner);
    }
    return platform::kErrorSuccess;
}

platform::HostError saveList(std::string_view guid, const PreferredList& list) {
    // Lists of unequal length would make listBody() copy past the end of the shorter one.
    if (list.exts.size() != list.size() || list.owners.size() != list.size()) return platform::kErrorInvalidParameter;
    const uint32_t version = wzc::machineVersion();
    std::vector<wzc::ConfigHead> configs;
    for (size_t i = 0; i < list.size(); ++i)
        configs.push_back(wzc::configurationOf(version, list.basics[i], list.exts[i]));
    // The records go first. If the WZC store then fails, a network that is only in the records
    // does not show, because loadList() goes by WZC's configurations.
    if (const platform::HostError err = saveRecords(guid, list)) return err;
    wzc::PreferredStore store(true);
    if (const platform::HostError err = store.status()) return err;
    return store.replace(machineGuid(guid), configs);
}

std::optional<std::string> listStamp(std::string_view guid) {
    struct stat st {};
    std::string stamp;
    if (::stat(listPath(guid).c_str(), &st) == 0)
        stamp = std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) +
                '.' + std::to_string(st.st_mtim.tv_nsec);
    const wzc::PreferredStore store(false);
    // Without the WZC store the stamp rests on the file alone, and with neither there is none.
    if (store.status()) return stamp.empty() ? std::nullopt : std::optional(stamp);
    const std::vector<wzc::ConfigHead> configs = store.list(machineGuid(guid));
    if (stamp.empty() && configs.empty()) return std::nullopt;
    // The configurations hold keys: the stamp keeps only a digest of them.
    const std::string_view bytes(reinterpret_cast<const char*>(configs.data()),
                                 configs.size() * sizeof(wzc::ConfigHead));
    // The digest covers the configurations in order, so moving an entry changes it as well.
    // std::hash need not agree between runs of a program, so stamps may be compared only within
    // one run.
    return stamp + '/' + std::to_string(configs.size()) + ':' + std::to_string(std::hash<std::string_view>{}(bytes));
}

}  // namespace xveradyn
