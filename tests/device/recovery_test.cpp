// The recovery round trip with stored profiles: the driver program saves and restores from a
// program folder of the test's own, so that the real profile tool exports and imports.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/profile_store.h"
#include "platform/process/process.h"
#include "tests/device/device_machine.h"

namespace {

using namespace vdtest;
namespace fs = std::filesystem;

// The driver started from folder, fed through a pipe; answers one line per step.
class Driver {
public:
    explicit Driver(const fs::path& folder) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        const std::string program = (folder / "vdtest_recovery").string();
        pid_ = startChild([&] {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            return 97;
        });
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~Driver() { end(); }
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    std::string step(const std::string& command) {
        const std::string line = command + "\n";
        if (::write(to_, line.data(), line.size()) != ssize_t(line.size())) return "no driver";
        std::string answer;
        for (char c; ::read(from_, &c, 1) == 1 && c != '\n';) answer += c;
        return answer;
    }
    int end() {
        if (pid_ <= 0) return -1;
        ::close(to_);
        ::close(from_);
        const int code = waitChild(pid_);
        pid_ = 0;
        return code;
    }

private:
    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
};

class Recovery : public DeviceMachine {
protected:
    enum class Tool { Real, Missing };

    // A program folder with the driver, and the profile tool beside it unless missing. The
    // tool finds the network library in its own folder.
    fs::path programFolder(Tool tool) const {
        const fs::path folder = machine() / "Program Files" / "Tools";
        fs::create_directories(folder);
        fs::copy_file(VDTEST_RECOVERY_DRIVER, folder / "vdtest_recovery");
        if (tool == Tool::Real) {
            fs::copy_file(VDTEST_PROFILE_TOOL, folder / "vdlancmd");
            fs::create_symlink(VDTEST_NETWORK_LIBRARY, folder / "libvdlannet.so");
        }
        return folder;
    }

    static void store(uint32_t kind, const std::vector<std::string>& names) {
        std::vector<BASICPROFILE_INFO> basics(names.size());
        std::vector<EAP_INFO> exts(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            basics[i].recordSize = vdlan::kRecordPairSize;
            basics[i].kind = kind;
            basics[i].securitySize = vdlan::kSecurityRecordSize;
            std::strncpy(basics[i].name, names[i].c_str(), sizeof basics[i].name - 1);
            std::strncpy(basics[i].ssid, ("ssid-" + names[i]).c_str(), sizeof basics[i].ssid - 1);
            exts[i].ip.dhcp = exts[i].ip.dnsAuto = exts[i].ip.winsAuto = 1;
        }
        ASSERT_EQ(SetAllProfileInfo2(0, uint32_t(names.size()), 0, kind, basics.data(), exts.data()), 0u) << kind;
    }
    static std::vector<std::string> stored(uint32_t kind) {
        std::vector<std::string> names;
        BASICPROFILE_INFO basic{};
        for (uint32_t position = 0; GetProfileInfo(0, kind, 0, position, &basic) == 0; ++position)
            names.push_back(basic.name);
        return names;
    }
    // The backup files of a kind in the user's temporary folder.
    static std::vector<fs::path> backups(uint32_t kind) {
        fs::path folder;
        std::vector<fs::path> out;
        if (platform::temporaryFolder(folder) != platform::kErrorSuccess) return out;
        const std::string prefix = "vdlch0" + std::to_string(kind) + "-";
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().starts_with(prefix)) out.push_back(entry.path());
        return out;
    }
    static std::string contents(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
};

using Names = std::vector<std::string>;

TEST_F(Recovery, ProfilesComeBackAndABackupStaysUntilTheToolTookItBack) {
    store(vdlan::kKindShared, {"Office", "Lab"});
    store(vdlan::kKindPersonal, {"Home"});
    Driver driver(programFolder(Tool::Real));
    ASSERT_EQ(driver.step("save"), "0");
    ASSERT_EQ(backups(1).size(), 1u);
    ASSERT_EQ(backups(2).size(), 1u);
    const fs::path shared = backups(1)[0];
    const std::string image = contents(shared);
    ASSERT_FALSE(image.empty());

    store(vdlan::kKindShared, {});
    store(vdlan::kKindPersonal, {});
    // A damaged shared backup: its import fails and the file stays; the personal one is taken back.
    std::ofstream(shared, std::ios::binary | std::ios::trunc) << "damaged";
    EXPECT_EQ(driver.step("restore"), "0");
    EXPECT_EQ(stored(vdlan::kKindShared), Names{});
    EXPECT_EQ(stored(vdlan::kKindPersonal), Names{"Home"});
    EXPECT_EQ(backups(1), std::vector<fs::path>{shared});
    EXPECT_TRUE(backups(2).empty());

    // Mended, the next restore takes it back and only then deletes it.
    std::ofstream(shared, std::ios::binary | std::ios::trunc) << image;
    EXPECT_EQ(driver.step("restore"), "0");
    EXPECT_EQ(stored(vdlan::kKindShared), (Names{"Office", "Lab"}));
    EXPECT_EQ(stored(vdlan::kKindPersonal), Names{"Home"});
    EXPECT_TRUE(backups(1).empty());
    EXPECT_EQ(driver.end(), 0);
}

// Without personal profiles only the shared ones are exported; without the tool nothing is
// left behind that a restore would take for a backup.
TEST_F(Recovery, OnlyKindsWithProfilesAndOnlyExportsThatRanLeaveBackups) {
    store(vdlan::kKindShared, {"Office"});
    {
        Driver driver(programFolder(Tool::Real));
        ASSERT_EQ(driver.step("save"), "0");
        EXPECT_EQ(backups(1).size(), 1u);
        EXPECT_TRUE(backups(2).empty());
        EXPECT_EQ(driver.step("restore"), "0");
        EXPECT_TRUE(backups(1).empty());
        EXPECT_EQ(stored(vdlan::kKindShared), Names{"Office"});
        EXPECT_EQ(driver.end(), 0);
    }
    fs::remove_all(machine() / "Program Files" / "Tools");
    Driver driver(programFolder(Tool::Missing));
    ASSERT_EQ(driver.step("save"), "0");
    EXPECT_TRUE(backups(1).empty());
    EXPECT_EQ(driver.step("restore"), "0");
    EXPECT_EQ(stored(vdlan::kKindShared), Names{"Office"});
    EXPECT_EQ(driver.end(), 0);
}

}  // namespace
