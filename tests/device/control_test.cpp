// The adapter-control and recovery exports over the small machine.
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "common/status_codes.h"
#include "device/vdlandev.h"
#include "platform/core/error.h"
#include "platform/device/device.h"
#include "platform/ipc/mapping.h"
#include "platform/ipc/window.h"
#include "platform/sync/sync.h"
#include "platform/text/text.h"
#include "tests/device/device_machine.h"

namespace {

using namespace vdtest;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

class Control : public DeviceMachine {
protected:
    // Asks for the list with room for 8 entries, more than the five adapters of the default
    // machine, and reads back as many as the call left in count. The set drops the order, so a
    // test compares which adapters are listed, not where.
    static std::set<std::string> present() {
        ADAPTER_ENTRY entries[8];
        uint32_t count = 8;
        EXPECT_EQ(GetAdapterList(3, &count, entries), 0u);
        std::set<std::string> out;
        for (uint32_t i = 0; i < count; ++i) out.insert(entries[i].name);
        return out;
    }
    // Only the name is filled in, with the adapter's GUID; the rest of the entry stays zero. A
    // failed ASSERT returns from this helper alone, so the calling test goes on and shows it in
    // its later checks.
    static void setEnabled(const char* guid, bool on) {
        ADAPTER_ENTRY e{};
        std::strcpy(e.name, guid);
        ASSERT_EQ(SetAdapterEnable(&e, on), 0u);
    }
};

// A stand-in of the running main program in a child process: it owns the main program's
// mutex and, given a title, one window; it ends when told to, unless it is ended first.
class MainProgram {
public:
    // Two pipes join the processes: ready_ brings the window handle from the child, and closing
    // done_ tells the child to end. The child's exit codes 1 to 4 name the step that failed.
    explicit MainProgram(const char* title = nullptr) {
        if (::pipe(ready_) != 0 || ::pipe(done_) != 0) return;
        pid_ = startChild([&] {
            ::close(done_[1]);
            platform::NamedMutex mutex;
            // A wait of 0 does not block: the mutex must be free at once, or the child leaves with
            // 1. Both mutex and queue are locals of the child's function, so they last until its
            // final read returns.
            if (platform::NamedMutex::create("Veradynite_Main_Mutex", mutex) ||
                mutex.wait(0) != platform::WaitResult::Acquired)
                return 1;
            platform::ipc::MessageQueue queue;
            uint32_t handle = 0;
            // Without a title the whole condition is skipped: no window is made and the handle
            // sent to the parent is 0.
            if (title && (queue.status() ||
                          queue.createWindow(
                              "VeradynFrame", title, [](const platform::ipc::Message&) { return int64_t(0); }, handle)))
                return 2;
            // The handle is written last, so once the parent has read it the mutex is owned and a
            // requested window exists.
            if (::write(ready_[1], &handle, sizeof handle) != sizeof handle) return 3;
            char byte = 0;
            // Blocks until the parent closes its end of done_, which reads as end of file (0). The
            // child closed its own copy of that end first; with it open, the end of file would
            // never come.
            return ::read(done_[0], &byte, 1) == 0 ? 0 : 4;
        });
        ::close(done_[0]);
        ::close(ready_[1]);
        // If the child leaves early, its end of ready_ closes and this read comes back short, so
        // started_ stays false instead of the test hanging. That needs the parent's own writing
        // end closed beforehand.
        started_ = ::read(ready_[0], &window_, sizeof window_) == sizeof window_;
        ::close(ready_[0]);
    }
    ~MainProgram() { end(); }
    MainProgram(const MainProgram&) = delete;
    MainProgram& operator=(const MainProgram&) = delete;

    bool started() const { return started_; }
    // Signal 0 delivers nothing; it only asks whether the process exists.
    bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
    uint32_t window() const { return window_; }
    // Tells it to end; its exit code (128 + the signal when it was ended).
    int end() {
        // Makes a second call harmless: a test may call end() for the exit code and the destructor
        // calls it again. It also covers pipes that could not be made, where no child was started.
        if (pid_ <= 0) return -1;
        ::close(done_[1]);
        // The wait must follow the close of done_[1]; in the other order the child would stay in
        // its read and this would block for good.
        const int code = waitChild(pid_);
        pid_ = 0;
        return code;
    }

private:
    int ready_[2] = {-1, -1}, done_[2] = {-1, -1};
    pid_t pid_ = 0;
    uint32_t window_ = 0;
    bool started_ = false;
};

TEST_F(Control, DisableWlanKeepsTheFlaggedBoardOn) {
    EXPECT_EQ(DisableWlan(), 0u);
    // Both Intel adapters go off. The wired one stays because the table does not know it, and the
    // unflagged Atheros board was off from the start.
    EXPECT_EQ(present(), (std::set<std::string>{kAtherosKept, kWired}));
}

TEST_F(Control, EnableInAthExaminesEveryPresentAdapter) {
    // Present wireless: the flagged board, then an Intel adapter. The Intel adapter ends it.
    setEnabled(kIntel4222, false);
    // Intel 4220 is still enabled here, so the call succeeds without switching the unflagged board
    // on.
    EXPECT_EQ(EnableInAth(), 0u);
    EXPECT_EQ(present().count(kAtherosOff), 0u);

    // With only the flagged board present, the unflagged board is enabled after its waits.
    setEnabled(kIntel4220, false);
    // slept() is a running total, so the waits of one call are measured as a difference. The clock
    // is the test's own; the 4000 are counted, not spent.
    const uint64_t before = clock_.slept();
    EXPECT_EQ(EnableInAth(), 0u);
    EXPECT_EQ(present().count(kAtherosOff), 1u);
    EXPECT_EQ(clock_.slept() - before, 4000u);
}

TEST_F(Control, DisableWlan2RestartsTheFlaggedBoard) {
    const uint64_t before = clock_.slept();
    EXPECT_EQ(DisableWlan2(), 10u);  // the disabled board is an unflagged Atheros one
    EXPECT_EQ(clock_.slept() - before, 3000u);
    // The same set as after DisableWlan: the flagged board is on again once the restart is over.
    EXPECT_EQ(present(), (std::set<std::string>{kAtherosKept, kWired}));
}

TEST_F(Control, IntelTypeFollowsTheTableFlags) {
    // The answer moves on as adapters are disabled: 1 for the 4220, 2 for the 4222, 0 when no
    // Intel adapter is enabled.
    EXPECT_EQ(GetIntelType(), 1u);  // 4220 comes first
    setEnabled(kIntel4220, false);
    EXPECT_EQ(GetIntelType(), 2u);
    setEnabled(kIntel4222, false);
    EXPECT_EQ(GetIntelType(), 0u);
}

TEST_F(Control, VendorDeviceAndDeviceId) {
    char16_t vendor[32], version[32];
    EXPECT_EQ(GetVendorDevice(vendor, version), 1u);
    EXPECT_EQ(platform::toUtf8(vendor), "2");
    EXPECT_EQ(platform::toUtf8(version), "1.2.3.4");
    EXPECT_EQ(GetVendorDevice(vendor, nullptr), 0u);

    char16_t id[64];
    ASSERT_EQ(GetDeviceID(id), 0u);
    EXPECT_EQ(platform::toUtf8(id), "PCI#VEN_8086&DEV_4220");
    EXPECT_EQ(IsAthInstalled(), 0u);
}

TEST_F(Control, NullArgumentsAreRefused) {
    VERSION_INFO info{};
    ADAPTER_DETAIL detail{};
    uint32_t value = 0;
    // In these two calls just one argument is null, so each refusal can be laid to that argument.
    EXPECT_EQ(GetAdapterDetail(kIntel4220, nullptr), vdlan::kErrBadArgument);
    EXPECT_EQ(GetAdapterDetail(nullptr, &detail), vdlan::kErrBadArgument);
    EXPECT_EQ(SetAdapterEnable(nullptr, 1), vdlan::kErrBadArgument);
    EXPECT_EQ(GetVerInfoByGuid(nullptr, &info), vdlan::kErrBadArgument);
    EXPECT_EQ(GetVendoerInfo(nullptr, &value, &value), vdlan::kErrBadArgument);
    EXPECT_EQ(ReloadAdapterDriver(nullptr), vdlan::kErrBadArgument);
    EXPECT_EQ(GetModuleFileVersion(nullptr, nullptr), vdlan::kErrBadArgument);
    EXPECT_EQ(GetDeviceID(nullptr), vdlan::kErrBadArgument);
}

TEST_F(Control, TheMainProgramCountsOnlyWhileItOwnsItsMutex) {
    EXPECT_EQ(IsExecuteVDMain(0), 0u);
    EXPECT_EQ(IsExecuteVDMain(0), 0u);  // asking leaves no trace

    MainProgram program;
    ASSERT_TRUE(program.started());
    EXPECT_EQ(IsExecuteVDMain(0), 1u);
    // Without a window of the main program, nothing is ended.
    EXPECT_EQ(IsExecuteVDMain(1), 1u);
    EXPECT_TRUE(program.running());
    // Exit code 0 means the child read the end of file and left by itself; a kill would give 137.
    EXPECT_EQ(program.end(), 0);
    EXPECT_EQ(IsExecuteVDMain(0), 0u);  // its owner ended
}

// The main program's window: found by the title, or named by the mapping.
struct MainWindowCase {
    const char* label;
    const char* title;
    // Whether the test writes the window's handle into the shared mapping.
    bool published;
    // What IsExecuteVDMain(1) answers: 0 once the program was ended, 1 while it still runs.
    uint32_t answer;
    bool ended;
};
// Control is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MainWindow : public Control, public testing::WithParamInterface<MainWindowCase> {};

TEST_P(MainWindow, EndsTheProcessThatOwnsIt) {
    const MainWindowCase& c = GetParam();
    MainProgram program(c.title);
    ASSERT_TRUE(program.started());
    if (c.published) {
        platform::ipc::SharedMapping mapping;
        // Four bytes hold one window handle. This object is gone before IsExecuteVDMain runs, so
        // the stored value has to outlast it.
        ASSERT_EQ(platform::ipc::SharedMapping::open("Veradynite_Main_Info", 4, mapping), platform::kErrorSuccess);
        mapping.store32(program.window());
    }
    EXPECT_EQ(IsExecuteVDMain(1), c.answer);
    // SIGKILL is 9, so an ended program gives 128 + 9 = 137. In the row that finds no window the
    // program ends normally with 0.
    EXPECT_EQ(program.end(), c.ended ? 128 + SIGKILL : 0);
    EXPECT_EQ(IsExecuteVDMain(0), 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, MainWindow,
                         testing::Values(MainWindowCase{"titled_without_the_mapping", "Veradynite", false, 0, true},
                                         MainWindowCase{"named_by_the_mapping", "Another title", true, 0, true},
                                         MainWindowCase{"neither", "Another title", false, 1, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// GetVendorDevice over machines of their own.
struct VendorCase {
    const char* label;
    std::string hardware;
    const char* missingDriver;  // a driver file taken away, or null
    uint32_t result;
    const char* vendor;
    const char* version;
};
class VendorDevice : public DeviceMachine, public testing::WithParamInterface<VendorCase> {
protected:
    void SetUp() override {
        // Goes past DeviceMachine::SetUp on purpose: that would first make the default machine,
        // while each case brings its own hardware.
        MachineTest::SetUp();
        make(GetParam().hardware);
    }
};

TEST_P(VendorDevice, VendorTypeAndVersionAsText) {
    const VendorCase& c = GetParam();
    if (c.missingDriver) std::filesystem::remove(platform::device::driverFolder() / c.missingDriver);
    // The leading x shows that an expected empty text was really written and is not just an
    // untouched buffer.
    char16_t vendor[32] = {u'x'}, version[32] = {u'x'};
    EXPECT_EQ(GetVendorDevice(vendor, version), c.result);
    EXPECT_EQ(platform::toUtf8(vendor), c.vendor);
    EXPECT_EQ(platform::toUtf8(version), c.version);
}

// In the second row drv3.sys belongs to the flagged Atheros board: its vendor type 2 is still
// given, the version is empty and the result is 100. The last row has just the wired adapter and
// gives vendor 0.
INSTANTIATE_TEST_SUITE_P(
    Table, VendorDevice,
    testing::Values(VendorCase{"first_vendor_with_its_version", deviceHardware(), nullptr, 1, "2", "1.2.3.4"},
                    VendorCase{"another_vendor_after_an_unreadable_version", deviceHardware(), "drv3.sys", 100, "2",
                               ""},
                    VendorCase{"no_known_adapter",
                               "{\"adapters\": [" +
                                   adapterJson(kWired, "10EC", "8139", "813910EC", 4, ", \"wireless\": false") + "]}",
                               nullptr, 0, "0", ""}),
    [](const auto& info) { return std::string(info.param.label); });

const std::string kTcpip = std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") +
                           kAtherosKept;
const std::string kNetbt = std::string("SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_") +
                           kAtherosKept;

// Answers 0xDEAD when the key cannot be opened. The tests compare with 0 and 1, so an absent key
// cannot pass for a stored setting.
uint32_t dword(Hive hive, const std::string& path, const char* name) {
    Key k;
    uint32_t value = 0xDEAD;
    if (Key::open(hive, path, Access::Read, k) == platform::kErrorSuccess) k.readDword(name, value);
    return value;
}

TEST_F(Control, SettingsRoundTripThroughTheRecoveryKey) {
    ASSERT_EQ(SaveInfo(), 0u);
    // The backup adapter is the first Atheros one of several.
    EXPECT_EQ(dword(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key1", "EnableDHCP"), 1u);
    EXPECT_EQ(dword(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork\\key2", "NetbiosOptions"), 0u);

    // Both settings are moved away from what was saved (1 to 0, and 0 to 2), so the checks after
    // the restore can only pass if it wrote them back.
    ASSERT_EQ(machineKey(kTcpip).setDword("EnableDHCP", 0), platform::kErrorSuccess);
    ASSERT_EQ(machineKey(kNetbt).setDword("NetbiosOptions", 2), platform::kErrorSuccess);
    ASSERT_EQ(RestoreInfo(), 0u);
    EXPECT_EQ(dword(Hive::LocalMachine, kTcpip, "EnableDHCP"), 1u);
    EXPECT_EQ(dword(Hive::LocalMachine, kNetbt, "NetbiosOptions"), 0u);
    Key gone, kept;
    // A restore removes the recovery key with all below it but leaves its parent.
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork", Access::Read, gone),
              platform::kErrorFileNotFound);
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Korvine", Access::Read, kept), platform::kErrorSuccess);
}

TEST_F(Control, ARestoreInAnotherProcessFindsNothing) {
    ASSERT_EQ(runChild([] { return int(SaveInfo()); }), 0);
    ASSERT_EQ(machineKey(kTcpip).setDword("EnableDHCP", 0), platform::kErrorSuccess);
    // The restore answers 0 and yet changes nothing, although the saved key is there: it depends
    // on state held in the process that saved. A save and its restore must therefore run in one
    // process.
    EXPECT_EQ(RestoreInfo(), 0u);
    EXPECT_EQ(dword(Hive::LocalMachine, kTcpip, "EnableDHCP"), 0u);
    Key kept;
    EXPECT_EQ(Key::open(Hive::CurrentUser, "Korvine\\RecoverWirelessNetwork", Access::Read, kept),
              platform::kErrorSuccess);
}

}  // namespace
