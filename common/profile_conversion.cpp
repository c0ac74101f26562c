/*
 * Rewrites stored wireless profiles so that their authentication, encryption and credential source
 * codes suit a control mode and an adapter vendor, and tells whether a store holds a profile that
 * a mode cannot carry. ConvertProfile changes one record pair in memory; the bulk exports read a
 * whole committed store, pass each pair through it, compute the flags from the result and write
 * everything back in one call. The check changes nothing: it hands the stored flags to an entry
 * point of the network library bound at run time. Recomputed flags carry no duplicate marks, so
 * the personal conversion has to end by setting them again.
 */
#include "common/profile_conversion.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/control_mode.h"
#include "common/duplicate_marks.h"
#include "common/library_state.h"
#include "common/network_library.h"
#include "common/profile_registry.h"
#include "common/secret_bytes.h"
#include "platform/text/text.h"

namespace vdlan {
namespace {

// The conversion tells vendor 3 from numbers outside the set, so it compares the number itself.
constexpr uint32_t kVendorIntel = uint32_t(Vendor::Intel);
constexpr uint32_t kVendorAtheros = uint32_t(Vendor::Atheros);
constexpr uint32_t kVendorOther = uint32_t(Vendor::Other);

CLogFile& log() { return libraryLog(); }

// The word at record 360: the credential source of EAP types 1 to 7.
uint32_t& source(EAP_INFO& ext) { return ext.eap.typeData.tls.source; }

// Replaces the combined codes by single ones, and the combined WPA codes become WPA, not WPA2:
// kAuthWpaPskAuto with kEncTkipAesAuto turns into kAuthWpaPsk with kEncAes. Codes that are already
// plain stay, so a second pass changes nothing.
void standardMap(BASICPROFILE_INFO& basic) {
    switch (Authentication(basic.authentication)) {
    case kAuthWpaAuto: basic.authentication = kAuthWpa; break;
    case kAuthWpaPskAuto: basic.authentication = kAuthWpaPsk; break;
    case kAuthAutoSwitch: basic.authentication = kAuthOpen; break;
    case kAuthOpen:
    case kAuthShared:
    case kAuthWpa:
    case kAuthWpaPsk:
    case kAuthWpaNone:
    case kAuthWpa2:
    case kAuthWpa2Psk: break;
    }
    if (basic.encryption == kEncTkipAesAuto) basic.encryption = kEncAes;
}

// Not the inverse of standardMap: kAuthWpa2 with kEncAes becomes kAuthWpaAuto with kEncTkipAesAuto
// here, and standardMap would turn that into kAuthWpa with kEncAes. The original choice is lost
// once the profile is written back.
void atherosMap(BASICPROFILE_INFO& basic) {
    uint32_t& auth = basic.authentication;
    // Ad hoc profiles end up with open authentication even if they were shared; only
    // infrastructure profiles get the automatic switch.
    if (auth == kAuthOpen || auth == kAuthShared) auth = basic.adhoc ? kAuthOpen : kAuthAutoSwitch;
    if (auth == kAuthWpa || auth == kAuthWpa2) auth = kAuthWpaAuto;
    else if (auth == kAuthWpaPsk || auth == kAuthWpa2Psk) auth = kAuthWpaPskAuto;
    const uint32_t enc = basic.encryption;
    if (enc == kEncTkip || enc == kEncAes || enc == kEncCkip) basic.encryption = kEncTkipAesAuto;
}

// The long WEP keys exist for Atheros adapters only. Only WEP key slots are cleared:
// slot 0 of a profile with a pre-shared key holds that key, whatever its length.
void clearLongKeys(const BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    if (basic.encryption != kEncWep && basic.encryption != kEncCkip) return;
    for (KEY_SLOT& slot : ext.keys) {
        if (slot.length != 16 && slot.length != 32) continue;
        // The slot is emptied whole, key bytes as well as length, so the unusable key does not go
        // back into the store with the record.
        slot.length = 0;
        std::memset(slot.key, 0, 65);
    }
}

void staticToUserInput(EAP_INFO& ext) {
    // With 802.1X off the source word is left as it is.
    if (ext.eap.ieee8021x != 0 && source(ext) == kSourceStatic) source(ext) = kSourceUserInput;
}

void logConversion(const BASICPROFILE_INFO& basic, uint32_t mode, uint32_t vendor) {
    CLogFile convert;
    convert.Configure("convert", nullptr);
    convert.Info("Convert Profile(%s) mode-%d ven-%d", profileName(basic).c_str(), int(mode), int(vendor));
}

using SecurityRecords = std::vector<EAP_INFO, WipingAllocator<EAP_INFO>>;

// Rewrites every committed profile of one store converted. A profile that cannot be
// read whole ends the conversion with the store as it was.
ERROR_CODE convertAll(uint32_t kind, uint32_t mode, uint32_t vendor) {
    CProfileRegistry store;
    if (store.Open(0, kind, 1) != kSuccess) return kErrRegOpen;
    uint32_t count = 0;
    if (const ERROR_CODE status = store.CountProfiles(&count); status != kSuccess) {
        log().Error("2-49-1 error.ret=%x.", status);
        return status;
    }
    // An empty store is a success and is not written.
    if (count == 0) return kSuccess;
    std::vector<BASICPROFILE_INFO> basics;
    SecurityRecords exts;
    // Room for all records is taken at once, so running out of memory shows here, before any
    // profile is read, and the security records are not moved about as the vector grows.
    try {
        basics.reserve(count);
        exts.reserve(count);
    } catch (const std::bad_alloc&) {
        log().Error("2-49-2 error.ret=%x.", kErrOutOfMemory);
        return kErrOutOfMemory;
    }
    for (uint32_t position = 0; position < count; ++position) {
        BASICPROFILE_INFO basic{};
        const ERROR_CODE read = store.ReadProfile(0, position, &basic, nullptr);
        // The store ended before count. Leaving before either vector grows keeps the two the same
        // length, which matters because WriteProfiles pairs them by index.
        if (read == kErrProfileNotFound) break;
        // The record goes on as far as it was read: a failed read leaves no id, and the
        // security record of no id ends the conversion below.
        if (read != kSuccess) log().Warn("2-49-3 warnning.ret=%x.", read);
        // The record is read straight into the wiping vector, so there is no separate local copy
        // of its keys to clear.
        EAP_INFO& ext = exts.emplace_back();
        if (const ERROR_CODE status = store.ReadExtInfo(basic.profileId, &ext, nullptr); status != kSuccess) {
            log().Error("2-49-4 error.ret=%x.", status);
            return status;
        }
        ConvertProfile(&basic, &ext, mode, vendor);
        // Has to follow ConvertProfile, since the flags are computed from the converted codes.
        basic.modeChkFlags = SelectModeChkFlg(&basic, &ext);  // the personal marks are set again afterwards
        basics.push_back(basic);
    }
    // Nothing has been written up to here, so each early return above leaves the store untouched.
    // The 0 has the set replace the stored profiles; the file import passes 1 to append.
    const ERROR_CODE status = store.WriteProfiles(uint32_t(basics.size()), 0, basics.data(), exts.data());
    if (status != kSuccess) log().Error("2-49-5 error.ret=%x.", status);
    return status;
}

// 1 when IsInvalidProfile2 refuses a profile of the store; 0 when it refuses none or
// the store cannot be read.
uint32_t holdsInvalid(uint32_t kind, IsInvalidProfile2Proc invalid, uint32_t mode, uint32_t vendor, bool& opened) {
    CProfileRegistry store;
    // opened lets the caller tell a store that could not be opened from one without an invalid
    // profile, as both answer 0.
    opened = store.Open(0, kind, 0) == kSuccess;
    if (!opened) return 0;
    uint32_t count = 0;
    if (const ERROR_CODE status = store.CountProfiles(&count); status != kSuccess) {
        log().Error("2-48-2 error.ret=%x.", status);
        return 0;
    }
    for (uint32_t position = 0; position < count; ++position) {
        BASICPROFILE_INFO basic{};
        const ERROR_CODE read = store.ReadProfile(0, position, &basic, nullptr);
        if (read == kErrProfileNotFound) break;
        if (read != kSuccess) {
            log().Warn("2-48-3 warnning.ret=%x.", read);
            // Unlike convertAll, a profile that cannot be read is just skipped: nothing is written
            // back, so none can be lost by it.
            continue;
        }
        // Judges the flags as stored, not computed afresh, so the answer is only as current as the
        // last write of the profile.
        if (invalid(basic.modeChkFlags, mode, vendor) != 0) {
            log().Warn("2-48-4 warnning.pname=%s.", profileName(basic).c_str());
            return 1;
        }
    }
    return 0;
}

}  // namespace
}  // namespace vdlan

using namespace vdlan;

extern "C" {

// The vendor picks the branch, then the mode. Intel gets the plain codes in every mode; Atheros
// gets them under WZC and its automatic codes otherwise. Vendor 3 is changed under WZC only. A
// number outside the set has just its static credentials changed, also under WZC only.
VDLANCMN_API void ConvertProfile(BASICPROFILE_INFO* basic, EAP_INFO* ext, uint32_t mode, uint32_t vendor) {
    if (!basic || !ext) return;
    const bool wzc = controlModeOf(mode) == ControlMode::Wzc;
    if (vendor == kVendorIntel || vendor == kVendorAtheros) {
        if (wzc || vendor == kVendorIntel) standardMap(*basic);
        if (wzc) {
            // Not covered by the next call: staticToUserInput needs 802.1X to be on, while this
            // type changes its source even when it is off.
            if (ext->eap.eapType == kEapPeapMschapv2 && source(*ext) == kSourceStatic) source(*ext) = kSourceUserInput;
            staticToUserInput(*ext);
        } else if (vendor == kVendorAtheros) {
            atherosMap(*basic);
            if (is8021xProfile(*basic, *ext)) {
                // Of the 802.1X types only these two change here: TLS moves from smart card to
                // certificate and loses its stored user name, and PEAP-GTC asks the user in place
                // of static credentials. Other types keep their source.
                if (ext->eap.eapType == kEapTls && source(*ext) == kSourceSmartCard) {
                    source(*ext) = kSourceCertificate;
                    std::memset(ext->eap.typeData.tls.userName, 0, sizeof ext->eap.typeData.tls.userName);
                } else if (ext->eap.eapType == kEapPeapGtc && source(*ext) == kSourceStatic) {
                    source(*ext) = kSourceUserInput;
                }
            }
        }
    } else if (wzc) {
        if (vendor == kVendorOther) {
            standardMap(*basic);
            clearLongKeys(*basic, *ext);
        }
        staticToUserInput(*ext);
    }
    logConversion(*basic, mode, vendor);
}

VDLANCMN_API uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO* ext) {
    if (!basic || !ext) return 0;
    return modeCheckFlags(*basic, *ext);
}

VDLANCMN_API ERROR_CODE ConvertAllShareProfiles(uint32_t mode, uint32_t vendor) {
    const ERROR_CODE status = convertAll(kKindShared, mode, vendor);
    if (status != kSuccess) log().Error("1-50-2 Shared Profiles convert error.");
    return status;
}

VDLANCMN_API ERROR_CODE ConvertAllUserProfiles(uint32_t mode, uint32_t vendor) {
    const ERROR_CODE status = convertAll(kKindPersonal, mode, vendor);
    if (status != kSuccess) {
        log().Error("1-56-1 my Profiles convert error.");
        return status;
    }
    // convertAll has overwritten the flags that carry the marks. An empty store also gets here,
    // while a failed conversion returns above and leaves the marks alone.
    MarkDuplicateProfiles();
    return kSuccess;
}

// The first two parameters are ignored. A 0 can also mean that the question could not be settled,
// because the entry point is missing or a store did not open.
VDLANCMN_API uint32_t IsExtProfile(uint32_t, uint32_t, uint32_t mode, uint32_t vendor) {
    platform::HostError code;
    const auto invalid = networkEntry<IsInvalidProfile2Proc>(kIsInvalidProfile2, code);
    if (!invalid) {
        log().Error("2-48-1 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
        return 0;
    }
    // Held until the function returns, so both stores are read within one scope.
    const StoreReadScope scope;
    bool opened = false;
    if (holdsInvalid(kKindPersonal, invalid, mode, vendor, opened)) return 1;
    // Without the personal store the shared one is not looked at.
    if (!opened) return 0;
    return holdsInvalid(kKindShared, invalid, mode, vendor, opened);
}

}  // extern "C"
