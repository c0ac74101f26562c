// The machine folder's shared, private and per-user folders.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/core/user.h"
#include "platform/ipc/mapping.h"
#include "platform/registry/registry.h"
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
    const platform::HostError made = ensureUserFolder(machine() / "run" / "sync", mine);
    NamedMutex rootMutex;
    ipc::SharedMapping rootMapping;
    const platform::HostError mutexMade = NamedMutex::create("first", rootMutex);
    const platform::HostError mappingMade = ipc::SharedMapping::open("first", 4, rootMapping);
    ::umask(old);
    ASSERT_EQ(made, kErrorSuccess);
    ASSERT_EQ(mutexMade, kErrorSuccess);
    ASSERT_EQ(mappingMade, kErrorSuccess);

    struct stat st {};
    ASSERT_EQ(::stat((machine() / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    ASSERT_EQ(::stat((machine() / "run" / "sync").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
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

// Whatever one ordinary user makes, another keeps its profile lock and its registry hive: the
// per-user areas are the set-up's, and nothing can be made in them under another user's name.
TEST_F(MachineFolders, NoUserMakesWhatStandsWhereAnothersOwnBelongs) {
    const uid_t nobody = vdtest::nobodyUid();
    const passwd* daemon = ::getpwnam("daemon");
    if (nobody == uid_t(-1) || !daemon || ::geteuid() != 0)
        GTEST_SKIP() << "needs root and the users nobody and daemon";
    const uid_t victim = daemon->pw_uid;
    // The areas are in use: this user's folders and hive are there.
    for (const char* area : kUserAreas) {
        fs::path mine;
        ASSERT_EQ(ensureUserFolder(machine() / area, mine), kErrorSuccess) << area;
    }
    registry::Key own;
    ASSERT_EQ(registry::Key::create(registry::Hive::CurrentUser, "SOFTWARE", own), kErrorSuccess);
    const fs::path hive = machine() / "registry" / "users" / (sidOf(victim) + ".db");
    // The squatter tries every area; each name it made counts as a bit.
    const int made = vdtest::runChild(
        [&] {
            int bits = 0, bit = 1;
            for (const char* area : kUserAreas) {
                if (::mkdir((machine() / area / std::to_string(victim)).c_str(), 0777) == 0) bits |= bit;
                bit <<= 1;
            }
            for (const fs::path& file : {hive, fs::path(hive.string() + "-journal")}) {
                const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
                if (fd >= 0) {
                    ::close(fd);
                    bits |= bit;
                }
                bit <<= 1;
            }
            return bits;
        },
        nobody);
    EXPECT_EQ(made, 0);
    EXPECT_EQ(vdtest::runChild(
                  [] {
                      NamedMutex lock;
                      if (NamedMutex::create("vdlancmn", lock) != kErrorSuccess) return 1;
                      registry::Key key;
                      if (registry::Key::create(registry::Hive::CurrentUser, "SOFTWARE\\Mine", key) != kErrorSuccess)
                          return 2;
                      return key.setDword("v", 1) == kErrorSuccess ? 0 : 3;
                  },
                  victim),
              0);
}

// An ordinary user whose areas were not made for it makes none itself, and finds no hive.
TEST_F(MachineFolders, AnOrdinaryUserMakesNoAreaOfItsOwn) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1) || ::geteuid() != 0) GTEST_SKIP() << "needs root and the user nobody";
    fs::path mine;
    ASSERT_EQ(ensureUserFolder(machine() / "run" / "sync", mine), kErrorSuccess);
    registry::Key own;
    ASSERT_EQ(registry::Key::create(registry::Hive::CurrentUser, "SOFTWARE", own), kErrorSuccess);
    const gid_t group = ::getpwuid(nobody)->pw_gid;
    const pid_t child = ::fork();  // past the set-up that runChild stands for
    if (child == 0) {
        int code = 0;
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(nobody) != 0) ::_exit(98);
        fs::path folder;
        NamedMutex lock;
        registry::Key key;
        if (ensureUserFolder(machine() / "run" / "sync", folder) != kErrorAccessDenied) code |= 1;
        if (NamedMutex::create("vdlancmn", lock) != kErrorAccessDenied) code |= 2;
        if (registry::Key::open(registry::Hive::CurrentUser, "SOFTWARE", registry::Access::Read, key) !=
            kErrorFileNotFound)
            code |= 4;
        if (registry::Key::create(registry::Hive::CurrentUser, "SOFTWARE", key) != kErrorAccessDenied) code |= 8;
        ::_exit(code);
    }
    EXPECT_EQ(vdtest::waitChild(child), 0);
    EXPECT_FALSE(fs::exists(machine() / "run" / "sync" / std::to_string(nobody)));
    EXPECT_FALSE(fs::exists(machine() / "registry" / "users" / (sidOf(nobody) + ".db")));
}

// An area that every user could add to, as areas were once made, is closed by its owner.
TEST_F(MachineFolders, AnAreaOpenToAllIsClosedByItsOwner) {
    ASSERT_EQ(ensureSharedFolder(machine() / "run" / "sync"), kErrorSuccess);
    fs::path mine;
    ASSERT_EQ(ensureUserFolder(machine() / "run" / "sync", mine), kErrorSuccess);
    struct stat st {};
    ASSERT_EQ(::stat((machine() / "run" / "sync").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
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
