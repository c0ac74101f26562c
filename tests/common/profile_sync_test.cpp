#include "common/profile_sync.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "common/library.h"
#include "tests/common/program_fixture.h"

namespace {

using vdtest::Signal;

class ProfileLock : public vdtest::ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Other processes log too: the library log's waits for its file must take real time,
        // or a line would be dropped the moment a child holds the file.
        platform::setClock(nullptr);
        writeIni("[vdlancmnLog]\nLogLevel=5\n");
        vdlan::configureLibraryLog();
        vdlan::openProfileMutex();
    }
    // The texts of the library log's lines written by this thread.
    std::vector<std::string> messages() const {
        char tag[32];
        std::snprintf(tag, sizeof tag, "@Veradyn(%x),", unsigned(::gettid()));
        std::vector<std::string> out;
        for (const std::string& line : lines(logFile())) {
            const std::size_t at = line.find(tag);
            if (at != std::string::npos) out.push_back(line.substr(0, 1) + " " + line.substr(at + std::strlen(tag)));
        }
        std::filesystem::remove(logFile());
        return out;
    }
    using Lines = std::vector<std::string>;
};

// Another process's attempt: its Lock answer, or 98 when the child failed.
int lockFromAnotherProcess(unsigned long milliseconds) {
    return vdtest::runChild([milliseconds] {
        CProfileSync lock;
        return lock.Lock(milliseconds);
    });
}

TEST_F(ProfileLock, SecondProcessWaitsForTheFirst) {
    Signal held, done;
    const pid_t holder = vdtest::startChild([&] {
        CProfileSync lock;
        if (lock.Lock(10000) != 1) return 1;
        held.send();
        done.receive();
        return 0;
    });
    ASSERT_TRUE(held.receive());
    {
        CProfileSync lock;
        EXPECT_EQ(lock.Lock(50), 0);
    }  // the release fails: the mutex stays with its owner
    EXPECT_EQ(messages(),
              (Lines{"D ProfileSync Wait", "E ProfileSync LockTimeout", "E ProfileSync ReleaseFail[0x120]"}));
    EXPECT_EQ(lockFromAnotherProcess(50), 0);

    done.send();
    {
        CProfileSync lock;
        EXPECT_EQ(lock.Lock(10000), 1);  // given up by the holder's destructor
    }
    EXPECT_EQ(vdtest::waitChild(holder), 0);
    EXPECT_EQ(messages(), (Lines{"D ProfileSync Wait", "D ProfileSync Locked", "D ProfileSync Released"}));
    EXPECT_EQ(lockFromAnotherProcess(50), 1);
}

TEST_F(ProfileLock, AbandonedWhenTheHolderIsKilled) {
    Signal held;
    const pid_t holder = vdtest::startChild([&] {
        CProfileSync lock;
        if (lock.Lock(10000) != 1) return 1;
        held.send();
        ::pause();
        return 0;
    });
    ASSERT_TRUE(held.receive());
    ::kill(holder, SIGKILL);
    EXPECT_EQ(vdtest::waitChild(holder), 128 + SIGKILL);
    {
        CProfileSync lock;
        EXPECT_EQ(lock.Lock(1000), 0);
        EXPECT_EQ(lockFromAnotherProcess(50), 0);  // owned by this thread all the same
    }
    EXPECT_EQ(messages(), (Lines{"D ProfileSync Wait", "E ProfileSync LockAbandoned", "D ProfileSync Released"}));
    EXPECT_EQ(lockFromAnotherProcess(50), 1);
}

TEST_F(ProfileLock, OneThreadTakesItAgain) {
    {
        CProfileSync outer;
        ASSERT_EQ(outer.Lock(50), 1);
        {
            CProfileSync inner;
            EXPECT_EQ(inner.Lock(50), 1);
            EXPECT_EQ(lockFromAnotherProcess(50), 0);
        }
        EXPECT_EQ(lockFromAnotherProcess(50), 0);  // one level is still held
    }
    EXPECT_EQ(lockFromAnotherProcess(50), 1);
}

TEST_F(ProfileLock, WithoutAHandleEveryWaitFails) {
    // A machine folder that cannot hold mutexes: neither creating nor opening works.
    const auto blocked = machine() / "not-a-folder";
    std::ofstream(blocked) << "file\n";
    const std::string real = machine().string();
    ::setenv("VERADYN_MACHINE", blocked.c_str(), 1);
    vdlan::openProfileMutex();
    ::setenv("VERADYN_MACHINE", real.c_str(), 1);
    {
        CProfileSync lock;
        EXPECT_EQ(lock.Lock(50), 0);
    }
    const Lines logged = messages();
    ASSERT_EQ(logged.size(), 3u);
    EXPECT_EQ(logged[0], "D ProfileSync Wait");
    EXPECT_TRUE(logged[1].starts_with("E ProfileSync LockFail[0x6]")) << logged[1];
    EXPECT_EQ(logged[2], "E ProfileSync ReleaseFail[0x6]");
}

}  // namespace
