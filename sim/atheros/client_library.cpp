// The stand-in of the maker's client library (libwcapi.so in the machine's system folder): its
// adapters are the machine's Atheros wireless adapters, its profiles and PACs those of the
// machine's Atheros store (store.h). Making a profile active tells the air what the adapter
// presents and whom to join, so every process of the machine sees the link that follows; like
// the maker's library it takes the WPA generation and cipher from the network it finds.
#include <string.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chips/atheros/wcapi.h"
#include "sim/atheros/store.h"
#include "sim/machine/air.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"

// C linkage keeps the names unmangled so they can be bound by name, and default visibility exports
// them even in a build that hides symbols.
#define WCAPI_EXPORT extern "C" __attribute__((visibility("default")))

using namespace wcapi;

namespace {

constexpr uint16_t kAtherosVendor = 0x168C;
constexpr uint32_t kNoInformation = 0xFF04;
constexpr uint32_t kCommunication = 0xFF01;

// Holds the last failure of the calling thread. Only fail() writes it, so a successful call leaves
// the earlier error standing.
thread_local uint32_t lastError = 0;

uint32_t fail(uint32_t error) {
    lastError = error;
    return error;
}

// The pointer is kept as raw bytes in storage, and memcpy reads it without any demand on
// alignment. setPointer is the matching writer.
char* pointerOf(const WuStrBase* s) {
    char* p = nullptr;
    std::memcpy(&p, s->storage, sizeof p);
    return p;
}
void setPointer(WuStrBase* s, char* p) { std::memcpy(s->storage, &p, sizeof p); }

}  // namespace

// ---- WuStrBase

WCAPI_EXPORT void WuStrBaseInit(WuStrBase* s) {
    // Whatever the string held is overwritten, not freed, so this is for strings that own no
    // buffer yet.
    s->length = s->capacity = 0;
    setPointer(s, nullptr);
}
WCAPI_EXPORT void WuStrBaseFree(WuStrBase* s) {
    if (char* p = pointerOf(s)) {
        // The text may be a password or key, so the whole buffer is wiped before it is given back;
        // explicit_bzero is not optimised away. The reset that follows makes a second free do
        // nothing.
        explicit_bzero(p, s->capacity);
        delete[] p;
    }
    WuStrBaseInit(s);
}
// The string must have been initialised, since its old buffer is freed. Capacity counts the
// closing NUL and length does not: a text of 5 bytes has capacity 6.
WCAPI_EXPORT void WuStrBaseAssign(WuStrBase* s, const char* text, uint32_t length) {
    // The copy is made before the old buffer goes, so text may point into the very string being
    // assigned. With length 0, text is not read and may be null.
    auto* fresh = new char[length + 1];
    if (length) std::memcpy(fresh, text, length);
    fresh[length] = '\0';
    WuStrBaseFree(s);
    setPointer(s, fresh);
    s->length = length;
    s->capacity = length + 1;
}
// The pointer belongs to the string and is good until the next assign or free. A string without a
// buffer reads as empty, so the result is never null.
WCAPI_EXPORT const char* WuStrBaseText(const WuStrBase* s) {
    const char* p = pointerOf(s);
    return p ? p : "";
}

namespace {

// The stored length decides, not the first NUL, so embedded NULs survive. A null string reads as
// empty.
std::string textOf(const WuStrBase* s) { return s ? std::string(WuStrBaseText(s), s->length) : std::string(); }
void assign(WuStrBase* s, const std::string& text) { WuStrBaseAssign(s, text.data(), uint32_t(text.size())); }

// The offset must be one of atherossim::textOffsets(); at any other place the bytes are not a
// WuStrBase.
WuStrBase& fieldAt(WC_PROFILE_DATA& d, uint32_t offset) {
    return *reinterpret_cast<WuStrBase*>(reinterpret_cast<uint8_t*>(&d) + offset);
}

// The machine's Atheros wireless adapters, in the world's order.
std::vector<const sim::Adapter*> atherosAdapters(const sim::World& world) {
    // The pointers refer to entries inside world, so they are good only while the caller keeps
    // that world alive and its adapter list unchanged.
    std::vector<const sim::Adapter*> out;
    for (const auto& a : world.hardware.adapters)
        if (a.wireless && a.vendorId == kAtherosVendor && world.present(a)) out.push_back(&a);
    return out;
}

// The adapter of a GUID in a freshly read world; null when it is gone.
const sim::Adapter* adapterOf(sim::World& world, const std::string& guid) {
    // A world that cannot be read is answered like a missing adapter, so callers report both as
    // kCommunication. The result points into the caller's world.
    if (sim::readWorld(world)) return nullptr;
    for (const sim::Adapter* a : atherosAdapters(world))
        if (a->guid == guid) return a;
    return nullptr;
}

// An unlisted method gives an empty name, which GetConnectionStatus takes to mean that no EAP is
// in use.
const char* eapMethodOf(uint32_t securityMethod) {
    switch (securityMethod) {
    case 1: return "leap";
    case 2:
    case 3: return "peap";
    case 4: return "tls";
    case 5: return "ttls";
    case 8: return "fast";
    default: return "";
    }
}

// What the adapter presents for a profile, against the strongest network of its SSID.
sim::Applied appliedOf(const atherossim::StoredProfile& p, const sim::World& world, const sim::Adapter& adapter) {
    // Only the plain fields are taken from this copy. Texts are read through p, because SetData
    // stores the string fields zeroed.
    WC_PROFILE_DATA d;
    std::memcpy(&d, p.bytes.data(), sizeof d);
    const std::string ssid = p.text(&WC_PROFILE_DATA::ssid);
    // Stays null when no network of that SSID is heard; the choices below then fall to WPA2 with
    // AES, or to open WEP. Among equal signals the first one heard wins.
    const sim::Network* network = nullptr;
    for (const sim::Network* n : sim::heard(world, adapter))
        if (n->ssid == ssid && (!network || n->signal > network->signal)) network = n;
    sim::Applied a;
    a.infrastructure = d.infrastructure ? 1 : 0;
    if (!d.encrypted) return a;
    if (d.wpa) {
        // True for the first WPA generation only. A heard WpaPsk network with TKIP gives WpaPsk
        // and Tkip for a profile without 802.1X.
        const bool first = network && (network->auth == sim::Auth::Wpa || network->auth == sim::Auth::WpaPsk);
        a.encryption = network && network->cipher == sim::Cipher::Tkip ? sim::Encryption::Tkip : sim::Encryption::Aes;
        if (!d.ieee8021x) {
            a.auth = first ? sim::AuthMode::WpaPsk : sim::AuthMode::Wpa2Psk;
            // The SSID goes into the key along with the passphrase, so the same passphrase gives
            // another key under another SSID. If no key can be made, pmk stays unset.
            if (const auto key = sim::pskOf(p.text(&WC_PROFILE_DATA::psk), ssid)) a.pmk = sim::digestOf(*key);
            return a;
        }
        a.auth = first ? sim::AuthMode::Wpa : sim::AuthMode::Wpa2;
    } else {
        a.auth = network && network->auth == sim::Auth::Shared ? sim::AuthMode::Shared : sim::AuthMode::Open;
        a.encryption = sim::Encryption::Wep;
        // Texts are filed by their byte offset in WC_PROFILE_DATA, so slot 2 is found at the
        // offset of wepKeys plus twice the size of a WepKey. Empty slots stay unset. With hexKey
        // the text goes through keyBytes, otherwise its characters are the key.
        for (uint32_t i = 0; i < 4; ++i) {
            const auto it = p.texts.find(
                uint32_t(offsetof(WC_PROFILE_DATA, wepKeys) + i * sizeof(WC_PROFILE_DATA::WepKey)));
            if (it != p.texts.end() && !it->second.empty())
                a.wepKeys[i] = sim::digestOf(d.hexKey ? sim::keyBytes(it->second)
                                                      : sim::Bytes(it->second.begin(), it->second.end()));
        }
        // The profile counts keys from 1 and the air from 0, so 3 becomes 2. Zero and negative
        // values select the first key, and the mask keeps the result within 0 to 3.
        a.wepTransmit = d.defaultKey > 0 ? uint32_t(d.defaultKey - 1) & 3 : 0;
        // WEP with 802.1X goes on to the EAP fields below, as WPA with 802.1X does.
        if (!d.ieee8021x) return a;
    }
    a.eapMethod = eapMethodOf(d.securityMethod);
    const std::string user = p.text(&WC_PROFILE_DATA::userName);
    // The user name takes precedence and identity is the fallback; the password and leapPassword
    // pair works the same way. Only a digest of the secret is passed on.
    a.eapIdentity = user.empty() ? p.text(&WC_PROFILE_DATA::identity) : user;
    const std::string password = p.text(&WC_PROFILE_DATA::password);
    const std::string secret = password.empty() ? p.text(&WC_PROFILE_DATA::leapPassword) : password;
    if (!secret.empty()) a.eapPassword = sim::digestOf(secret);
    return a;
}

// A handle that carries nothing but the name. Every use looks the profile up again in a freshly
// opened store, so a handle whose profile has been deleted fails there instead of touching stale
// data.
class Profile final : public IWcProfile {
public:
    explicit Profile(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    uint32_t GetName(WuStrBase* name) override {
        if (!name) return fail(kWcInvalidPointer);
        assign(name, name_);
        return 0;
    }
    uint32_t SetData(const WC_PROFILE_DATA* data) override {
        if (!data) return fail(kWcInvalidPointer);
        // Methods that save open the store with true, those that only read open it with false.
        atherossim::Store store(true);
        atherossim::StoredProfile* p = store.status() ? nullptr : store.find(name_);
        if (!p) return fail(store.status() ? kWcStorageWrite : kWcStorageGeneral);
        WC_PROFILE_DATA copy;
        std::memcpy(&copy, data, sizeof copy);
        p->texts.clear();
        // Each text moves into the map and its field in the copy is zeroed, so no pointer of the
        // calling process reaches the store. The fields are cleared with memset, not
        // WuStrBaseFree, because the copy shares its buffers with the caller's data.
        for (uint32_t offset : atherossim::textOffsets()) {
            WuStrBase& field = fieldAt(copy, offset);
            p->texts[offset] = textOf(&field);
            std::memset(&field, 0, sizeof field);
        }
        // The handle's name replaces the one in the data, so SetData can't rename a profile and
        // later lookups by name_ still find it.
        p->texts[offsetof(WC_PROFILE_DATA, name)] = name_;
        const auto* raw = reinterpret_cast<const uint8_t*>(&copy);
        p->bytes.assign(raw, raw + sizeof copy);
        explicit_bzero(&copy, sizeof copy);
        return store.save() ? fail(kWcStorageWrite) : 0;
    }
    void Release() override { delete this; }

private:
    std::string name_;
};

// The new handle belongs to the caller, who gives it back through Release.
uint32_t handOut(std::string name, IWcProfile** out) {
    *out = new Profile(std::move(name));
    return 0;
}

// Profiles are read from the store on each call; the only state kept is the list of names and the
// position of a running enumeration.
class ProfileStore final : public IWcProfileStore {
public:
    uint32_t GetProfileCount(uint32_t* count) override {
        if (!count) return fail(kWcInvalidPointer);
        const atherossim::Store store(false);
        if (store.status()) return fail(kWcStorageGeneral);
        *count = uint32_t(store.profiles.size());
        return 0;
    }
    // There is no cached profile data to renew, so this only checks that the store can be read. A
    // running enumeration is left as it is.
    uint32_t RefreshFromStorage() override {
        const atherossim::Store store(false);
        return store.status() ? fail(kWcStorageGeneral) : 0;
    }
    uint32_t GetFirstProfile(IWcProfile** profile) override {
        if (!profile) return fail(kWcInvalidPointer);
        const atherossim::Store store(false);
        if (store.status()) return fail(kWcStorageGeneral);
        // The names are copied once, so the walk stays steady while profiles come and go. One
        // created later is not met until the next GetFirstProfile; one deleted later is still
        // handed out, and its handle then fails on lookup.
        names_.clear();
        for (const auto& p : store.profiles) names_.push_back(p.name);
        next_ = 0;
        return GetNextProfile(profile);
    }
    uint32_t GetNextProfile(IWcProfile** profile) override {
        if (!profile) return fail(kWcInvalidPointer);
        // This also answers an empty store, and a call made before any GetFirstProfile.
        if (next_ >= names_.size()) return fail(kWcEndOfList);
        return handOut(names_[next_++], profile);
    }
    uint32_t GetProfileByName(const WuStrBase* name, IWcProfile** profile) override {
        if (!name || !profile) return fail(kWcInvalidPointer);
        atherossim::Store store(false);
        const atherossim::StoredProfile* p = store.status() ? nullptr : store.find(textOf(name));
        if (!p) return fail(kWcStorageGeneral);
        return handOut(p->name, profile);
    }
    // Empty and already existing names are refused, and a handle is given out only after the new
    // profile has been saved.
    uint32_t CreateProfile(const WuStrBase* name, IWcProfile** profile) override {
        if (!name || !profile) return fail(kWcInvalidPointer);
        const std::string text = textOf(name);
        if (text.empty()) return fail(kWcWrongParameter);
        atherossim::Store store(true);
        if (store.status()) return fail(kWcStorageWrite);
        if (store.find(text)) return fail(kWcStorageDuplicate);
        store.profiles.push_back(atherossim::newProfile(text));
        if (store.save()) return fail(kWcStorageWrite);
        return handOut(text, profile);
    }
    uint32_t GetDefaultProfileData(WC_PROFILE_DATA** data) override {
        if (!data) return fail(kWcInvalidPointer);
        auto fresh = std::make_unique<WC_PROFILE_DATA>();
        atherossim::defaultProfileData(*fresh);
        // The strings are set up after the defaults are filled in, so each one starts empty
        // without a buffer. The caller returns the block through ReleaseProfileData, which frees
        // the strings too.
        for (uint32_t offset : atherossim::textOffsets()) WuStrBaseInit(&fieldAt(*fresh, offset));
        *data = fresh.release();
        return 0;
    }
    void ReleaseProfileData(WC_PROFILE_DATA* data) override {
        if (!data) return;
        // The strings have to be freed before the block is wiped, since wiping would lose their
        // pointers.
        for (uint32_t offset : atherossim::textOffsets()) WuStrBaseFree(&fieldAt(*data, offset));
        explicit_bzero(data, sizeof *data);
        delete data;
    }
    uint32_t DeleteProfile(IWcProfile* profile) override {
        if (!profile) return fail(kWcInvalidPointer);
        atherossim::Store store(true);
        if (store.status()) return fail(kWcStorageWrite);
        // The name is held by the handle, not by the store, so the reference stays valid while
        // entries are erased. The handle itself remains the caller's to release.
        const std::string& name = static_cast<Profile*>(profile)->name();
        const auto before = store.profiles.size();
        std::erase_if(store.profiles, [&](const auto& p) { return p.name == name; });
        // An unchanged count means no profile had that name, and the store is then not written.
        if (store.profiles.size() == before) return fail(260);
        return store.save() ? fail(kWcStorageWrite) : 0;
    }

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

class ProfileControl final : public IWcProfileControl {
public:
    explicit ProfileControl(std::string guid) : guid_(std::move(guid)) {}
    uint32_t GetActiveProfileName(WuStrBase* name) override {
        if (!name) return fail(kWcInvalidPointer);
        const atherossim::Store store(false);
        if (store.status()) return fail(kWcStorageGeneral);
        const auto it = store.active.find(guid_);
        // An adapter without an active profile is not an error: the call succeeds with an empty
        // name.
        assign(name, it == store.active.end() ? std::string() : it->second);
        return 0;
    }
    // The adapter's state in the world is changed first and the active name recorded after it, so
    // a failed world update leaves the stored name as it was. The second argument has no effect.
    uint32_t SetActiveProfile(IWcProfile* profile, uint32_t) override {
        if (!profile) return fail(kWcInvalidPointer);
        atherossim::Store store(true);
        if (store.status()) return fail(kWcStorageWrite);
        const atherossim::StoredProfile* p = store.find(static_cast<Profile*>(profile)->name());
        if (!p) return fail(kWcStorageGeneral);
        const std::string guid = guid_, ssid = p->text(&WC_PROFILE_DATA::ssid);
        const platform::HostError joined = sim::updateWorld([&](sim::World& w) -> platform::HostError {
            const sim::Adapter* adapter = w.hardware.adapter(guid);
            if (!adapter) return platform::kErrorNotFound;
            sim::AdapterState& s = w.state.adapter(guid);
            // Worked out inside the update, so the security settings are matched against the same
            // world they are written to.
            s.applied = appliedOf(*p, w, *adapter);
            s.ssid = ssid;
            // A BSSID left from the previous network would not fit the new SSID, so it is dropped.
            s.bssid.reset();
            return platform::kErrorSuccess;
        });
        if (joined) return fail(kCommunication);
        store.active[guid_] = p->name;
        return store.save() ? fail(kWcStorageWrite) : 0;
    }
    uint32_t GetProfileDisableStatus(IWcProfile* profile, uint32_t* disabled) override {
        if (!profile || !disabled) return fail(kWcInvalidPointer);
        atherossim::Store store(false);
        const atherossim::StoredProfile* p = store.status() ? nullptr
                                                            : store.find(static_cast<Profile*>(profile)->name());
        if (!p) return fail(kWcStorageGeneral);
        *disabled = p->disabled ? 1 : 0;
        return 0;
    }

private:
    std::string guid_;
};

// Each query reads the world afresh, so the answers follow changes made by other processes of the
// machine.
class LinkState final : public IWcLinkState {
public:
    explicit LinkState(std::string guid) : guid_(std::move(guid)) {}
    uint32_t GetConnectionState(uint32_t* state) override {
        if (!state) return fail(kWcInvalidPointer);
        sim::World world;
        const sim::Adapter* a = adapterOf(world, guid_);
        if (!a) return fail(kCommunication);
        *state = sim::linkOf(world, *a).connected() ? 1 : 0;
        return 0;
    }
    uint32_t GetCurrentSsid(WuStrBase* ssid) override {
        if (!ssid) return fail(kWcInvalidPointer);
        sim::World world;
        const sim::Adapter* a = adapterOf(world, guid_);
        if (!a) return fail(kCommunication);
        const sim::Link link = sim::linkOf(world, *a);
        // An adapter that is present but not linked answers kNoInformation, which a caller can
        // tell from kCommunication for one that is gone.
        if (!link.connected()) return fail(kNoInformation);
        assign(ssid, link.ssid);
        return 0;
    }
    uint32_t GetStatus(WC_LINK_STATUS* status) override {
        if (!status) return fail(kWcInvalidPointer);
        sim::World world;
        const sim::Adapter* a = adapterOf(world, guid_);
        if (!a) return fail(kCommunication);
        *status = WC_LINK_STATUS{};
        status->supported = 1;
        // Without a link the call still succeeds, with supported set and the other fields at their
        // initial values.
        if (!sim::linkOf(world, *a).connected()) return 0;
        // The const overload returns a pointer that may be null, unlike the reference that
        // SetActiveProfile uses. With no state, the cipher is reported as none.
        const sim::AdapterState* s = std::as_const(world.state).adapter(guid_);
        switch (s ? s->applied.encryption : sim::Encryption::Disabled) {
        case sim::Encryption::Wep: status->encryption = kWcCipherWep; break;
        case sim::Encryption::Tkip: status->encryption = kWcCipherTkip; break;
        case sim::Encryption::Aes: status->encryption = kWcCipherAes; break;
        default: status->encryption = kWcCipherNone;
        }
        return 0;
    }
    uint32_t SetOid(uint32_t, void*, uint32_t) override { return fail(kWcNotSupported); }

private:
    std::string guid_;
};

// The profile control and link state are members, so pointers to them end with this adapter's
// Release. All three find the adapter by GUID.
class Adapter final : public IWcAdapter {
public:
    explicit Adapter(const std::string& guid) : guid_(guid), control_(guid), link_(guid) {}
    IWcProfileControl* GetProfileControl() override { return &control_; }
    IWcLinkState* GetLinkState() override { return &link_; }
    uint32_t GetConnectionStatus(uint32_t* code) override {
        if (!code) return fail(kWcInvalidPointer);
        sim::World world;
        const sim::Adapter* a = adapterOf(world, guid_);
        if (!a) return fail(kCommunication);
        // The radio is checked before the link, so an adapter that is switched off reports
        // kWcDisabled and not kWcDisconnected.
        if (!world.radioOn(*a)) {
            *code = kWcDisabled;
            return 0;
        }
        if (!sim::linkOf(world, *a).connected()) {
            *code = kWcDisconnected;
            return 0;
        }
        const sim::AdapterState* s = std::as_const(world.state).adapter(guid_);
        // A link counts as authenticated when a pre-shared key or an EAP method was applied. An
        // open network, or WEP without 802.1X, gives kWcConnected.
        const bool authenticated = s && (s->applied.pmk || !s->applied.eapMethod.empty());
        *code = authenticated ? kWcAuthenticated : kWcConnected;
        return 0;
    }
    void Release() override { delete this; }

private:
    std::string guid_;
    ProfileControl control_;
    LinkState link_;
};

class AdapterManager final : public IWcAdapterManager {
public:
    uint32_t GetAdapterCount(uint32_t* count) override {
        if (!count) return fail(kWcInvalidPointer);
        sim::World world;
        if (sim::readWorld(world)) return fail(kCommunication);
        *count = uint32_t(atherosAdapters(world).size());
        return 0;
    }
    uint32_t GetAdapter(uint32_t index, IWcAdapter** adapter) override {
        if (!adapter) return fail(kWcInvalidPointer);
        sim::World world;
        if (sim::readWorld(world)) return fail(kCommunication);
        // The index refers to the list as it is now, which may differ from the one GetAdapterCount
        // saw. Once made, the handle keeps to the GUID, so later changes in order don't affect it.
        const auto adapters = atherosAdapters(world);
        if (index >= adapters.size()) return fail(5);
        *adapter = new Adapter(adapters[index]->guid);
        return 0;
    }
};

// Works on the names copied when it was opened, so changes in the store show only after
// OpenFastPACStore is called again. Close deletes the object, so it must be the last call.
class PacStore final : public IWcPacStore {
public:
    explicit PacStore(std::vector<std::string> names) : names_(std::move(names)) {}
    uint32_t GetPACCount(uint32_t* count) override {
        if (!count) return fail(kWcInvalidPointer);
        *count = uint32_t(names_.size());
        return 0;
    }
    uint32_t GetFirstPACName(WuStrBase* name) override {
        // GetFirstPACName only rewinds; the null check, the end of the list and the copy are left
        // to GetNextPACName.
        next_ = 0;
        return GetNextPACName(name);
    }
    uint32_t GetNextPACName(WuStrBase* name) override {
        if (!name) return fail(kWcInvalidPointer);
        if (next_ >= names_.size()) return fail(kWcEndOfList);
        assign(name, names_[next_++]);
        return 0;
    }
    void Close() override { delete this; }

private:
    std::vector<std::string> names_;
    size_t next_ = 0;
};

class Utilities final : public IWcUtilities {
public:
    uint32_t OpenFastPACStore(IWcPacStore** store) override {
        if (!store) return fail(kWcInvalidPointer);
        const atherossim::Store state(false);
        if (state.status()) return fail(kWcStorageGeneral);
        *store = new PacStore(state.pacs);
        return 0;
    }
};

class Manager final : public IWcManager {};

// The parts are members handed out by address, so none of them may be used after Release. The
// profile enumeration is therefore shared by all users of one Api, while GetLastError is per
// thread and shared between instances.
class Api final : public IWcApi {
public:
    IWcAdapterManager* GetAdapterManager() override { return &adapters_; }
    IWcProfileStore* GetProfileStore() override { return &store_; }
    IWcUtilities* GetUtilities() override { return &utilities_; }
    IWcManager* GetEventManager() override { return &managers_[0]; }
    IWcManager* GetPolicyManager() override { return &managers_[1]; }
    IWcManager* GetDiagnosticsManager() override { return &managers_[2]; }
    uint32_t GetLastError() override { return lastError; }
    void Release() override { delete this; }

private:
    AdapterManager adapters_;
    ProfileStore store_;
    Utilities utilities_;
    Manager managers_[3];
};

}  // namespace

// The argument is ignored. Each call makes a separate instance that the caller ends with Release.
WCAPI_EXPORT IWcApi* WcLoadAPI(void*) { return new Api; }
