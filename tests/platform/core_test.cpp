// The machine folder's shared and private folders.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/ipc/mapping.h"
#include "platform/sync/sync.h"
#include "tests/support/machine.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class MachineFolders : public vdtest::MachineTest {};

// A restrictive umask in the first process to touch the machine (a service started
// with umask 077) must not lock the other users out of the shared folders it makes.
TEST_F(MachineFolders, TheUmaskOfTheFirstCreatorLocksNoUserOut) {
    const mode_t old = ::umask(077);
    fs::path mine;
    const uint32_t made = ensureUserFolder(machine() / "run" / "sync", mine);
    NamedMutex rootMutex;
    ipc::SharedMapping rootMapping;
    const uint32_t mutexMade = NamedMutex::create("first", rootMutex);
    const uint32_t mappingMade = ipc::SharedMapping::open("first", 4, rootMapping);
    ::umask(old);
    ASSERT_EQ(made, kErrorSuccess);
    ASSERT_EQ(mutexMade, kErrorSuccess);
    ASSERT_EQ(mappingMade, kErrorSuccess);

    struct stat st {};
    ASSERT_EQ(::stat((machine() / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((machine() / "run" / "sync").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    ASSERT_EQ(::stat(mine.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);

    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and a nobody account";
    EXPECT_EQ(vdtest::runChild(
                  [] {
                      NamedMutex mutex;
                      ipc::SharedMapping mapping;
                      if (NamedMutex::create("first", mutex) != kErrorSuccess) return 1;
                      if (ipc::SharedMapping::open("first", 4, mapping) != kErrorSuccess) return 2;
                      return 0;
                  },
                  nobody),
              0);
}

TEST_F(MachineFolders, ASharedFolderThatIsNoFolderIsRefused) {
    ASSERT_EQ(ensureFolder(machine() / "run"), kErrorSuccess);
    ASSERT_EQ(::symlink("/tmp", (machine() / "run" / "sync").c_str()), 0);
    fs::path mine;
    EXPECT_NE(ensureUserFolder(machine() / "run" / "sync", mine), kErrorSuccess);
    EXPECT_TRUE(mine.empty());
}

// A name past the host's limit is named as such, not as a bad argument.
TEST_F(MachineFolders, ANameTooLongForTheHostIsSaidToBe) {
    EXPECT_EQ(ensureFolder(machine() / std::string(300, 'a')), kErrorFilenameExcedRange);
    NamedMutex mutex;
    EXPECT_EQ(NamedMutex::create(std::string(300, 'a'), mutex), kErrorSuccess);  // hashed to a short file name
}

}  // namespace
