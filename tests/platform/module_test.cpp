/*
 * Loads shared libraries under Windows-style names and checks which file was taken, what failures
 * report and how long a library stays loaded. Two builds of one library make the choice visible:
 * copy 1 sits in the program folder, putInSystem() places copy 2 in the system folder, and the
 * number returned by vdTestCopy tells them apart. Failures are read from the returned value of
 * load() or, for symbol lookups, from platform::lastError().
 */
#include "platform/module/module.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/process/process.h"
#include "tests/support/machine.h"

namespace {

using platform::Module;
namespace fs = std::filesystem;

using CopyFunction = int (*)();
using AddFunction = int (*)(int, int);

// The test library is built into this program's folder (copy 1); copy 2 is placed in the
// machine's system folder under the names a test needs.
class ModuleTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        vdtest::MachineTest::SetUp();
        system_ = machine() / "system";
        fs::create_directories(system_);
    }
    // The name is the host's spelling, lib*.so. copy_file throws if the target exists, so a test
    // may place a name once.
    void putInSystem(const char* file) { fs::copy_file(VD_TEST_MODULE_COPY2, system_ / file); }
    // The looked-up pointer is called unchecked, so the module must have loaded first; hence the
    // ASSERT before each use.
    static int copyOf(const Module& module) { return module.function<CopyFunction>("vdTestCopy")(); }
    fs::path system_;
};

TEST_F(ModuleTest, ProgramFolderComesBeforeTheSystemFolder) {
    putInSystem("libvdtestmod.so");
    putInSystem("libvdsysonly.so");
    Module here, system;
    // Upper case and ".DLL" are mapped to libvdtestmod.so. That name is in both folders, so the
    // answer 1 proves the search order.
    ASSERT_EQ(Module::load("VdTestMod.DLL", here), platform::kErrorSuccess);
    EXPECT_EQ(copyOf(here), 1);
    EXPECT_EQ(here.path(), platform::programFolder() / "libvdtestmod.so");
    ASSERT_EQ(Module::load("vdsysonly.dll", system), platform::kErrorSuccess);
    EXPECT_EQ(copyOf(system), 2);
    EXPECT_EQ(system.path(), system_ / "libvdsysonly.so");

    Module byFolder;
    // A folder in the name overrides the search order, though the file name is still translated.
    // Copy 2 must come back even while copy 1 is loaded under the same file name.
    ASSERT_EQ(Module::load((system_ / "vdtestmod.dll").string(), byFolder), platform::kErrorSuccess);
    EXPECT_EQ(copyOf(byFolder), 2);
    EXPECT_EQ(Module::locate("vdtestmod"), platform::programFolder() / "libvdtestmod.so");
}

TEST_F(ModuleTest, FailuresGiveTheHostsNumbers) {
    std::ofstream(system_ / "libnotelf.so") << "not a library";
    // A library built for another machine: copy 2 with another e_machine.
    std::ifstream in(VD_TEST_MODULE_COPY2, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Byte 18 is the low byte of e_machine on a little-endian host. XOR with a non-zero value is
    // sure to change it: 0x3E (x86-64) becomes 0x6B.
    bytes[18] = char(bytes[18] ^ 0x55);
    std::ofstream(system_ / "libforeign.so", std::ios::binary) << bytes;
    struct Case {
        std::string name;
        platform::HostError error;
    };
    for (const Case& c : {Case{"nosuch.dll", platform::kErrorModNotFound},
                          Case{(machine() / "elsewhere" / "vdtestmod.dll").string(), platform::kErrorModNotFound},
                          Case{"", platform::kErrorModNotFound}, Case{"notelf.dll", platform::kErrorBadExeFormat},
                          Case{"foreign.dll", platform::kErrorBadExeFormat}}) {
        Module module;
        EXPECT_EQ(Module::load(c.name, module), c.error) << c.name;
        EXPECT_EQ(platform::lastError(), c.error) << c.name;
        EXPECT_FALSE(module.valid());
    }
}

TEST_F(ModuleTest, BindsByNameAndByOrdinal) {
    Module module;
    ASSERT_EQ(Module::load("vdtestmod.dll", module), platform::kErrorSuccess);
    EXPECT_EQ(module.function<AddFunction>("vdTestAdd")(2, 3), 5);
    EXPECT_EQ(module.symbol("NoSuchFunction"), nullptr);
    EXPECT_EQ(platform::lastError(), platform::kErrorProcNotFound);

    EXPECT_EQ(reinterpret_cast<AddFunction>(module.symbolByOrdinal(7))(4, 5), 9);
    EXPECT_EQ(reinterpret_cast<CopyFunction>(module.symbolByOrdinal(1))(), 1);
    for (const uint32_t ordinal : {0u, 2u, 9u}) {  // none, not in the table, in it but not exported
        // Cleared so that the error checked below comes from this lookup and not from the one
        // before.
        platform::setLastError(platform::kErrorSuccess);
        EXPECT_EQ(module.symbolByOrdinal(ordinal), nullptr) << ordinal;
        EXPECT_EQ(platform::lastError(), platform::kErrorProcNotFound) << ordinal;
    }
    EXPECT_EQ(Module().symbol("vdTestAdd"), nullptr);
    EXPECT_EQ(platform::lastError(), platform::kErrorInvalidHandle);
}

TEST_F(ModuleTest, EachLoadCountsUntilItsHandleGoes) {
    Module first, second;
    ASSERT_EQ(Module::load("vdtestmod.dll", first), platform::kErrorSuccess);
    ASSERT_EQ(Module::load("vdtestmod.dll", second), platform::kErrorSuccess);
    const auto add = second.function<AddFunction>("vdTestAdd");
    first.free();
    // The pointer came through second, whose load still counts, so the code must stay mapped after
    // first is freed.
    EXPECT_EQ(add(1, 1), 2);
    Module moved = std::move(second);
    EXPECT_FALSE(second.valid());
    EXPECT_EQ(moved.function<AddFunction>("vdTestAdd")(2, 2), 4);
}

}  // namespace
