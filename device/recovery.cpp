// The recovery exports: the wireless adapter's TCP/IP and NetBT settings and the stored
// profiles saved so that they can be restored, and the WZC preferred networks of an old
// installation. The saved state lives in this process (the open recovery keys and the profile
// files): a restore takes effect in the process that made the backup.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/data_cipher.h"
#include "common/vdlancmn.h"
#include "device/adapters.h"
#include "device/library_log.h"
#include "device/registry_paths.h"
#include "device/vdlandev.h"
#include "device/wzc_control.h"
#include "platform/core/error.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/sync/sync.h"

namespace {

using platform::device::Scope;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
using namespace vdlandev;

constexpr const char* kRecoveryParent = "Korvine";
constexpr const char* kRecoveryName = "RecoverWirelessNetwork";
constexpr uint32_t kFirstGeneration = 0x1000000;

struct RecoverInfo {
    std::string adapter;
    std::array<std::filesystem::path, 2> files;  // the shared and the personal profiles' backup
    Key recovery;
    std::array<Key, 4> keys;  // key1 Tcpip, key2 NetBT, key3 WZC, key4 unused
    std::unique_ptr<WzcControl> wzc;
};

RecoverInfo& state() {
    static RecoverInfo info;
    return info;
}

// The adapter of a backup: the only table-listed adapter, else the first Atheros one.
std::string chooseAdapter() {
    ADAPTER_ENTRY entries[3]{};
    uint32_t count = 3;
    if (listAdapters(kListKnown, Scope::Present, count, entries) || count == 0) return {};
    if (count == 1) return entries[0].name;
    for (uint32_t i = 0; i < count; ++i)
        if (entries[i].vendorType == kVendorAtheros) return entries[i].name;
    return {};
}

platform::HostError createRecoveryKeys(RecoverInfo& s) {
    if (const platform::HostError err = Key::create(Hive::CurrentUser,
                                                    std::string(kRecoveryParent) + "\\" + kRecoveryName, s.recovery))
        return err;
    for (size_t i = 0; i < s.keys.size(); ++i)
        if (const platform::HostError err = s.recovery.createSubKey("key" + std::to_string(i + 1), s.keys[i]))
            return err;
    return platform::kErrorSuccess;
}

// Every value of from into to; a key that cannot be opened with all access is skipped.
void copyValues(const Key& from, const Key& to) {
    std::string name;
    uint32_t type = 0;
    std::vector<uint8_t> data;
    for (uint32_t i = 0; from.enumValue(i, name, &type, &data) == platform::kErrorSuccess; ++i) {
        if (name.size() > 511) continue;
        if (const platform::HostError err = to.setValue(name, type, data); err != platform::kErrorSuccess)
            log().Error("Recovery value %s not copied. [0x%x]", name.c_str(), err.code());
    }
}

void copyFromMachine(const std::string& path, const Key& to) {
    Key from;
    if (Key::open(Hive::LocalMachine, path, Access::All, from) == platform::kErrorSuccess) copyValues(from, to);
}

void copyToMachine(const Key& from, const std::string& path) {
    Key to;
    if (from.valid() && Key::open(Hive::LocalMachine, path, Access::All, to) == platform::kErrorSuccess)
        copyValues(from, to);
}

// The profile tool, waited for without limit; its exit code, or -1 when it did not run.
int runTool(std::vector<std::string> args) {
    args.insert(args.begin(), "vdlancmd.exe");
    uint32_t exitCode = 0;
    const platform::HostError err = platform::runProcess(args, platform::kInfinite, exitCode);
    if (err) {
        log().Error("profile tool did not run. [%u]", err.code());
        return -1;
    }
    return int(exitCode);
}

// A new file of the user's private temporary folder, made here so that nothing else lies
// at its name; empty when it cannot be made.
std::filesystem::path newBackupFile(uint32_t kind) {
    std::filesystem::path folder;
    if (platform::temporaryFolder(folder)) return {};
    std::string name = (folder / ("vdlch0" + std::to_string(kind) + "-XXXXXX.vpf")).string();
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

}  // namespace

extern "C" {

VDLANDEV_API uint32_t SaveInfo() {
    RecoverInfo& s = state();
    s.adapter = chooseAdapter();
    if (const platform::HostError err = createRecoveryKeys(s))
        log().Error("recovery keys not created. [%u]", err.code());
    if (!s.adapter.empty() && s.keys[0].valid()) {
        copyFromMachine(netbtKey(s.adapter), s.keys[1]);
        copyFromMachine(tcpipKey(s.adapter), s.keys[0]);
    }
    for (uint32_t kind : {1u, 2u}) {
        std::filesystem::path& file = s.files[kind - 1];
        if (GetProfileNum(0, kind) == 0) continue;
        file = newBackupFile(kind);
        if (file.empty()) continue;
        // A backup that the tool did not write is no backup: a restore would import nothing
        // from it and keep it for ever.
        if (runTool({"/export", "/vpffile=" + file.string(), "/ptype=" + std::to_string(kind)}) == 0) continue;
        std::error_code ec;
        std::filesystem::remove(file, ec);
        file.clear();
    }
    return 0;
}

VDLANDEV_API uint32_t RestoreInfo() {
    RecoverInfo& s = state();
    const std::string adapter = chooseAdapter();
    if (!adapter.empty()) {
        copyToMachine(s.keys[1], netbtKey(adapter));
        copyToMachine(s.keys[0], tcpipKey(adapter));
    }
    if (s.recovery.valid()) {
        for (Key& k : s.keys) k = Key();
        s.recovery = Key();
        Key parent;
        if (Key::open(Hive::CurrentUser, kRecoveryParent, Access::All, parent) == platform::kErrorSuccess)
            static_cast<void>(parent.deleteTree(kRecoveryName));  // a key left behind is taken next time
    }
    for (uint32_t kind : {1u, 2u}) {
        std::filesystem::path& file = s.files[kind - 1];
        if (file.empty()) continue;
        // The shared profiles' option is written without its slash, as the tool has always taken it.
        const std::string type = (kind == 1 ? "ptype=" : "/ptype=") + std::to_string(kind);
        // A backup that the tool could not take back stays for another try.
        if (runTool({"/import", "/vpffile=" + file.string(), type}) != 0) continue;
        std::error_code ec;
        std::filesystem::remove(file, ec);
        file.clear();
    }
    return 0;
}

VDLANDEV_API uint32_t SaveWzcProfile() {
    uint32_t machineVersion = 0, userVersion = 0;
    GetOldVeradynVer(1, &machineVersion);
    const uint32_t result = GetOldVeradynVer(0, &userVersion);
    if (machineVersion != kFirstGeneration && userVersion != kFirstGeneration) return result;

    RecoverInfo& s = state();
    s.adapter = chooseAdapter();
    if (s.adapter.empty()) return 1;
    if (const platform::HostError err = createRecoveryKeys(s))
        log().Error("recovery keys not created. [%u]", err.code());
    {
        // Only made to be there for WZC; the backup below does not need it.
        Key interface;
        static_cast<void>(Key::create(Hive::LocalMachine, wzcInterfacesKey() + "\\" + s.adapter, interface));
    }
    const WzcVersion* version = wzcVersion(wzcInterfaceVersion());
    if (!version) return result;
    s.wzc = std::make_unique<WzcControl>(*version);
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> eaps;
    if (s.wzc->init(s.adapter.c_str()) || s.wzc->readPreferred(basics, eaps)) {
        log().Error("WZC preferred networks not read. [0x%x]", s.wzc->status());
        return result;
    }
    // The security records hold keys: they are kept enciphered with the store's cipher.
    const CDataCipher cipher;
    // Only whole pairs are kept, numbered from 0 without a gap, and num counts them: a
    // network whose pair could not be written is left out of the backup.
    const Key& backup = s.keys[2];
    uint32_t saved = 0;
    for (size_t i = 0; i < basics.size(); ++i) {
        const std::string name = std::to_string(saved);
        const auto* basic = reinterpret_cast<const uint8_t*>(&basics[i]);
        const auto* eap = reinterpret_cast<const uint8_t*>(&eaps[i]);
        std::vector<uint8_t> sealed;
        if (const ERROR_CODE st = cipher.encipher(std::span(eap, sizeof eaps[i]), sealed); st != vdlan::kSuccess) {
            log().Error("WZC backup of a network not enciphered. [0x%x]", st);
            continue;
        }
        Key network;
        platform::HostError err = backup.createSubKey(name, network);
        if (err == platform::kErrorSuccess)
            err = network.setValue("data1", platform::registry::REG_BINARY, std::span(basic, sizeof basics[i]));
        if (err == platform::kErrorSuccess) err = network.setValue("data2", platform::registry::REG_BINARY, sealed);
        if (err != platform::kErrorSuccess) {
            log().Error("WZC backup of a network not written. [0x%x]", err.code());
            network = Key();
            static_cast<void>(backup.deleteTree(name));  // a half pair left here is overwritten by the next one
            continue;
        }
        ++saved;
    }
    if (const platform::HostError err = backup.setDword("num", saved); err != platform::kErrorSuccess)
        log().Error("WZC backup count not written. [0x%x]", err.code());
    vdlan::wipeMemory(eaps.data(), eaps.size() * sizeof(EAP_INFO));
    return result;
}

}  // extern "C"
