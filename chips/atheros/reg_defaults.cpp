/*
 * Finds the installed network adapters with a supported PCI id in the registry and writes a
 * default configuration below the key of each. Apply walks the adapter keys, reads each
 * ComponentId and runs the four writers on a match, each only when the one before it succeeded.
 * Their order matters: WriteDwordRows creates the Cfg00 key, which the two writers after it only
 * open. Within a table a failed value does not stop the rows that follow; it only makes the writer
 * answer false.
 */
#include "chips/atheros/reg_defaults.h"

#include <cstring>
#include <span>
#include <string_view>

#include "platform/text/text.h"

namespace vdchip02 {

namespace {

using namespace platform::registry;

// The device setup class of network adapters; its adapter subkeys are numbered 0000, 0001 and so
// on.
constexpr const char* kDriverPath = "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";
constexpr const char* kConfigurations = "CustomParams\\Configurations";
constexpr const char* kCfg00 = "CustomParams\\Configurations\\Cfg00";
constexpr const char* kComponentIds[] = {"pci\\ven_168c&dev_0013", "pci\\ven_168c&dev_001b", "pci\\ven_168c&dev_001c"};
// The length of each id above, so the comparison covers vendor and device and ignores what follows
// them, such as a subsystem or revision part. An id of another length added to the list would
// never match.
constexpr size_t kComponentIdCompared = 21;
constexpr uint32_t kSubKeyNameBuffer = 5;  // characters, with the NUL
constexpr uint32_t kComponentIdBuffer = 260;

// "default" in katakana, Shift-JIS.
constexpr char kDefaultName[] = "\x83\x66\x83\x74\x83\x48\x83\x8B\x83\x67";
// Five characters of two bytes each and the NUL.
static_assert(sizeof kDefaultName == 11);

// The writers stop at the row with an empty name, so both tables must keep their last row.
struct DwordRow {
    char name[32];
    uint32_t value;
};
static_assert(sizeof(DwordRow) == 36);

// A value has room for 19 characters and the NUL; the 16-digit length texts fit.
struct TextRow {
    char name[30];
    char value[20];
};
static_assert(sizeof(TextRow) == 50);

constexpr DwordRow kDwordRows[] = {
    {"Version", 4},
    {"MixedPrivacyAllow", 0},
    {"AutoSort", 0xFFFFFFFF},
    {"NetworkConnectionType", 1},
    {"PowerManagement", 2},
    {"EnableSecurity", 0},
    {"DynamicSecurity", 0},
    {"HexEntry", 0},
    {"DefaultKey", 0xFFFFFFFF},
    {"EapSelection", 0},
    {"leapUserNameLength", 0},
    {"leapUseWndwsUserInfo", 1},
    {"leapNoConnectWOLogin", 1},
    {"IncludeWindowsLogon", 1},
    {"leapTimeout", 90},
    {"PromptForCredentials", 0},
    {"ManualLogin", 0},
    {"AllowEAPFASTAutoProvision", 0},
    {"WPA", 0},
    {"PEAPGTCTokenOrStatic", 1},
    {"HexEntryPp", 0},
    {"AdvancedAuthenticationType", 0},
    {"NetBand", 31},
    {"EncryptionAlg", 4},
    {"scanType", 2},
    {"tpcBG", 40},
    {"tpcA", 32},
    {"QoS", 1},
    {"XR", 0},
    {"AdHocBand", 15},
    {"AdHocChannel", 0},
    {"Preamble", 1},
    {"NdisAuthType", 3},
    {"UseMachineInfo", 0},
    {"CfgType", 0},
    {"", 0},
};

// The "...Length" rows hold the driver's stored length of an empty secret field.
constexpr TextRow kTextRows[] = {
    {"ConfigurationName", "\x83\x66\x83\x74\x83\x48\x83\x8B\x83\x67"},
    {"NetworkName", "Korvine"},
    {"NetworkName2", ""},
    {"NetworkName3", ""},
    {"ClientName", "default client"},
    {"leapUserName", ""},
    {"leapDomain", ""},
    {"leapUserPasswd", ""},
    {"leapUserPasswdLength", "00000000000000A0"},
    {"AdvancedCertificate", ""},
    {"AdvancedUserName", ""},
    {"AdvancedPassword", ""},
    {"AdvancedPasswdLength", "00000000000000A0"},
    {"Certificate", ""},
    {"CA", ""},
    {"CfgOwner", ""},
    {"CfgGroup", ""},
    {"DomainName", ""},
    {"EAPFASTPACInfo", ""},
    {"LoginName", ""},
    {"Passphrase", ""},
    {"PassphraseLength", "00000000000000A0"},
    {"prefBssid1", ""},
    {"prefBssid2", ""},
    {"prefBssid3", ""},
    {"prefBssid4", ""},
    {"SharedKey1", ""},
    {"SharedKey2", ""},
    {"SharedKey3", ""},
    {"SharedKey4", ""},
    {"UniqueKey", ""},
    {"UniqueKeyLength", "00000000000000A0"},
    {"SharedKey1Length", "00000000000000A0"},
    {"SharedKey2Length", "00000000000000A0"},
    {"SharedKey3Length", "00000000000000A0"},
    {"SharedKey4Length", "00000000000000A0"},
    {"", ""},
};

// Ids shorter than the compared length are refused first. Letter case is ignored, so
// "PCI\VEN_168C&DEV_0013&SUBSYS_..." matches the first id.
bool supported(std::string_view componentId) {
    if (componentId.size() < kComponentIdCompared) return false;
    for (const char* id : kComponentIds)
        if (platform::equalNoCase(componentId.substr(0, kComponentIdCompared), id)) return true;
    return false;
}

}  // namespace

// For REG_SZ the size counts the terminating NUL, so callers pass the sizeof of the array and not
// the text length.
bool CAtherosRegDefaults::Set(const Key& key, const char* name, uint32_t type, const void* data, uint32_t size) {
    const platform::HostError status = key.setValue(name, type, std::span(static_cast<const uint8_t*>(data), size));
    if (status == platform::kErrorSuccess) return true;
    log_.Error("Failed to set reg value(%s).code=%x.", name, status.code());
    return false;
}

bool CAtherosRegDefaults::WriteConfigurations(const Key& driver) {
    Key key;
    // Opened, not created: an adapter without this key fails here, before any value is written.
    if (const platform::HostError status = driver.openSubKey(kConfigurations, Access::All, key)) {
        log_.Error("Failed to open reg key(%s).code=%x.", kConfigurations, status.code());
        return false;
    }
    bool ok = true;
    for (const char* name :
         {"AutoSelect", "MajorVersion", "MinorVersion", "SelectedConfigurationIndex", "SilentLEAPAuthentication"}) {
        // MajorVersion gets 2, the other four values 0.
        const uint32_t value = std::strcmp(name, "MajorVersion") == 0 ? 2 : 0;
        // The &= evaluates Set in every round, so the remaining values are written after a failure
        // too.
        ok &= Set(key, name, REG_DWORD, &value, sizeof value);
    }
    // The same bytes as the ConfigurationName row of kTextRows, so the selected name is that of
    // Cfg00.
    ok &= Set(key, "SelectedConfigurationName", REG_SZ, kDefaultName, sizeof kDefaultName);
    return ok;
}

bool CAtherosRegDefaults::WriteDwordRows(const Key& driver) {
    Key key;
    if (const platform::HostError status = driver.createSubKey(kCfg00, key)) {
        log_.Error("Failed to create reg key(%s).code=%x.", kCfg00, status.code());
        return false;
    }
    bool ok = true;
    for (const DwordRow* row = kDwordRows; row->name[0]; ++row)
        ok &= Set(key, row->name, REG_DWORD, &row->value, sizeof row->value);
    return ok;
}

bool CAtherosRegDefaults::WriteTextRows(const Key& driver) {
    Key key;
    if (const platform::HostError status = driver.openSubKey(kCfg00, Access::All, key)) {
        log_.Error("Failed to open reg Cfg00 key.code=%x.", status.code());
        return false;
    }
    bool ok = true;
    // The whole 20-byte field is stored, padding included: "Korvine" goes in as 7 characters and
    // 13 NULs.
    for (const TextRow* row = kTextRows; row->name[0]; ++row)
        ok &= Set(key, row->name, REG_SZ, row->value, sizeof row->value);
    return ok;
}

// abolt belongs to the adapter key itself, XR to its Cfg00 key, where the DWORD rows have already
// put the same 0.
bool CAtherosRegDefaults::WriteDriverValues(const Key& driver) {
    const uint32_t abolt = 191, xr = 0;
    if (!Set(driver, "abolt", REG_DWORD, &abolt, sizeof abolt)) return false;
    Key key;
    if (const platform::HostError status = driver.openSubKey(kCfg00, Access::All, key)) {
        log_.Error("Failed to open reg Cfg00 key.code=%x.", status.code());
        return false;
    }
    return Set(key, "XR", REG_DWORD, &xr, sizeof xr);
}

uint32_t CAtherosRegDefaults::Apply() {
    Key root;
    if (const platform::HostError status = Key::open(Hive::LocalMachine, kDriverPath, Access::Read, root)) {
        log_.Info("Failed to open REG_DRIVER_PATH.code=%x.", status.code());
        return 0;
    }
    uint32_t result = 0;
    std::string name;
    // The walk ends at the first index that cannot be read or at a name of five or more
    // characters. "0007" is looked at; "Properties" ends the loop, and keys listed after it are
    // not visited.
    for (uint32_t index = 0; root.enumSubKey(index, name) == platform::kErrorSuccess && name.size() < kSubKeyNameBuffer;
         ++index) {
        Key driver;
        if (const platform::HostError status = root.openSubKey(name, Access::Read, driver)) {
            log_.Warn("Failed to open key(%s).code=%x.", name.c_str(), status.code());
            continue;
        }
        char id[kComponentIdBuffer] = {};
        // One byte of the zeroed buffer is kept back, so the id is terminated even when the stored
        // value has no NUL.
        uint32_t type = 0, size = sizeof id - 1;
        // Keys without a readable ComponentId are passed over and leave the result as it was.
        if (driver.queryValue("ComponentId", &type, id, &size) != platform::kErrorSuccess) continue;
        const std::string_view componentId(id, strnlen(id, size));
        if (!supported(componentId)) continue;
        log_.Info("Finded ComponetID(%.*s).", int(componentId.size()), componentId.data());
        Key writable;
        // Full access is asked for only once the id has matched; other adapters' keys are opened
        // for reading alone.
        if (const platform::HostError status = root.openSubKey(name, Access::All, writable)) {
            log_.Warn("Failed to reopen key(%s).code=%x.", name.c_str(), status.code());
            result = 0;
            continue;
        }
        const bool ok = WriteConfigurations(writable) && WriteDwordRows(writable) && WriteTextRows(writable) &&
                        WriteDriverValues(writable);
        // Each matching adapter overwrites the result, so the last one decides: success then
        // failure gives 0, failure then success gives 1.
        result = ok ? 1 : 0;
    }
    return result;
}

}  // namespace vdchip02
