// The adapter exports over a small machine: lists, details, versions, switch and indicator.
#include <dlfcn.h>

#include <array>
#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "device/vdlandev.h"
#include "platform/core/error.h"
#include "platform/module/module.h"
#include "platform/process/process.h"
#include "platform/text/text.h"
#include "tests/device/device_machine.h"

namespace {

using namespace vdtest;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

// Runs the exported adapter calls against the machine set up by DeviceMachine, which has four
// present adapters and one that is switched off. Calls name an adapter by its braced GUID, passed
// as a string or inside an ADAPTER_ENTRY, and connection settings are found under this registry
// prefix followed by the GUID and "Connection". Tests that disable, reload or strip an adapter
// check the effect through later calls. Many tests preset the output records, because what a call
// leaves untouched is part of the expected behaviour.
const std::string kNetwork = "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\";

// The rest of the entry stays zero, as the name alone identifies the adapter to the calls that
// take one. The copy is unbounded, so guid must fit the name field with its terminator.
ADAPTER_ENTRY entryOf(const char* guid) {
    ADAPTER_ENTRY e{};
    std::strcpy(e.name, guid);
    return e;
}

class Adapters : public DeviceMachine {
protected:
    // Asks twice: a null buffer yields the number of adapters, and the second call fills a vector
    // of that size.
    static std::vector<ADAPTER_ENTRY> list(uint32_t type) {
        uint32_t count = 0;
        EXPECT_EQ(GetAdapterList(type, &count, nullptr), 0u);
        std::vector<ADAPTER_ENTRY> out(count);
        // An empty vector may hand out a null data(), which would turn the second call into
        // another count query.
        if (count) {
            EXPECT_EQ(GetAdapterList(type, &count, out.data()), 0u);
        }
        // The second call sets count to the number stored, so unused entries are cut off.
        out.resize(count);
        return out;
    }
    // A set makes the comparisons independent of the order in which adapters are listed.
    static std::set<std::string> names(const std::vector<ADAPTER_ENTRY>& l) {
        std::set<std::string> out;
        for (const auto& e : l) out.insert(e.name);
        return out;
    }
};

TEST_F(Adapters, ListTypesPickByTableAndMedium) {
    using S = std::set<std::string>;
    // Types 0 and 1 give the same three adapters on this machine, type 2 gives the wired one, and
    // type 3 gives all four.
    EXPECT_EQ(names(list(0)), (S{kAtherosKept, kIntel4220, kIntel4222}));
    EXPECT_EQ(names(list(1)), (S{kAtherosKept, kIntel4220, kIntel4222}));
    EXPECT_EQ(names(list(2)), (S{kWired}));
    const auto all = list(3);
    ASSERT_EQ(all.size(), 4u);  // the disabled board is not present
    for (const auto& e : all)
        EXPECT_EQ(e.vendorType, std::string(e.name) == kWired         ? 3u
                                : std::string(e.name) == kAtherosKept ? 2u
                                                                      : 1u)
            << e.name;
}

TEST_F(Adapters, CapacityBoundsWhatIsStored) {
    uint32_t count = 0;
    ASSERT_EQ(GetAdapterList(3, &count, nullptr), 0u);
    EXPECT_EQ(count, 4u);
    ADAPTER_ENTRY entries[3];
    // The filler makes a stray write visible. 0x5A also stays positive in a signed char, so the
    // comparison with name[0] below works on either kind of char.
    std::memset(entries, 0x5A, sizeof entries);
    // count is the capacity on input and the number stored on output. With four adapters and room
    // for two, the call succeeds and reports 2, leaving the third entry as a guard.
    count = 2;
    ASSERT_EQ(GetAdapterList(3, &count, entries), 0u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(entries[2].name[0], 0x5A);  // nothing past the capacity
    EXPECT_EQ(GetAdapterList(3, nullptr, entries), vdlan::kErrBadArgument);
}

TEST_F(Adapters, AnAdapterWithoutConnectionIsInNoList) {
    Key network;
    ASSERT_EQ(Key::open(Hive::LocalMachine, kNetwork + kIntel4220, Access::All, network), platform::kErrorSuccess);
    ASSERT_EQ(network.deleteTree("Connection"), platform::kErrorSuccess);
    // Type 2 is left out because it lists only the wired adapter, so this one would be missing
    // there anyway.
    for (uint32_t type : {0u, 1u, 3u})
        for (const auto& e : list(type)) EXPECT_STRNE(e.name, kIntel4220);
    ADAPTER_DETAIL detail{};
    EXPECT_EQ(GetAdapterDetail(kIntel4220, &detail), vdlan::kErrRegOpen);
    // The record was zeroed beforehand, so the failing call itself stored this value.
    EXPECT_EQ(detail.mediaType, 4u);
}

TEST_F(Adapters, DetailFillsWhatTheRegistryHolds) {
    ADAPTER_DETAIL detail{};
    // An arbitrary value that must survive the call, since GetAdapterDetail does not fill this
    // field.
    detail.present = 7;
    ASSERT_EQ(GetAdapterDetail(kIntel4222, &detail), 0u);
    EXPECT_EQ(detail.mediaType, 2u);
    EXPECT_EQ(detail.present, 7u);  // the network library's
    EXPECT_STREQ(detail.deviceDescription, "Adapter 2");
    EXPECT_STREQ(detail.connectionName, "Connection 2");
    EXPECT_STREQ(detail.pnpInstanceId, "PCI\\VEN_8086&DEV_4222&SUBSYS_00028086&REV_00\\4&0&0&02");
    EXPECT_EQ(detail.showIcon, 0u);
    EXPECT_EQ(detail.ipCheckingEnabled, 1u);

    // Names compare exactly, and only braced GUIDs name adapters.
    for (const char* name :
         {"{11111111-0000-0000-0000-00000000000a}", "..\\..\\Enum", "", "{11111111-0000-0000-0000-000000000002"}) {
        ADAPTER_DETAIL other{};
        // The name with "..", the empty one and the one lacking its closing brace fail just like
        // an unknown adapter; only a null name gives kErrBadArgument.
        EXPECT_EQ(GetAdapterDetail(name, &other), vdlan::kErrRegOpen) << name;
    }
    EXPECT_EQ(GetAdapterDetail(nullptr, &detail), vdlan::kErrBadArgument);
}

TEST_F(Adapters, VersionsOfDriversAndFiles) {
    VERSION_INFO info{};
    ASSERT_EQ(GetVerInfoByGuid(kIntel4222, &info), 0u);
    EXPECT_EQ((std::array{info.major, info.minor, info.build, info.revision}), (std::array<uint16_t, 4>{1, 2, 2, 4}));
    EXPECT_EQ(platform::toUtf8(info.companyName), "Maker 2");
    // The write time depends on when the file was made, so only a lower bound can be checked.
    EXPECT_GE(info.lastWrite.year, 2000);
    EXPECT_EQ(info.reserved, 0u);

    // A driver that cannot be located leaves the record alone.
    VERSION_INFO untouched{};
    untouched.major = 77;
    // The result is 0 even though nothing was filled in, so a caller can notice this case only by
    // presetting the record, as done here with 77.
    EXPECT_EQ(GetVerInfoByGuid("{99999999-0000-0000-0000-000000000000}", &untouched), 0u);
    EXPECT_EQ(untouched.major, 77);

    // A file without version information: 1 and a zeroed record.
    const auto plain = machine() / "system" / "plain.dll";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its version is read.
    std::ofstream(plain) << "x";
    VERSION_INFO zeroed;
    // Without the filler, a call that wrote nothing could pass for one that zeroed the record.
    std::memset(&zeroed, 0x33, sizeof zeroed);
    EXPECT_EQ(GetVerInfoByFile(plain.c_str(), &zeroed), 1u);
    const VERSION_INFO zero{};
    EXPECT_EQ(std::memcmp(&zeroed, &zero, sizeof zero), 0);
    // A null path returns 0, unlike the 1 for a file that exists but has no version information.
    EXPECT_EQ(GetVerInfoByFile(nullptr, &zeroed), 0u);

    VERSION_INFO wzc{};
    ASSERT_EQ(GetVerInfoByFile((machine() / "system/libwzcsapi.so").c_str(), &wzc), 0u);
    EXPECT_EQ(wzc.revision, 2180);
}

TEST_F(Adapters, EnableAndDisableAreReportedAsTheyWent) {
    ADAPTER_ENTRY e = entryOf(kIntel4220);
    ASSERT_EQ(SetAdapterEnable(&e, 0), 0u);
    EXPECT_EQ(list(3).size(), 3u);
    // Disabling looks among present devices only, so a second attempt fails, while enabling in the
    // next step still finds the disabled adapter.
    EXPECT_EQ(SetAdapterEnable(&e, 0), 1u);  // no longer among the present devices
    ASSERT_EQ(SetAdapterEnable(&e, 1), 0u);
    EXPECT_EQ(list(3).size(), 4u);
    ADAPTER_ENTRY unknown = entryOf("{99999999-0000-0000-0000-000000000000}");
    EXPECT_EQ(SetAdapterEnable(&unknown, 1), 1u);

    // Who may not change the machine's devices is told so.
    if (const uid_t nobody = nobodyUid(); nobody != uid_t(-1)) {
        // The call runs in a child under the other user id, so this process keeps its own rights
        // for the check that follows. Where no such user can be had, the step is skipped.
        EXPECT_EQ(runChild([&] { return int(SetAdapterEnable(&e, 0)); }, nobody), 1);
    }
    // Still four: the refused call must not have disabled the adapter.
    EXPECT_EQ(list(3).size(), 4u);
}

TEST_F(Adapters, IndicatorIsTheConnectionsShowIcon) {
    ASSERT_EQ(SetAdapterIndicator(kIntel4222, 1), 0u);
    Key connection;
    uint32_t show = 0;
    // Reads the registry directly, so the stored value is checked without relying on
    // GetAdapterDetail.
    ASSERT_EQ(Key::open(Hive::LocalMachine, kNetwork + kIntel4222 + "\\Connection", Access::Read, connection),
              platform::kErrorSuccess);
    ASSERT_EQ(connection.readDword("ShowIcon", show), platform::kErrorSuccess);
    EXPECT_EQ(show, 1u);
    EXPECT_EQ(SetAdapterIndicator("{99999999-0000-0000-0000-000000000000}", 1), vdlan::kErrRegOpen);
    EXPECT_EQ(SetAdapterIndicator(nullptr, 1), vdlan::kErrBadArgument);
}

TEST_F(Adapters, VendorInfoOfPresentAdapters) {
    uint32_t vendor = 0, flags = 0;
    ADAPTER_ENTRY e = entryOf(kAtherosKept);
    ASSERT_EQ(GetVendoerInfo(&e, &vendor, &flags), 0u);
    EXPECT_EQ(vendor, 2u);
    EXPECT_EQ(flags, 0x11u);

    e = entryOf(kWired);
    // A wired adapter reports its vendor but leaves flags as the caller set them, hence 42
    // afterwards.
    flags = 42;
    ASSERT_EQ(GetVendoerInfo(&e, &vendor, &flags), 0u);
    EXPECT_EQ(vendor, 3u);
    EXPECT_EQ(flags, 42u);

    for (const char* absent : {kAtherosOff, "{99999999-0000-0000-0000-000000000000}"}) {
        e = entryOf(absent);
        vendor = flags = 9;
        // An adapter that is not present also gives 0 and leaves both outputs at 9, so the result
        // alone does not tell whether it was found.
        ASSERT_EQ(GetVendoerInfo(&e, &vendor, &flags), 0u);
        EXPECT_EQ(vendor, 9u);
        EXPECT_EQ(flags, 9u);
    }
}

TEST_F(Adapters, OrdinalsNameTheExports) {
    platform::Module library;
    ASSERT_EQ(platform::Module::load(VDLANDEV_PATH, library), platform::kErrorSuccess);
    const std::pair<uint32_t, const char*> bound[] = {{1, "GetAdapterList"},      {2, "GetAdapterDetail"},
                                                      {3, "SetAdapterEnable"},    {4, "GetVerInfoByGuid"},
                                                      {6, "SetAdapterIndicator"}, {7, "GetVendoerInfo"},
                                                      {9, "ReloadAdapterDriver"}, {11, "GetModuleFileVersion"}};
    for (const auto& [ordinal, name] : bound) {
        // Checked first because two failed lookups would both be null and pass the comparison
        // below.
        EXPECT_NE(library.symbolByOrdinal(ordinal), nullptr) << ordinal;
        EXPECT_EQ(library.symbolByOrdinal(ordinal), library.symbol(name)) << name;
    }
}

TEST_F(Adapters, ReloadStartsTheDeviceAgain) {
    ADAPTER_ENTRY off = entryOf(kAtherosOff);
    uint32_t vendor = 0, flags = 0;
    ASSERT_EQ(ReloadAdapterDriver(kAtherosOff), 0u);
    ASSERT_EQ(GetVendoerInfo(&off, &vendor, &flags), 0u);
    // vendor started at 0 and is written for present adapters only, so 2 shows that the reload
    // brought the switched-off device back.
    EXPECT_EQ(vendor, 2u);  // present now
    EXPECT_EQ(ReloadAdapterDriver("{99999999-0000-0000-0000-000000000000}"), vdlan::kErrDeviceOpen);
    // A string that is not a braced GUID is refused as an argument, whereas a well-formed but
    // unknown GUID fails later, when the device is opened.
    EXPECT_EQ(ReloadAdapterDriver("PCI\\VEN_8086"), vdlan::kErrBadArgument);
}

TEST_F(Adapters, ModuleVersionOfTheSystemsOwnFiles) {
    FIXED_FILE_VERSION v{};
    platform::Module library;
    ASSERT_EQ(platform::Module::load(VDLANDEV_PATH, library), platform::kErrorSuccess);
    // The library's own file: the product's version.
    void* handle = ::dlopen(library.path().c_str(), RTLD_NOW | RTLD_NOLOAD);
    // RTLD_NOLOAD returns a handle only for a library that is already loaded, so library has to
    // stay loaded up to this point.
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(GetModuleFileVersion(handle, &v), 0u);
    ::dlclose(handle);
    EXPECT_EQ(v.signature, kFixedFileVersionSignature);
    // The major number is in the upper 16 bits and the minor in the lower: 0x00020000 is 2.0, and
    // with the zero below the full version is 2.0.0.0.
    EXPECT_EQ(v.fileVersionMs, 0x00020000u);
    EXPECT_EQ(v.fileVersionLs, 0u);
}

}  // namespace
