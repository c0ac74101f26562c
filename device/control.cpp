// The adapter-control exports: Atheros software, the Intel type, switching wireless adapters
// by their place in the hardware-id table, the vendor and driver version, the installed
// hardware id, and a running main program.
#include <cstdio>
#include <string>
#include <vector>

#include "device/adapters.h"
#include "device/hardware_ids.h"
#include "device/registry_paths.h"
#include "device/vdlandev.h"
#include "platform/core/error.h"
#include "platform/ipc/mapping.h"
#include "platform/ipc/window.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"
#include "platform/service/service.h"
#include "platform/sync/sync.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace {

using platform::device::Scope;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;
using namespace vdlandev;

// Answers of the switching exports.
constexpr uint32_t kListFailed = 100, kNoMemory = 101, kSwitchFailed = 102, kNoneRestarted = 104, kUnflagged = 10;

// The look-up of one adapter. The zero defaults matter: vendorInfo leaves type and flags alone
// when it finds no device, so type 0 means not found. keptOn needs a found Atheros adapter with
// the flag set; a failed look-up therefore counts as not kept on.
struct Vendor {
    bool found = false;  // the look-up named the adapter
    uint32_t type = 0, flags = 0;
    ERROR_CODE status = 0;
    bool keptOn() const { return found && type == kVendorAtheros && (flags & kFlagKeepOn); }
};

Vendor lookUpVendor(const ADAPTER_ENTRY& entry, Scope scope) {
    Vendor v;
    v.status = vendorInfo(entry.name, scope, v.type, v.flags);
    v.found = v.status == 0 && v.type != 0;
    return v;
}

// A list for the switching exports: kListFailed when it cannot be had.
uint32_t listFor(uint32_t type, Scope scope, std::vector<ADAPTER_ENTRY>& out) {
    // Running out of memory becomes an answer code here, so the exception doesn't leave the
    // exported C functions that call this. Every other failure is reduced to kListFailed, and out
    // is then empty.
    try {
        return listAdapters(type, scope, out) ? kListFailed : 0;
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
}

bool disable(const ADAPTER_ENTRY& e) { return setAdapterEnabled(e.name, false) == 0; }
bool enable(const ADAPTER_ENTRY& e) { return setAdapterEnabled(e.name, true) == 0; }

// room counts char16_t units, not bytes. The exports can't check their callers' buffers, so these
// must have the full room named at each call.
void copyWide(char16_t* out, size_t room, std::string_view text) {
    platform::copyToField(std::span(out, room), platform::toUtf16(text));
}

// The rows of the table whose devices are installed (subkeys of Enum\<bus> naming them).
std::vector<HardwareId> installedRows(bool passOverKeptOn) {
    // Keeps the table's order and holds each row at most once, since the search stops at its first
    // matching device.
    std::vector<HardwareId> out;
    for (const HardwareId& row : hardwareIds()) {
        if (passOverKeptOn && (row.flags & kFlagKeepOn)) continue;
        const std::string_view id = row.id;
        // The id is split at its first '#': "AB#cd" opens the key AB under kEnum and looks for
        // "CD" anywhere in the upper-cased names of its subkeys. A row without '#' is passed over.
        const size_t hash = id.find('#');
        Key bus;
        if (hash == std::string_view::npos ||
            Key::open(Hive::LocalMachine, std::string(kEnum) + std::string(id.substr(0, hash)), Access::Read, bus))
            continue;
        const std::string rest = platform::toUpper(id.substr(hash + 1));
        std::string name;
        for (uint32_t i = 0; bus.enumSubKey(i, name) == platform::kErrorSuccess; ++i)
            if (name.size() <= 256 && platform::toUpper(name).find(rest) != std::string::npos) {
                out.push_back(row);
                break;
            }
    }
    return out;
}

// The main program's window: the one its mapping names, else its top-level window by title.
uint32_t mainWindow() {
    // The mapping holds a single 32-bit window handle. It may be left from a window that is gone,
    // so it is used only while it still names one; otherwise the title search decides.
    platform::ipc::SharedMapping mapping;
    if (platform::ipc::SharedMapping::open("Veradynite_Main_Info", 4, mapping) == platform::kErrorSuccess &&
        platform::ipc::isWindow(mapping.load32()))
        return mapping.load32();
    return platform::ipc::findWindowByTitle("Veradynite");
}

}  // namespace

extern "C" {

VDLANDEV_API uint32_t IsAthInstalled() {
    // Either sign is enough, the service or the install key. The service is asked for with full
    // access, so a caller without those rights falls through to the registry test.
    platform::service::Manager manager;
    platform::service::Service service;
    if (platform::service::Manager::open(platform::service::Access::All, manager) == platform::kErrorSuccess &&
        manager.openService("ACS", platform::service::Access::All, service) == platform::kErrorSuccess)
        return 1;
    Key key;
    return Key::open(Hive::LocalMachine,
                     "SOFTWARE\\Atheros\\Atheros Install Program for Wireless Network Adapter Products", Access::Read,
                     key) == platform::kErrorSuccess
               ? 1
               : 0;
}

// Answers 0 without an Intel adapter, 2 for the second type and 1 for any other; an enumeration
// error comes back through the same number. Only the first Intel adapter in the list is judged.
VDLANDEV_API uint32_t GetIntelType() {
    std::vector<ADAPTER_ENTRY> list;
    if (const ERROR_CODE err = listAdapters(kListKnown, Scope::Present, list)) return err;
    for (const ADAPTER_ENTRY& e : list) {
        if (e.vendorType != kVendorIntel) continue;
        const Vendor v = lookUpVendor(e, Scope::Present);
        // The flags are compared as a whole, so an adapter with kFlagSecondType and a further flag
        // answers 1.
        return v.found && v.flags == kFlagSecondType ? 2 : 1;
    }
    return 0;
}

VDLANDEV_API uint32_t DisableWlan() {
    std::vector<ADAPTER_ENTRY> list;
    if (const uint32_t err = listFor(kListWireless, Scope::Present, list)) return err;
    // Remembers which devices the list came from. The vendor look-up must search the same set, or
    // an adapter that isn't present would not be found and its keep-on flag would be missed.
    Scope scope = Scope::Present;
    if (list.empty()) {
        scope = Scope::All;
        if (const uint32_t err = listFor(kListWireless, scope, list)) return err;
    }
    bool failed = false;
    for (const ADAPTER_ENTRY& e : list) {
        if (e.vendorType == kVendorAtheros && lookUpVendor(e, scope).keptOn()) continue;
        // A failure is noted and the remaining adapters are still switched off.
        if (!disable(e)) failed = true;
    }
    return failed ? kSwitchFailed : 0;
}

// Works in two passes. The first disables the present wireless adapters of other vendors and only
// notes whether an Atheros board without the keep-on flag is present. The second takes the known
// Atheros boards, present or not, restarts the flagged ones and disables the rest.
VDLANDEV_API uint32_t DisableWlan2() {
    std::vector<ADAPTER_ENTRY> list;
    if (const uint32_t err = listFor(kListWireless, Scope::Present, list)) return err;
    bool unflagged = false;
    for (const ADAPTER_ENTRY& e : list) {
        if (e.vendorType != kVendorAtheros) disable(e);
        else if (!lookUpVendor(e, Scope::Present).keptOn()) unflagged = true;
    }
    // Only lack of memory ends the call here. After another failure the list is empty, the loop
    // does nothing and the answer is 10 or 104, depending on the first pass.
    if (listFor(kListKnown, Scope::All, list) == kNoMemory) return kNoMemory;
    uint32_t running = kNoneRestarted;
    bool restarted = false;
    for (const ADAPTER_ENTRY& e : list) {
        if (e.vendorType != kVendorAtheros) continue;
        if (lookUpVendor(e, Scope::All).keptOn()) {
            disable(e);
            platform::clock().sleep(3000);
            enable(e);
            running = 0;
            restarted = true;
        } else {
            disable(e);
            running = kUnflagged;
        }
    }
    if (unflagged) return kUnflagged;
    // Without a present unflagged board, the last Atheros board in the list decides once any was
    // restarted: flagged then unflagged gives 10, the reverse order gives 0. If none was restarted
    // the answer is 104, even when unflagged boards were disabled.
    return restarted ? running : kNoneRestarted;
}

VDLANDEV_API uint32_t EnableInAth() {
    std::vector<ADAPTER_ENTRY> list;
    if (const uint32_t err = listFor(kListWireless, Scope::Present, list)) return err;
    // Every present adapter is examined: one that is not a flagged Atheros board ends it.
    for (const ADAPTER_ENTRY& e : list) {
        const Vendor v = lookUpVendor(e, Scope::Present);
        // Ends with the status of the look-up, which is 0 when the adapter was simply of another
        // kind. So 0 can also mean that nothing was enabled. With no present wireless adapter the
        // loop is passed and the enabling goes ahead.
        if (e.vendorType != kVendorAtheros || !v.keptOn()) return v.status;
    }
    if (listFor(kListKnown, Scope::All, list) == kNoMemory) return kNoMemory;
    bool failed = false;
    for (const ADAPTER_ENTRY& e : list) {
        if (e.vendorType != kVendorAtheros || lookUpVendor(e, Scope::All).keptOn()) continue;
        // The waits surround each board, 1 second before and 3 after, so two boards keep the
        // caller for at least 8 seconds.
        platform::clock().sleep(1000);
        if (!enable(e)) failed = true;
        platform::clock().sleep(3000);
    }
    return failed ? kSwitchFailed : 0;
}

// Needs versionText and returns 0 at once without it, while vendorText may be null. The answer is
// 1 when a version was read, 100 when adapters of different vendors were met and no version was
// found, and 0 otherwise.
VDLANDEV_API uint32_t GetVendorDevice(char16_t* vendorText, char16_t* versionText) {
    if (!versionText) return 0;
    std::vector<ADAPTER_ENTRY> list;
    // A list that cannot be read is empty: the installed devices are searched below.
    static_cast<void>(listAdapters(kListKnown, Scope::Present, list));
    uint32_t result = 0, vendor = 0;
    std::string version;
    for (const ADAPTER_ENTRY& e : list) {
        // The first adapter fixes the vendor, and only its drivers are tried. For vendors 1, 2, 1
        // where the first has no readable version, the second sets 100 and the third can still
        // turn it into 1.
        if (vendor == 0) vendor = e.vendorType;
        if (e.vendorType != vendor) {
            result = 100;
            continue;
        }
        const auto file = driverFileOf(e.name);
        VERSION_INFO info{};
        if (!file || readVersion(*file, info)) continue;
        char text[32];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d", info.major, info.minor, info.build, info.revision);
        version = text;
        result = 1;
        break;
    }
    if (result == 0)
        for (const HardwareId& row : installedRows(true)) vendor = row.vendorType;
    if (vendorText) copyWide(vendorText, 32, std::to_string(vendor));
    copyWide(versionText, 32, version);
    return result;
}

// Reports the first installed row in table order, boards with the keep-on flag included, and
// answers 1 when there is none. idText must have room for 64 units.
VDLANDEV_API uint32_t GetDeviceID(char16_t* idText) {
    if (!idText) return vdlan::kErrBadArgument;
    const std::vector<HardwareId> rows = installedRows(false);
    if (rows.empty()) return 1;
    copyWide(idText, 64, rows.front().id);
    return 0;
}

VDLANDEV_API uint32_t IsExecuteVDMain(uint32_t terminate) {
    // The main program owns its mutex while it runs. Here a mutex outlives its handles, so
    // whether it exists says nothing: whether someone owns it does.
    platform::NamedMutex mutex;
    if (platform::NamedMutex::create("Veradynite_Main_Mutex", mutex)) return 0;
    const platform::WaitResult owned = mutex.wait(0);
    // An abandoned mutex passes to the waiter just like a free one. It must be given back in both
    // cases, or this process would itself look like the running main program.
    if (owned == platform::WaitResult::Acquired || owned == platform::WaitResult::Abandoned) mutex.release();
    mutex.close();
    // Only a timeout shows that someone else owns the mutex. A wait that fails counts as not
    // running.
    if (owned != platform::WaitResult::Timeout) return 0;
    if (!terminate) return 1;
    // Windows are this user's only, so the process ended is one of the user's own.
    const pid_t owner = platform::ipc::windowProcess(mainWindow());
    // Without a window there is no process to end, and a number of 0 or less names no single
    // process. The program still owns its mutex, so the answer stays 1.
    if (owner <= 0) return 1;
    return platform::endProcess(owner) == platform::kErrorSuccess ? 0 : 1;
}

}  // extern "C"
