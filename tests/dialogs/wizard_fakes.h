/*
 * Lets the wizard run without a driver, an adapter or a profile store: tests set the answers as
 * plain fields, run the wizard, then read back what it asked for. The API fake keeps the lock
 * state and copies of each write, and the host fake appends to the same call list, so one vector
 * shows the order of steps across both interfaces. The rig builds the fakes before the wizard that
 * receives them, and message boxes land in the security rig's box.
 */
#pragma once
// Fakes of the wizard's library calls and of the program around it, and a rig that holds one
// wizard with them.
#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/dialogs/profile_wizard.h"
#include "common/log_file.h"
#include "tests/dialogs/dialog_fakes.h"

namespace vdtest {

struct FakeWizardApi final : vddialogs::IWizardApi {
    uint32_t SsidDuplicateCheck(uint32_t, const char* ssid, uint32_t adhoc) override {
        // The key is the pair of SSID and network type, so an SSID taken as infrastructure is
        // still free as ad hoc.
        return takenSsids.count({ssid, adhoc}) ? 1 : 0;
    }
    uint32_t ProfileDuplicateCheck(uint32_t, const char* name) override { return takenNames.count(name) ? 1 : 0; }
    uint32_t GetProfileNum(uint32_t, uint32_t kind) override {
        // Notes whether the lock was held at each count, so a test can prove that counting happens
        // under it.
        countedLocked.push_back(locked);
        return counts[kind];
    }
    uint32_t SetAllProfileInfo(uint32_t saved, uint32_t count, uint32_t add, uint32_t kind, BASICPROFILE_INFO* basic,
                               EAP_INFO* ext) override {
        calls.push_back("write");
        // The records are copied before the id is set below, so a stored write shows exactly what
        // the wizard passed in.
        writes.push_back({saved, count, add, kind, locked, *basic, *ext});
        if (writeStatus == 0) basic->profileId = 0x2001;
        return writeStatus;
    }
    uint32_t IsShareProfilePossible(BASICPROFILE_INFO*, EAP_INFO*) override { return shareable; }
    // Derived from the authentication, so a test can tell that the flags were computed from the
    // record being written.
    uint32_t SelectModeChkFlg(BASICPROFILE_INFO* basic, EAP_INFO*) override { return basic->authentication + 0x100; }
    void ConvertProfile(BASICPROFILE_INFO* basic, EAP_INFO*, uint32_t mode, uint32_t vendor) override {
        calls.push_back("convert " + std::to_string(mode) + " " + std::to_string(vendor));
        // A mark that lets a test see that the converted record, and not an earlier copy, reaches
        // the write.
        basic->reserved = 0xC0;
    }
    uint32_t ScanTargetDetails(BASICPROFILE_INFO* basic, EAP_INFO* ext) override {
        ++scans;
        // With scanFill off the records stay as the wizard handed them over, which exposes values
        // it failed to clear beforehand.
        if (scanFill) {
            basic->authentication = scanAuthentication;
            basic->encryption = scanEncryption;
            ext->eap.ieee8021x = scan8021x;
        }
        return scanAnswer;
    }
    uint32_t IsInvalidProfile2(uint32_t flags, uint32_t mode, uint32_t vendor) override {
        invalidAsked.push_back({flags, mode, vendor});
        return wzcLacks;
    }
    uint32_t IsSsoInstall() override { return 0; }
    bool LockProfiles(uint32_t milliseconds) override {
        lockWaits.push_back(milliseconds);
        locked = lockHeld;
        return lockHeld;
    }
    void UnlockProfiles() override { locked = false; }

    struct Write {
        uint32_t saved, count, add, kind;
        bool locked;
        BASICPROFILE_INFO basic;
        EAP_INFO ext;
    };
    std::set<std::pair<std::string, uint32_t>> takenSsids;
    std::set<std::string> takenNames;
    std::map<uint32_t, uint32_t> counts;
    std::vector<bool> countedLocked;
    uint32_t writeStatus = 0;
    std::vector<Write> writes;
    std::vector<std::string> calls;
    uint32_t shareable = 1;
    uint32_t scanAnswer = 1;
    bool scanFill = false;
    uint32_t scanAuthentication = 0, scanEncryption = 0, scan8021x = 0;
    int scans = 0;
    uint32_t wzcLacks = 0;
    std::vector<std::array<uint32_t, 3>> invalidAsked;
    bool lockHeld = true;
    bool locked = false;
    std::vector<uint32_t> lockWaits;
};

struct FakeWizardHost final : vddialogs::IWizardHost {
    explicit FakeWizardHost(FakeWizardApi& api) : api_(api) {}
    std::optional<NETWORK_ENTRY> ScanEntry(int item) override {
        const auto found = entries.find(item);
        if (found == entries.end()) return std::nullopt;
        return found->second;
    }
    uint32_t CurrentControlMode() override { return controlMode; }
    uint32_t AdapterVendor() override { return vendor; }
    uint32_t ShiftToVendorMode() override {
        api_.calls.push_back("shift");
        // The mode moves only on success, so later calls see the vendor's number as the current
        // mode.
        if (shiftStatus == 0) controlMode = vendor;
        return shiftStatus;
    }
    uint32_t CheckFunctionDialog(uint32_t mode) override {
        api_.calls.push_back("check " + std::to_string(mode));
        return checkStatus;
    }
    uint32_t InitializeAdapter(uint32_t mode) override {
        api_.calls.push_back("init " + std::to_string(mode));
        return initStatus;
    }
    void ShowErrorMessage(uint32_t status, uint32_t id) override { errors.push_back({status, id}); }
    uint32_t MaxItems() override { return maxItems; }

    std::map<int, NETWORK_ENTRY> entries;
    uint32_t controlMode = 1, vendor = 1;
    uint32_t shiftStatus = 0, checkStatus = 0, initStatus = 0;
    std::vector<std::pair<uint32_t, uint32_t>> errors;
    uint32_t maxItems = 20;

private:
    FakeWizardApi& api_;
};

inline NETWORK_ENTRY scanEntry(const char* ssid, uint32_t adhoc = 0, uint32_t privacy = 1) {
    NETWORK_ENTRY entry{};
    // The entry starts zeroed and the last byte is left alone, so a cut SSID still ends in a null.
    std::strncpy(entry.ssid, ssid, sizeof entry.ssid - 1);
    entry.adhoc = adhoc;
    entry.privacy = privacy;
    return entry;
}

// Member order matters: host binds to api, and wizard takes all the others, so it has to come
// last.
struct WizardRig {
    WizardRig() { security.context.vendorModeUsable = true; }
    SecurityRig security;
    FakeWizardApi api;
    FakeWizardHost host{api};
    CLogFile log;
    vddialogs::CProfileWizard wizard{{api, host, security.context, log}};
    std::vector<uint32_t>& shown() { return security.box.ids; }
};

}  // namespace vdtest
