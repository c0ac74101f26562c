#pragma once
// A started common library in a program folder of the test's own: the cipher's pass
// phrase in the machine, the stand-in network library (full or bare) beside the
// program, and the stand-in's script at hand.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/library.h"
#include "platform/module/module.h"
#include "tests/common/network_stub.h"
#include "tests/common/program_fixture.h"

namespace vdtest {

// Ending the vendor utility looks at every process of the host, so tests that run
// one or may end one hold this lock across test processes.
class VendorUtilityLock {
public:
    VendorUtilityLock() : fd_(::open("/tmp/veradyn-test-vendor-utility.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
        if (fd_ >= 0) ::flock(fd_, LOCK_EX);
    }
    ~VendorUtilityLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    VendorUtilityLock(const VendorUtilityLock&) = delete;
    VendorUtilityLock& operator=(const VendorUtilityLock&) = delete;

private:
    int fd_;
};

class LibraryTest : public ProgramTest {
protected:
    enum class Stub { Full, Bare, None };

    void SetUp() override {
        ProgramTest::SetUp();
        std::filesystem::create_directories(machine() / "etc");
        std::ofstream(machine() / "etc" / "cipher.phrase") << "Test pass phrase of 30 chars.!";
    }
    void TearDown() override {
        if (started_) VdlanCmnEnd();
        script_ = nullptr;
        scriptModule_.free();
        ProgramTest::TearDown();
    }

    // Places the stand-in and starts the library; false when the start failed.
    bool start(Stub stub = Stub::Full) {
        // Placed once: a library still mapped must not be overwritten.
        if (stub != Stub::None && !std::filesystem::exists(program() / "libvdlannet.so"))
            std::filesystem::copy_file(stub == Stub::Full ? VDTEST_NETWORK_STUB : VDTEST_NETWORK_STUB_BARE,
                                       program() / "libvdlannet.so");
        started_ = VdlanCmnStart() == 1;
        if (started_ &&
            platform::Module::load((program() / "libvdlannet.so").string(), scriptModule_) == platform::kErrorSuccess)
            script_ = scriptModule_.function<NetworkStubScriptProc>(kNetworkStubScript)();
        return started_;
    }

    NetworkStubScript& script() { return *script_; }

private:
    bool started_ = false;
    platform::Module scriptModule_;
    NetworkStubScript* script_ = nullptr;
};

}  // namespace vdtest
