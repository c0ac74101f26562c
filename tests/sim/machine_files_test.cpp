// The machine's world and state files: read as plain files only, parsed again only when their
// bytes change, and kept in a folder where no user replaces another's files.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "sim/machine/machine.h"
#include "tests/support/machine.h"

namespace {

using namespace sim;

// Signals with the same number of digits give texts of equal length, which the test of -60 against
// -61 depends on.
std::string hardware(int signal) {
    return R"({"networks": [{"ssid": "Harbour", "bssid": "02:00:00:00:00:01", "signal": )" + std::to_string(signal) +
           "}]}";
}

class MachineFiles : public vdtest::MachineTest {
protected:
    // The base is set up first, so that createAir works inside this test's machine. The tests then
    // find the air folder and the state file already in place.
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(createAir(), platform::kErrorSuccess);
    }
    // A missing world or an empty network list gives 0, which cannot be mistaken for the negative
    // signals written here.
    static int32_t signal() {
        std::shared_ptr<const World> world;
        EXPECT_EQ(currentWorld(world), platform::kErrorSuccess);
        return world && !world->hardware.networks.empty() ? world->hardware.networks[0].signal : 0;
    }
};

// A change of the same size, written in place, is seen at once: what decides is the bytes.
TEST_F(MachineFiles, TheWorldIsParsedAgainOnlyWhenItsBytesChange) {
    ASSERT_EQ(replaceFile(hardwarePath(), hardware(-60), 0644), platform::kErrorSuccess);
    std::shared_ptr<const World> first, second;
    ASSERT_EQ(currentWorld(first), platform::kErrorSuccess);
    ASSERT_EQ(currentWorld(second), platform::kErrorSuccess);
    // The pointers are compared, not the contents: unchanged bytes have to yield the very same
    // World.
    EXPECT_EQ(first, second);
    // The temporary stream is flushed and closed at the end of this statement, so the next line
    // reads the complete file.
    std::ofstream(hardwarePath(), std::ios::trunc) << hardware(-61);
    EXPECT_EQ(signal(), -61);
    ASSERT_EQ(updateWorld([](World& w) {
                  w.state.adapter("{11111111-2222-3333-4444-555555555555}").radio = false;
                  return platform::kErrorSuccess;
              }),
              platform::kErrorSuccess);
    std::shared_ptr<const World> changed;
    ASSERT_EQ(currentWorld(changed), platform::kErrorSuccess);
    // second is still held, so its address cannot have been reused and a different pointer means a
    // new World.
    EXPECT_NE(changed, second);
    EXPECT_EQ(changed->state.adapters.size(), 1u);
}

// A pipe or a link in a file's place is refused at once: never waited on, never followed.
TEST_F(MachineFiles, OnlyPlainFilesAreRead) {
    // The target is a valid file, so the refusal below must come from the link and not from what
    // it leads to.
    const auto elsewhere = machine() / "elsewhere.json";
    ASSERT_EQ(replaceFile(elsewhere, hardware(-50), 0644), platform::kErrorSuccess);
    for (const bool pipe : {true, false}) {
        std::filesystem::remove(hardwarePath());
        // Opening a pipe for reading normally blocks until a writer comes, so a reader that did
        // not refuse it could hang here.
        if (pipe) ASSERT_EQ(::mkfifo(hardwarePath().c_str(), 0644), 0);
        else std::filesystem::create_symlink(elsewhere, hardwarePath());
        World world;
        EXPECT_EQ(readWorld(world), platform::kErrorAccessDenied) << (pipe ? "pipe" : "link");
    }
}

TEST_F(MachineFiles, TheAirIsStickyAndItsStateSharedInPlace) {
    struct stat st {};
    ASSERT_EQ(::stat((machine() / "run/air").c_str(), &st), 0);
    // The mask drops the file type. The sticky bit lets any user create files in the folder but
    // not remove or rename those of others.
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    ASSERT_EQ(::stat(statePath().c_str(), &st), 0);
    const ino_t inode = st.st_ino;
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    ASSERT_EQ(updateWorld([](World& w) {
                  w.state.adapter("{11111111-2222-3333-4444-555555555555}").radio = false;
                  return platform::kErrorSuccess;
              }),
              platform::kErrorSuccess);
    ASSERT_EQ(::stat(statePath().c_str(), &st), 0);
    // Other users cannot replace the file in a sticky folder, so updates have to write into the
    // existing one, which its mode 0666 permits.
    EXPECT_EQ(st.st_ino, inode) << "changed in place, not replaced";
    ASSERT_EQ(::stat((machine() / "run/air/lock").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // Another user changes the state, but can neither remove nor replace the files.
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1)) GTEST_SKIP() << "no user nobody";
    EXPECT_EQ(vdtest::runChild(
                  [] {
                      const platform::HostError changed = updateWorld([](World& w) {
                          w.state.adapter("{11111111-2222-3333-4444-555555555555}").radio = true;
                          return platform::kErrorSuccess;
                      });
                      // The child's exit code names the failed expectation: 1 if the update was
                      // refused, 2 if the file could be removed, 3 if it could be replaced.
                      if (changed) return 1;
                      if (::unlink(statePath().c_str()) == 0) return 2;
                      // The planted file lies in the same folder, so the rename cannot fail merely
                      // for crossing file systems.
                      const auto planted = statePath().parent_path() / "planted";
                      std::ofstream(planted) << "{}";
                      if (::rename(planted.c_str(), statePath().c_str()) == 0) return 3;
                      return 0;
                  },
                  nobody),
              0);
    World world;
    ASSERT_EQ(readWorld(world), platform::kErrorSuccess);
    // The parent had set this to false, so true shows that the other user's change arrived.
    EXPECT_EQ(world.state.adapter("{11111111-2222-3333-4444-555555555555}").radio, true);
}

}  // namespace
