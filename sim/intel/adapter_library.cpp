// The stand-in of the maker's adapter library (libMurocApi.so in the machine's system
// folder), bound by ordinal through vd_ordinal_table. Its adapters are the machine's Intel
// wireless adapters, handle n for the n-th of them; what it answers comes from the air and
// from the machine's Intel store (store.h). Applying a profile tells the air what the adapter
// presents and whom to join, so every process of the machine sees the link that follows.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "chips/intel/intel_libraries.h"
#include "platform/core/error.h"
#include "platform/module/module.h"
#include "sim/intel/store.h"
#include "sim/machine/air.h"
#include "sim/machine/json.h"
#include "sim/machine/machine.h"

// C linkage keeps the function names unmangled, so they equal the strings in vd_ordinal_table;
// default visibility exports them even in a build that hides symbols.
#define MUROC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace intel;

constexpr uint32_t kInvalidArgument = 0x80070057;
constexpr uint32_t kFailure = 0x80004005;
constexpr uint32_t kNotAssociated = 0xD0010006;  // what the library answers for the profile in use without a link
constexpr uint16_t kIntelVendor = 0x8086;
// Adapter handles start at 1, so 0 is free for this record.
constexpr uint32_t kMachineSettings = 0;  // the record that holds the library's own settings

// The machine's Intel wireless adapters, in the world's order.
std::vector<const sim::Adapter*> intelAdapters(const sim::World& world) {
    // The pointers lead into world.hardware.adapters, so they hold only while that world lives and
    // its adapter list stays unchanged.
    std::vector<const sim::Adapter*> out;
    for (const auto& a : world.hardware.adapters)
        if (a.wireless && a.vendorId == kIntelVendor && world.present(a)) out.push_back(&a);
    return out;
}

// The world and the adapter of a handle.
struct Target {
    // The adapter pointer leads into this world. A copied Target would still point into the world
    // of the first one.
    sim::World world;
    const sim::Adapter* adapter = nullptr;
};
// Reads a fresh world for each call and counts handles from 1: with two adapters present, 1 and 2
// are valid while 0 and 3 give kInvalidArgument. A handle is a position among the adapters
// present, so it can mean another adapter once an earlier one goes away.
uint32_t targetOf(uint32_t handle, Target& t) {
    if (sim::readWorld(t.world)) return kFailure;
    const auto adapters = intelAdapters(t.world);
    if (handle == 0 || handle > adapters.size()) return kInvalidArgument;
    t.adapter = adapters[handle - 1];
    return 0;
}

// Runs body on the adapter of a handle with an answer to fill: the handle's error, or body's.
template <class Out, class Body>
uint32_t answer(uint32_t handle, Out* out, Body body) {
    // The pointer is checked before anything is read, so a body can write its answer without a
    // check of its own.
    if (!out) return kInvalidArgument;
    Target t;
    if (const uint32_t err = targetOf(handle, t)) return err;
    return body(t, *out);
}

// Despite its name, the key is the handle's decimal number and not a GUID: handle 2 gives "2", and
// the machine settings have "*".
std::string guidKey(uint32_t handle) { return handle == kMachineSettings ? "*" : std::to_string(handle); }

// Reads the record, lets body change a copy, and saves it, all within one Store opened for
// writing. Fields that body leaves alone keep their stored values. Callers with an adapter handle
// must check it with targetOf first, because any number makes a key here.
template <class Change>
uint32_t changeRecord(uint32_t handle, Change body) {
    intelsim::Store store(true);
    if (store.status()) return kFailure;
    intelsim::AdapterRecord r = store.adapter(guidKey(handle));
    body(r);
    store.setAdapter(guidKey(handle), r);
    return store.save() ? kFailure : 0;
}

// The answer is a copy from a store opened just for this call; changing it has no effect on the
// store, which is what changeRecord is for.
intelsim::AdapterRecord recordOf(uint32_t handle) {
    intelsim::Store store(false);
    return store.adapter(guidKey(handle));
}

// A field may fill its array without a terminator, so the text ends at the first zero byte, at the
// array's size or at the given length, whichever comes first. A field of 64 bytes holding "abc"
// with length 8 gives three characters; without a length only the size limits it.
std::string fieldOf(const char* field, size_t size, uint32_t length = ~0u) {
    return std::string(field, strnlen(field, std::min<size_t>(size, length)));
}

// What the adapter presents when it applies the profile.
sim::Applied appliedOf(const INTEL_WLAN_PROFILE& p) {
    // Authentication and encryption are settled first, because they decide which of the profile's
    // keys are read at all. Keys and passwords are passed on as digests, not as text.
    sim::Applied a;
    a.infrastructure = p.networkMode == 2 ? 0 : 1;
    // Values not listed here fall back to Open, and in the next switch to Disabled, so an unknown
    // profile value raises no error.
    switch (p.authentication) {
    case 2: a.auth = sim::AuthMode::Shared; break;
    case 3: a.auth = sim::AuthMode::Wpa; break;
    case 4: a.auth = sim::AuthMode::WpaPsk; break;
    case 5: a.auth = sim::AuthMode::Wpa2; break;
    case 6: a.auth = sim::AuthMode::Wpa2Psk; break;
    default: a.auth = sim::AuthMode::Open;
    }
    switch (p.encryption) {
    // These four values differ in the profile, but the air knows only one kind of WEP.
    case 2:
    case 3:
    case 4:
    case 5: a.encryption = sim::Encryption::Wep; break;
    case 6: a.encryption = sim::Encryption::Tkip; break;
    case 7: a.encryption = sim::Encryption::Aes; break;
    default: a.encryption = sim::Encryption::Disabled;
    }
    // The SSID is needed before the key, since WPA derives the master key from passphrase and SSID
    // together: the same passphrase gives another key on another network.
    const std::string ssid = fieldOf(p.ssid, sizeof p.ssid);
    if (a.auth == sim::AuthMode::WpaPsk || a.auth == sim::AuthMode::Wpa2Psk) {
        // Format 0 reads the hex field and every other format the passphrase, each cut at its own
        // stated length.
        const std::string secret = p.pskFormat == 0 ? fieldOf(p.pskHex, sizeof p.pskHex, p.pskHexLength)
                                                    : fieldOf(p.passphrase, sizeof p.passphrase, p.passphraseLength);
        // When no key can be made from the secret, pmk stays unset and the profile is still
        // applied.
        if (const auto key = sim::pskOf(secret, ssid)) a.pmk = sim::digestOf(*key);
    } else if (a.encryption == sim::Encryption::Wep) {
        // Each key keeps its slot number, and a slot of length zero stays unset. Hex keys go
        // through keyBytes before the digest, text keys are digested as they stand, and a format
        // other than 0 or 1 sets no key.
        for (size_t i = 0; i < 4; ++i) {
            if (p.wepFormat == 0 && p.hexKeyLengths[i])
                a.wepKeys[i] = sim::digestOf(
                    sim::keyBytes(fieldOf(p.hexKeys[i], sizeof p.hexKeys[i], p.hexKeyLengths[i])));
            else if (p.wepFormat == 1 && p.textKeyLengths[i])
                a.wepKeys[i] = sim::digestOf(fieldOf(p.textKeys[i], sizeof p.textKeys[i], p.textKeyLengths[i]));
        }
        // The profile counts keys from 1 and the air from 0, so 1 becomes 0 and 4 becomes 3. A
        // value of 0 means the first key too, and the mask keeps larger values in range: 5 becomes
        // 0.
        a.wepTransmit = p.defaultKey ? (p.defaultKey - 1u) & 3 : 0;
    }
    // A pre-shared key rules out EAP, so the 802.1X flag of such a profile is ignored.
    const bool psk = a.auth == sim::AuthMode::WpaPsk || a.auth == sim::AuthMode::Wpa2Psk;
    if (p.ieee8021x && !psk) {
        // An unlisted type sets no method, yet the identity and password below are still taken
        // over.
        switch (p.eapType) {
        case 2: a.eapMethod = "leap"; break;
        case 3: a.eapMethod = "tls"; break;
        case 4: a.eapMethod = "ttls"; break;
        case 5: a.eapMethod = "peap"; break;
        case 6: a.eapMethod = "sim"; break;
        case 7: a.eapMethod = "fast"; break;
        default: break;
        }
        a.eapIdentity = fieldOf(p.userName, sizeof p.userName);
        // Without a length the password stays unset, which differs from the digest of an empty
        // text.
        if (p.passwordLength) a.eapPassword = sim::digestOf(fieldOf(p.password, sizeof p.password, p.passwordLength));
    }
    return a;
}

// Each bound belongs to the higher level: -50 gives 7, -51 gives 6, -80 gives 4 and -81 gives 3.
// No signal, however weak, falls below 3.
uint32_t signalLevel(int32_t dbm) {
    if (dbm >= -50) return 7;
    if (dbm >= -60) return 6;
    if (dbm >= -70) return 5;
    if (dbm >= -80) return 4;
    return 3;
}

}  // namespace

MUROC_EXPORT uint32_t MurocGetApiVersion(uint32_t* version) {
    if (!version) return kInvalidArgument;
    *version = kApiVersion;
    return 0;
}

// The list stays the library's until the next call of the thread.
MUROC_EXPORT uint32_t MurocGetAdapterList(const MUROC_ADAPTER_LIST** list) {
    if (!list) return kInvalidArgument;
    sim::World world;
    if (sim::readWorld(world)) return kFailure;
    const auto adapters = intelAdapters(world);
    thread_local std::vector<uint8_t> buffer;
    // Room for one entry is kept even without adapters, so the buffer covers the whole list
    // structure. Filling it with zeros also ends each GUID, since strncpy below leaves the last
    // byte alone.
    buffer.assign(offsetof(MUROC_ADAPTER_LIST, entries) +
                      std::max<size_t>(adapters.size(), 1) * sizeof(MUROC_ADAPTER_ENTRY),
                  0);
    auto* out = reinterpret_cast<MUROC_ADAPTER_LIST*>(buffer.data());
    out->count = uint32_t(adapters.size());
    for (size_t i = 0; i < adapters.size(); ++i) {
        MUROC_ADAPTER_ENTRY& e = out->entries[i];
        // targetOf takes the same 1 off again, and both walk intelAdapters in the same order, so
        // this handle leads back to this adapter.
        e.handle = uint32_t(i + 1);
        // The GUID is copied because the world it comes from ends with this call, while the list
        // lives on.
        std::strncpy(e.guid, adapters[i]->guid.c_str(), sizeof e.guid - 1);
    }
    *list = out;
    return 0;
}

MUROC_EXPORT uint32_t MurocGetSetting(uint32_t id, uint32_t* value) {
    // Just one setting is known; another id is refused before the store is opened.
    if (!value || id != kSettingAutoProfiles) return kInvalidArgument;
    *value = recordOf(kMachineSettings).setting411;
    return 0;
}
MUROC_EXPORT uint32_t MurocSetSetting(uint32_t id, uint32_t value) {
    if (id != kSettingAutoProfiles) return kInvalidArgument;
    return changeRecord(kMachineSettings, [&](intelsim::AdapterRecord& r) { r.setting411 = value; });
}

MUROC_EXPORT uint32_t MurocGetRadioState(uint32_t handle, uint32_t* on) {
    return answer(handle, on, [&](Target& t, uint32_t& out) -> uint32_t {
        // as_const picks the overload that answers a pointer, null when the adapter has no state
        // yet. The one on a changeable state, used by MurocSetRadioState, answers a reference to
        // write to.
        const sim::AdapterState* s = std::as_const(t.world.state).adapter(t.adapter->guid);
        // A radio state set earlier wins over the adapter's own: once it was set to off, the
        // answer is 0 even where the hardware entry says on.
        out = (s && s->radio ? *s->radio : t.adapter->radio) ? 1 : 0;
        return 0;
    });
}
// This comes from the hardware entry alone, so MurocSetRadioState has no effect on it.
MUROC_EXPORT uint32_t MurocGetRadioSwitch(uint32_t handle, uint32_t* on) {
    return answer(handle, on, [&](Target& t, uint32_t& out) -> uint32_t {
        out = t.adapter->hardwareSwitch ? 1 : 0;
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocSetRadioState(uint32_t handle, uint32_t on) {
    Target t;
    if (const uint32_t err = targetOf(handle, t)) return err;
    // The change is made on the world that updateWorld hands in, not on the copy in t. The GUID is
    // what finds the same adapter there, so no pointer from t.world is used to write.
    return sim::updateWorld([&](sim::World& w) {
        w.state.adapter(t.adapter->guid).radio = on != 0;
        return platform::kErrorSuccess;
    })
               ? kFailure
               : 0;
}

// The body needs only the record, but answer() still checks the handle. Without that check handle
// 0 would read the machine settings record.
MUROC_EXPORT uint32_t MurocGetBand(uint32_t handle, uint32_t* band) {
    return answer(handle, band, [&](Target&, uint32_t& out) -> uint32_t {
        out = recordOf(handle).band;
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocSetBand(uint32_t handle, uint32_t band) {
    Target t;
    // This check keeps handle 0 from changing the machine settings record, which changeRecord
    // would accept.
    if (const uint32_t err = targetOf(handle, t)) return err;
    if (band != kBandA && band != kBandBG && band != kBandAll) return kInvalidArgument;
    return changeRecord(handle, [&](intelsim::AdapterRecord& r) { r.band = band; });
}

MUROC_EXPORT uint32_t MurocGetSignal(uint32_t handle, MUROC_SIGNAL* signal) {
    return answer(handle, signal, [&](Target& t, MUROC_SIGNAL& out) -> uint32_t {
        const sim::Link link = sim::linkOf(t.world, *t.adapter);
        // link.network is read only after this check, so the signal calls fail without a link
        // instead of answering a level.
        if (!link.connected()) return kFailure;
        out = MUROC_SIGNAL{};
        out.level = signalLevel(link.network->signal);
        // The dBm value keeps its bits in an unsigned field: -60 is stored as 0xFFFFFFC4, with
        // level 6. A caller must cast it back to a signed number.
        out.parameter = uint32_t(link.network->signal);
        return 0;
    });
}

MUROC_EXPORT uint32_t MurocGetSupportedRates(uint32_t handle, uint32_t* mask) {
    return answer(handle, mask, [&](Target& t, uint32_t& out) -> uint32_t {
        // Bits 0 to 7: 1, 2, 5.5, 6, 9, 11, 12, 18 Mbit/s; bits 9 to 12: 24, 36, 48, 54 Mbit/s.
        uint32_t bits = 0;
        // 0x27 sets bits 0, 1, 2 and 5, that is 1, 2, 5.5 and 11 Mbit/s. 0x1ED8 for band A leaves
        // exactly those out, and 0x1EFF for band G holds both groups. Bit 8 stays clear in all
        // three masks. The masks are joined, so an adapter with B and A answers the same 0x1EFF as
        // one with G.
        if (t.adapter->hasBand(sim::Band::B)) bits |= 0x27;
        if (t.adapter->hasBand(sim::Band::G)) bits |= 0x1EFF;
        if (t.adapter->hasBand(sim::Band::A)) bits |= 0x1ED8;
        out = bits;
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocGetCurrentRate(uint32_t handle, uint32_t* rate) {
    return answer(handle, rate, [&](Target& t, uint32_t& out) -> uint32_t {
        const sim::Link link = sim::linkOf(t.world, *t.adapter);
        if (!link.connected()) return kFailure;
        // This is the top rate of the link's band, not a measured one: 11 Mbit/s for B and 54
        // Mbit/s for the others.
        out = link.type == sim::Band::B ? 11000000 : 54000000;  // bit/s
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocGetTxPowerLevels(uint32_t handle, MUROC_TX_POWER_LEVELS* levels) {
    return answer(handle, levels, [&](Target&, MUROC_TX_POWER_LEVELS& out) -> uint32_t {
        // The leading 5 must match the number of levels listed. They are the same for each
        // adapter, and MurocGetTxPower answers the highest of them.
        out = MUROC_TX_POWER_LEVELS{5, {1, 5, 20, 50, 100}};
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocGetTxPower(uint32_t handle, uint32_t* power) {
    return answer(handle, power, [&](Target&, uint32_t& out) -> uint32_t {
        out = 100;
        return 0;
    });
}

// A linked adapter has the address that the network's DHCP server gives it.
MUROC_EXPORT uint32_t MurocGetAdapterInformation(uint32_t handle, MUROC_ADAPTER_INFORMATION* info) {
    return answer(handle, info, [&](Target& t, MUROC_ADAPTER_INFORMATION& out) -> uint32_t {
        out = MUROC_ADAPTER_INFORMATION{};
        // An adapter without a link is no error here: the call returns 0 with the cleared record,
        // where MurocGetSignal would fail.
        if (sim::linkOf(t.world, *t.adapter).connected()) {
            out.addressKnown = 1;
            std::strcpy(out.address, "192.168.1.2");
        }
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocGetConnectionStatus(uint32_t handle, uint32_t* status) {
    return answer(handle, status, [&](Target& t, uint32_t& out) -> uint32_t {
        // Being unlinked is an answer, 0, and not an error. MurocGetAssociationState makes the
        // same test and differs only in the value it gives for a link.
        out = sim::linkOf(t.world, *t.adapter).connected() ? kConnected : 0;
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocGetCurrentProfile(uint32_t handle, MUROC_CURRENT_PROFILE* profile) {
    return answer(handle, profile, [&](Target& t, MUROC_CURRENT_PROFILE& out) -> uint32_t {
        const sim::Link link = sim::linkOf(t.world, *t.adapter);
        if (!link.connected()) return kNotAssociated;
        // The SSID comes from the link, while the profile's name and security values come from the
        // record that MurocApplyProfile wrote, in the profile's own numbers rather than the air's
        // modes.
        const intelsim::AdapterRecord r = recordOf(handle);
        out = MUROC_CURRENT_PROFILE{};
        // Longer names are cut; the byte that strncpy leaves alone is zero from the reset above,
        // so the text always ends.
        std::strncpy(out.name, r.profile.c_str(), sizeof out.name - 1);
        std::strncpy(out.ssid, link.ssid.c_str(), sizeof out.ssid - 1);
        out.ieee8021x = r.ieee8021x;
        out.encryption = r.encryption;
        out.authentication = r.authentication;
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocGetAssociationState(uint32_t handle, uint32_t* state) {
    return answer(handle, state, [&](Target& t, uint32_t& out) -> uint32_t {
        out = sim::linkOf(t.world, *t.adapter).connected() ? kAssociated : 0;
        return 0;
    });
}

MUROC_EXPORT uint32_t MurocApplyProfile(uint32_t handle, const INTEL_WLAN_PROFILE* profile, uint32_t, uint32_t,
                                        uint32_t) {
    Target t;
    // A null profile is refused before the world is read.
    if (const uint32_t err = profile ? targetOf(handle, t) : kInvalidArgument) return err;
    const intelsim::AdapterRecord before = recordOf(handle);
    // The client must have called MurocRegister and then MurocSetReadyForProfile with a nonzero
    // value; until then nothing is changed.
    if (!before.ready) return kFailure;
    const std::string guid = t.adapter->guid;
    const std::string ssid = fieldOf(profile->ssid, sizeof profile->ssid);
    const sim::Applied applied = appliedOf(*profile);
    if (sim::updateWorld([&](sim::World& w) {
            sim::AdapterState& s = w.state.adapter(guid);
            s.applied = applied;
            s.ssid = ssid;
            // The access point of an earlier join must not carry over to the new network.
            s.bssid.reset();
            return platform::kErrorSuccess;
        }))
        return kFailure;
    // The record follows only once the world has taken the profile, so a failed update does not
    // leave MurocGetCurrentProfile with a name that was never applied. If this second step fails,
    // the call reports kFailure though the air already has the profile.
    return changeRecord(handle, [&](intelsim::AdapterRecord& r) {
        r.profile = fieldOf(profile->name, sizeof profile->name);
        r.authentication = profile->authentication;
        r.encryption = profile->encryption;
        r.ieee8021x = profile->ieee8021x;
    });
}
// Clears what the adapter presents and whom it joins, but leaves the record alone: registration
// and readiness stay, so a client can apply another profile without taking the adapter over again.
MUROC_EXPORT uint32_t MurocStopConnection(uint32_t handle) {
    Target t;
    if (const uint32_t err = targetOf(handle, t)) return err;
    return sim::updateWorld([&](sim::World& w) {
        sim::AdapterState& s = w.state.adapter(t.adapter->guid);
        s.applied = sim::Applied{};
        s.ssid.clear();
        s.bssid.reset();
        return platform::kErrorSuccess;
    })
               ? kFailure
               : 0;
}

MUROC_EXPORT uint32_t MurocGetRegistration(uint32_t handle, uint32_t* state) {
    return answer(handle, state, [&](Target&, uint32_t& out) -> uint32_t {
        out = recordOf(handle).registered ? 1 : 0;
        return 0;
    });
}
MUROC_EXPORT uint32_t MurocRegister(uint32_t handle, uint32_t, uint32_t) {
    Target t;
    if (const uint32_t err = targetOf(handle, t)) return err;
    // Nothing in this library sets registered back to false, so registering twice changes nothing
    // and giving up readiness keeps the registration.
    return changeRecord(handle, [](intelsim::AdapterRecord& r) { r.registered = true; });
}
MUROC_EXPORT uint32_t MurocGetReadyForProfile(uint32_t handle, uint32_t* state) {
    return answer(handle, state, [&](Target&, uint32_t& out) -> uint32_t {
        out = recordOf(handle).ready ? 1 : 0;
        return 0;
    });
}
// Only a registered client may take the adapter over.
MUROC_EXPORT uint32_t MurocSetReadyForProfile(uint32_t handle, uint32_t on) {
    Target t;
    if (const uint32_t err = targetOf(handle, t)) return err;
    // The check also applies when readiness is given up, so an unregistered client fails whatever
    // value it passes.
    if (!recordOf(handle).registered) return kFailure;
    return changeRecord(handle, [&](intelsim::AdapterRecord& r) { r.ready = on != 0; });
}

MUROC_EXPORT uint32_t MurocGetHardwareRevision(uint32_t handle, MUROC_HW_REVISION* revision) {
    return answer(handle, revision, [&](Target& t, MUROC_HW_REVISION& out) -> uint32_t {
        // Only this field is written; the caller's structure is not cleared first, as it is in the
        // calls that fill larger records.
        out.revision = t.adapter->revision;
        return 0;
    });
}

// ORD makes both halves of an entry from one suffix: ORD(GetBand) pairs kOrdGetBand with
// "MurocGetBand". A suffix without a constant does not compile, but the string is not checked
// against the functions above, so renaming one means changing its entry too. The entry with the
// null name ends the table and must stay last.
MUROC_EXPORT const platform::OrdinalEntry vd_ordinal_table[] = {
#define ORD(name) \
    { kOrd##name, "Muroc" #name }
    ORD(ApplyProfile),
    ORD(StopConnection),
    ORD(GetApiVersion),
    ORD(GetAdapterList),
    ORD(GetCurrentProfile),
    ORD(GetAssociationState),
    ORD(GetConnectionStatus),
    ORD(GetSetting),
    ORD(GetTxPowerLevels),
    ORD(GetTxPower),
    ORD(GetAdapterInformation),
    ORD(GetHardwareRevision),
    ORD(GetRadioSwitch),
    ORD(GetBand),
    ORD(GetRadioState),
    ORD(GetReadyForProfile),
    ORD(GetRegistration),
    ORD(GetSignal),
    ORD(GetSupportedRates),
    ORD(GetCurrentRate),
    ORD(Register),
    ORD(SetSetting),
    ORD(SetBand),
    ORD(SetRadioState),
    ORD(SetReadyForProfile),
#undef ORD
    {0, nullptr}};
