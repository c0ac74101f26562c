/*
 * Reads the preferred networks that the WZC service holds for an adapter, turns them into profile
 * records with their EAP settings, and can restart that service. WzcControl::init comes first: it
 * checks the GUID, binds the service's client functions and finds the adapter's interface key.
 * readPreferred then queries that interface, has the returned list converted, and lets read8021x
 * complete the records from the EAPOL values in the registry, where the TLS and PEAP data are
 * decoded. Both calls leave their result in status_. Basic and EAP records are parallel lists,
 * matched by index throughout.
 */
#include "device/wzc_control.h"

#include <algorithm>
#include <cstring>

#include "device/adapters.h"
#include "device/registry_paths.h"
#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/device/guid.h"
#include "platform/registry/registry.h"
#include "platform/service/service.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdlandev {

using vdlan::kSuccess;

namespace {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

constexpr std::string_view kWzcService = wzc::kServiceName;

// The EAPOL value of one network: flags, EAP type, SSID, then the method's connection data.
constexpr size_t kEapolFlags = 8;
constexpr size_t kEapolType = 12;
constexpr size_t kEapolSsidLength = 16;
constexpr size_t kEapolSsid = 20;
// The SSID field takes 32 bytes whatever the SSID's length, so the connection data starts at 20 +
// 32 = 52.
constexpr size_t kEapolHeader = 52;
constexpr uint32_t kEapol8021x = 0x80000000, kEapolMachine = 0x40000000, kEapolGuest = 0x20000000;
constexpr uint32_t kEapTypeTls = 13, kEapTypePeap = 25, kEapTypeMschapv2 = 26;

// Flags of the TLS and PEAP connection data.
constexpr uint32_t kTlsCertificate = 0x1;  // a client certificate (else a smart card)
constexpr uint32_t kTlsNoServerCheck = 0x2;
constexpr uint32_t kTlsNoServerNames = 0x4;
constexpr uint32_t kTlsSimpleSelection = 0x8;
constexpr size_t kHashSize = 20;

// Wide text from bytes, up to its NUL or the end of the bytes, into an ANSI field.
void copyWide(std::span<const uint8_t> bytes, std::span<char> field) {
    // Characters are built from byte pairs, low byte first, so the data needs no alignment. A
    // single byte left at the end is ignored: 41 00 42 00 43 gives "AB".
    std::u16string text;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = char16_t(bytes[i] | (bytes[i + 1] << 8));
        if (c == 0) break;
        text += c;
    }
    platform::copyToField(field, platform::toUtf8(text));
}

// A certificate hash of the data into a certificate identity, at most kHashSize bytes.
void copyHash(std::span<const uint8_t> data, size_t lengthAt, size_t hashAt, CERT_ID& id) {
    // A stored length above 20 is cut to 20, which bounds the copy into id.hash. If the length is
    // 0 or the hash would run past the data, id stays as it was. With hashAt 16 and a full hash,
    // the data must have at least 36 bytes.
    const uint32_t length = std::min<uint32_t>(readAt<uint32_t>(data, lengthAt), kHashSize);
    if (length == 0 || hashAt + length > data.size()) return;
    std::memcpy(id.hash, data.data() + hashAt, length);
    id.length = length;
}

// EAP-TLS connection data: {u32 version; u32 size;} then u32 flags, u32 hash length,
// 20 hash bytes, the server names as wide text.
void readTls(std::span<const uint8_t> data, EAP_INFO& eap) {
    EAP_TLS_DATA& tls = eap.eap.typeData.tls;
    eap.eap.eapType = vdlan::kEapTls;
    const uint32_t flags = readAt<uint32_t>(data, 8);
    tls.source = flags & kTlsCertificate ? vdlan::kSourceCertificate : vdlan::kSourceSmartCard;
    if (flags & kTlsSimpleSelection) tls.clientOption = 1;
    // The unchecked mark takes the place of a hash length, so id.length must be tested for it
    // before it is used as a byte count.
    if (flags & kTlsNoServerCheck) tls.root.id.length = vdlan::kCertUnchecked;
    else copyHash(data, 12, 16, tls.root.id);
    // The names start after the 8-byte header, the flags, the hash length and the hash: 8 + 4 + 4
    // + 20 = 36.
    if (!(flags & kTlsNoServerNames) && data.size() > 36) copyWide(data.subspan(36), tls.server);
}

// PEAP connection data: a 24-byte header, then entries {u8 type; u8 pad[3]; u32 length;}
// with length bytes of body each. The PEAP entry (type 25) holds u32 flags, u32 hash
// length, 20 hash bytes and the server names as wide text; the inner method's entry follows
// it, its fourth word (body offset 4) saying whether it has settings of its own, its fifth
// (body offset 8) its option or, for TLS, its flags, then u32 hash length and 20 hash bytes.
struct PeapEntry {
    uint8_t type = 0;
    std::span<const uint8_t> body;
};

// The bodies are views into data, not copies, so the result may be used only while data lives.
std::vector<PeapEntry> peapEntries(std::span<const uint8_t> data) {
    std::vector<PeapEntry> out;
    for (size_t at = 24; at + 8 <= data.size();) {
        const uint32_t length = readAt<uint32_t>(data, at + 4);
        // The loop condition has made sure that at + 8 fits, so the subtraction cannot wrap, and a
        // huge length cannot overflow a sum. An entry at 24 with length 60 has its body at 32 to
        // 91, and the next entry starts at 92.
        if (length > data.size() - at - 8) break;  // an entry that runs past the data ends the walk
        out.push_back({data[at], data.subspan(at + 8, length)});
        at += 8 + length;
    }
    return out;
}

// Sets PEAP with MSCHAPv2 and user input, with no server certificate or server names filled in.
void peapDefaults(EAP_INFO& eap) {
    eap.eap.eapType = vdlan::kEapPeapMschapv2;
    eap.eap.typeData.peapMschapv2.source = vdlan::kSourceUserInput;
    eap.eap.typeData.peapMschapv2.typeOption = 1;
}

void readPeap(std::span<const uint8_t> data, EAP_INFO& eap) {
    if (data.size() <= 24) return peapDefaults(eap);
    const std::vector<PeapEntry> entries = peapEntries(data);
    const auto peap = std::find_if(entries.begin(), entries.end(),
                                   [](const PeapEntry& e) { return e.type == kEapTypePeap; });
    // Settings without a PEAP entry are PEAP's defaults.
    if (peap == entries.end()) return peapDefaults(eap);
    const std::span<const uint8_t> outer = peap->body;
    const uint32_t flags = readAt<uint32_t>(outer, 0);
    // In the PEAP body the names follow flags, hash length and hash, 4 + 4 + 20 = 28 bytes; a
    // shorter body has no names.
    const std::span<const uint8_t> names = outer.size() > 28 ? outer.subspan(28) : std::span<const uint8_t>();
    // The inner method is recognised by position alone, as the entry right after PEAP. If there is
    // none, method stays 0 and the result is kEapNone at the end.
    const auto inner = peap + 1;
    const uint8_t method = inner == entries.end() ? 0 : inner->type;
    const std::span<const uint8_t> body = inner == entries.end() ? std::span<const uint8_t>() : inner->body;
    const bool own = readAt<uint32_t>(body, 4) != 0;

    if (method == kEapTypeMschapv2) {
        PEAP_MSCHAPV2_DATA& m = eap.eap.typeData.peapMschapv2;
        eap.eap.eapType = vdlan::kEapPeapMschapv2;
        m.source = vdlan::kSourceUserInput;
        // Without settings of its own the inner method gets defaults, and the outer entry's
        // certificate and server names are not taken over either.
        if (!own) {
            m.typeOption = 1;
            return;
        }
        copyHash(outer, 4, 8, m.root.id);
        // Set after copyHash, because the copy would otherwise put the hash length over the mark.
        if (flags & kTlsNoServerCheck) m.root.id.length = vdlan::kCertUnchecked;
        if (!(flags & kTlsNoServerNames)) copyWide(names, m.server);
        // The stored option is mapped, not copied: 2 becomes 1 and every other value becomes 0.
        m.typeOption = readAt<uint32_t>(body, 8) == 2 ? 1 : 0;
    } else if (method == kEapTypeTls) {
        PEAP_TLS_DATA& t = eap.eap.typeData.peapTls;
        eap.eap.eapType = vdlan::kEapPeapTls;
        if (!own) {
            t.source = vdlan::kSourceCertificate;
            t.clientOption = 0;
            return;
        }
        copyHash(outer, 4, 8, t.root.id);
        if (!(flags & kTlsNoServerNames)) copyWide(names, t.server);
        const uint32_t innerFlags = readAt<uint32_t>(body, 8);
        t.source = innerFlags & kTlsCertificate ? vdlan::kSourceCertificate : vdlan::kSourceSmartCard;
        t.clientOption = innerFlags & kTlsSimpleSelection ? 1 : 0;
        if (flags & kTlsNoServerCheck) t.root.id.length = vdlan::kCertUnchecked;
        // The root above comes from the outer PEAP body, while the issuer comes from the inner TLS
        // body, where the hash length is at 12 and the hash at 16.
        copyHash(body, 12, 16, t.issuer);
    } else {
        eap.eap.eapType = vdlan::kEapNone;
    }
}

}  // namespace

// The version is derived from the file version of the machine's wzcsapi.dll, without loading it. A
// missing file or an unreadable version gives 0.
uint32_t wzcInterfaceVersion() {
    const auto file = platform::Module::locate((platform::machineFolder() / "system" / "wzcsapi.dll").string());
    VERSION_INFO info{};
    if (file.empty() || readVersion(file, info)) return 0;
    return wzc::interfaceVersion(info.major, info.minor, info.build, info.revision);
}

// value is the whole registry value, header included. TLS data is skipped for pre-shared-key
// networks, but PEAP data is read for them too; other EAP types leave eap unchanged.
void readEapData(uint32_t eapType, uint32_t authentication, std::span<const uint8_t> value, EAP_INFO& eap) {
    const std::span<const uint8_t> data = value.size() > kEapolHeader ? value.subspan(kEapolHeader)
                                                                      : std::span<const uint8_t>();
    const bool psk = authentication == vdlan::kAuthWpaPsk || authentication == vdlan::kAuthWpa2Psk ||
                     authentication == vdlan::kAuthWpaPskAuto;
    if (eapType == kEapTypeTls && !psk) readTls(data, eap);
    else if (eapType == kEapTypePeap) readPeap(data, eap);
}

ERROR_CODE read8021x(const std::string& guid, std::span<BASICPROFILE_INFO> basics, std::span<EAP_INFO> eaps) {
    Key key;
    platform::registry::KeyInfo info;
    // No EAPOL key, or one without values, means that there are no 802.1X settings to add, which
    // is not an error.
    if (!platform::isBracedGuid(guid) || Key::open(Hive::LocalMachine, eapolKey(guid), Access::Read, key) ||
        key.info(info) || info.values == 0)
        return kSuccess;
    // Ad hoc networks take no part in the matching. This count lets the loop stop at the last
    // infrastructure network and avoids a scan when there is none.
    const size_t toMatch = std::count_if(basics.begin(), basics.end(), [](const auto& b) { return b.adhoc == 0; });
    if (toMatch == 0) return kSuccess;
    size_t matched = 0;
    for (size_t r = 0; r < basics.size(); ++r) {
        BASICPROFILE_INFO& basic = basics[r];
        EAP_INFO& eap = eaps[r];
        if (basic.adhoc) continue;
        const std::string_view ssid = platform::fieldText(basic.ssid);
        std::vector<uint8_t> value;
        bool found = false;
        std::string name;
        for (uint32_t i = 0; !found; ++i) {
            // Each network is searched from the first value on. Running out of values before a
            // match fails the whole read, and readPreferred then drops all networks, not just this
            // one.
            if (key.enumValue(i, name, nullptr, &value) != platform::kErrorSuccess) return vdlan::kErrRegRead;
            const uint32_t length = readAt<uint32_t>(value, kEapolSsidLength);
            // The size and length tests come before memcmp and keep it inside the 32-byte SSID
            // field. Equal lengths are required, so "home" does not match "home2".
            found = value.size() >= kEapolHeader && length <= 32 && length == ssid.size() &&
                    std::memcmp(value.data() + kEapolSsid, ssid.data(), length) == 0;
        }
        const uint32_t flags = readAt<uint32_t>(value, kEapolFlags);
        // A WEP network with a key in its default slot keeps the 802.1X flags it already has; the
        // others take them from the registry. The mask keeps the slot index within 0 to 3.
        if (basic.encryption != vdlan::kEncWep || eap.keys[eap.defaultKey & 3].length == 0) {
            eap.eap.ieee8021x = flags & kEapol8021x ? 1 : 0;
            eap.eap.machineAuth = flags & kEapolMachine ? 1 : 0;
            eap.eap.guestAuth = flags & kEapolGuest ? 1 : 0;
        }
        if (eap.eap.ieee8021x) readEapData(readAt<uint32_t>(value, kEapolType), basic.authentication, value, eap);
        if (++matched == toMatch) return kSuccess;
    }
    return kSuccess;
}

// The function pointers lead into library_, so it must stay loaded as long as they are called. The
// EAPOL functions are only checked for presence: a library without them is refused though no
// pointer to them is kept.
ERROR_CODE WzcControl::bind() {
    if (platform::Module::load("wzcsapi.dll", library_)) return vdlan::kErrLoadLibrary;
    fn_.enumInterfaces = library_.function<wzc::EnumInterfacesFn>("WZCEnumInterfaces");
    fn_.queryInterface = library_.function<wzc::QueryInterfaceFn>("WZCQueryInterface");
    fn_.setInterface = library_.function<wzc::SetInterfaceFn>("WZCSetInterface");
    fn_.refreshInterface = library_.function<wzc::RefreshInterfaceFn>("WZCRefreshInterface");
    fn_.deleteIntfObj = library_.function<wzc::DeleteIntfObjFn>("WZCDeleteIntfObj");
    const bool all = fn_.enumInterfaces && fn_.queryInterface && fn_.setInterface && fn_.refreshInterface &&
                     fn_.deleteIntfObj;
    for (const char* name : {"WZCEapolGetCustomAuthData", "WZCEapolSetCustomAuthData", "WZCEapolGetInterfaceParams",
                             "WZCEapolSetInterfaceParams"})
        if (!library_.symbol(name)) return vdlan::kErrMissingFunction;
    return all ? kSuccess : vdlan::kErrMissingFunction;
}

ERROR_CODE WzcControl::findInterface() {
    wzc::KeyTable table{};
    uint32_t err = fn_.enumInterfaces(nullptr, &table);
    // A failed enumeration is answered with one full restart of WZC, which also clears its stored
    // interface values and can block for many seconds. There is no third try.
    if (err) {
        // The second enumeration tells whether the restart helped.
        static_cast<void>(restartWzc(true, true, true));
        table = {};
        err = fn_.enumInterfaces(nullptr, &table);
    }
    if (err) return vdlan::kErrWzcNotControlling;
    interfaceKey_.clear();
    for (uint32_t i = 0; i < table.count && interfaceKey_.empty(); ++i) {
        const std::u16string_view key = table.keys[i].guid ? table.keys[i].guid : u"";
        // Only the start of the key is compared with the GUID, ignoring case, because a key may go
        // on after it. The full key is kept, since the query needs it.
        if (key.size() >= wideGuid_.size() &&
            platform::equalNoCase(platform::toUtf8(key.substr(0, wideGuid_.size())), guid_))
            interfaceKey_ = key;
    }
    std::free(table.keys);
    return interfaceKey_.empty() ? vdlan::kErrWzcNotControlling : kSuccess;
}

ERROR_CODE WzcControl::init(const char* guid) {
    // The lambda gathers every early return into status_, so that status() and the returned value
    // agree.
    status_ = [&]() -> ERROR_CODE {
        if (guid) {
            if (!platform::isBracedGuid(guid)) return vdlan::kErrBadArgument;
            guid_ = guid;
            wideGuid_ = platform::toUtf16(guid_);
            // EAPOL settings of a layout newer than this library knows are not read.
            Key eapol;
            std::string first;
            std::vector<uint8_t> data;
            uint32_t type = 0;
            if (Key::open(Hive::LocalMachine, eapolKey(guid_), Access::Read, eapol) == platform::kErrorSuccess &&
                eapol.enumSubKey(0, first) == platform::kErrorSuccess &&
                eapol.readValue(first, type, data) == platform::kErrorSuccess && readAt<uint32_t>(data, 0) > 5)
                return vdlan::kErrWzcUnsupported;
        }
        // Binding comes before the interface search, which calls through the bound pointers.
        if (const ERROR_CODE err = bind()) return err;
        if (!platform::service::isServiceRunning(kWzcService)) return vdlan::kErrWzcNotRunning;
        if (guid) return findInterface();
        return kSuccess;
    }();
    return status_;
}

// Both lists are emptied first and again if the 802.1X step fails, so a failure never leaves
// networks of this or an earlier read behind.
ERROR_CODE WzcControl::readPreferred(std::vector<BASICPROFILE_INFO>& basics, std::vector<EAP_INFO>& eaps) {
    basics.clear();
    eaps.clear();
    status_ = [&]() -> ERROR_CODE {
        if (!fn_.queryInterface) return vdlan::kErrNoAdapter;
        // The interface is looked up again for each read, so the key is the one WZC lists now and
        // not the one found by init.
        if (const ERROR_CODE err = findInterface()) return err;
        std::vector<uint8_t> entry(version_.layout.entrySize);
        // The entry is a raw byte buffer because its layout depends on the WZC version. It is
        // zeroed before each query, so nothing of a failed one remains. It holds only a pointer to
        // interfaceKey_, which must not change while the query runs.
        const auto ask = [&](uint32_t fields) {
            std::fill(entry.begin(), entry.end(), 0);
            const char16_t* key = interfaceKey_.c_str();
            std::memcpy(entry.data() + wzc::kEntryKey, &key, sizeof key);
            uint32_t filled = 0;
            return fn_.queryInterface(nullptr, fields, entry.data(), &filled);
        };
        if (ask(version_.queryFlags)) {
            // The narrower query is still made, but a failed first query fails the read:
            // nothing of the retry's answer is kept.
            if (version_.retryPreferredOnly && ask(wzc::kFieldPreferred) == 0) fn_.deleteIntfObj(entry.data());
            return vdlan::kErrWzcQuery;
        }
        const uint8_t* block = nullptr;
        uint32_t size = 0;
        std::memcpy(&block, entry.data() + version_.layout.listOffset, sizeof block);
        std::memcpy(&size, entry.data() + version_.layout.listOffset + wzc::kListPointerSize, sizeof size);
        // The list must be converted before deleteIntfObj releases the entry, as block points to
        // memory that the query returned. A null block leaves the lists empty, which counts as
        // success.
        if (block) convertList(version_, std::span(block, size), basics, eaps);
        fn_.deleteIntfObj(entry.data());
        if (basics.empty()) return kSuccess;
        const ERROR_CODE result = read8021x(guid_, basics, eaps);
        if (result) {
            basics.clear();
            eaps.clear();
        }
        return result;
    }();
    return status_;
}

// The three steps run in a fixed order: the stored values are deleted after the stop and before
// the start, so the service comes up without them.
ERROR_CODE restartWzc(bool stop, bool clear, bool start) {
    using namespace platform::service;
    Manager manager;
    Service service;
    ServiceStatus status;
    if (Manager::open(platform::service::Access::All, manager) ||
        manager.openService(kWzcService, platform::service::Access::All, service) || service.query(status))
        return vdlan::kErrServiceStart;
    // The restart answers 0 whatever the service did: its state is what the next query reads.
    if (stop && status.state == SERVICE_RUNNING) static_cast<void>(service.stop(10000));
    if (clear) {
        Key interfaces;
        if (Key::open(Hive::LocalMachine, wzcInterfacesKey(), platform::registry::Access::All, interfaces))
            return vdlan::kErrRegOpen;
        // Names are collected first and deleted afterwards. Deleting during the enumeration would
        // move the later values down: with index 0 gone, the old value 1 becomes 0 and the step to
        // index 1 misses it.
        std::vector<std::string> names;
        std::string name;
        for (uint32_t i = 0; interfaces.enumValue(i, name) == platform::kErrorSuccess; ++i)
            if (!platform::equalNoCase(name, "ControlFlags")) names.push_back(name);
        // A value left behind is only a stale entry that WZC overwrites.
        for (const auto& n : names) static_cast<void>(interfaces.deleteValue(n));
        static_cast<void>(interfaces.flush());
    }
    if (start) {
        static_cast<void>(service.start());
        // The start is not checked; this wait gives the service time to come up before
        // findInterface enumerates again.
        platform::clock().sleep(11000);
    }
    return kSuccess;
}

}  // namespace vdlandev
