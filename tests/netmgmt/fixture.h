#pragma once
// The network management library's tests: a machine of their own, the library started
// afresh, the device and common libraries answered by the test, and the scripted back-ends.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "netmgmt/common_library.h"
#include "netmgmt/device_library.h"
#include "tests/support/machine.h"

namespace nettest {

inline constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// The adapter's TCP/IP and NetBT interface keys.
inline const std::string kTcpip = std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\Interfaces\\") +
                                  kAdapter;
inline const std::string kNetbt =
    std::string("SYSTEM\\CurrentControlSet\\Services\\NetBT\\Parameters\\Interfaces\\Tcpip_") + kAdapter;

// The device library as a test tells it, recording the calls that change something.
struct FakeDevice final : vdlan::DeviceLibrary {
    std::vector<ADAPTER_ENTRY> adapters;
    uint32_t listResult = 0, detailResult = 0, enableResult = 0, indicatorResult = 0, versionResult = 0;
    uint32_t vendorResult = 0, reloadResult = 0;
    uint32_t vendorType = 1, vendorFlags = 0;
    ADAPTER_DETAIL detail{};
    VERSION_INFO driverVersion{};
    VERSION_INFO wzcVersion{5, 1, 2600, 2180, {}, {}, 0};  // level 4
    uint32_t wzcVersionResult = 0;
    std::vector<std::string> calls;

    uint32_t GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries) override;
    uint32_t GetAdapterDetail(const char* adapter, ADAPTER_DETAIL* out) override;
    uint32_t SetAdapterEnable(const char* adapter, uint32_t enable) override;
    uint32_t GetVerInfoByGuid(const char* adapter, VERSION_INFO* info) override;
    uint32_t GetVerInfoByFile(const char* path, VERSION_INFO* info) override;
    uint32_t SetAdapterIndicator(const char* adapter, uint32_t show) override;
    uint32_t GetVendoerInfo(const char* adapter, uint32_t* type, uint32_t* flags) override;
    uint32_t ReloadDriver(const char* adapter) override;
    uint32_t GetModuleVersion(void*, FIXED_FILE_VERSION*) override { return 0; }
};

// The common library's store and settings as a test tells them.
struct FakeCommon final : vdlan::CommonLibrary {
    uint32_t administrator = 0;
    uint32_t protect[16] = {};
    uint32_t ccx[3] = {1, 0, 1};
    uint32_t ccxResult = 0;
    BASICPROFILE_INFO applied{};
    uint32_t appliedResult = 0xD0080001;
    std::vector<BASICPROFILE_INFO> shared, personal;
    std::map<uint32_t, EAP_INFO> eaps;     // by profile id; zeros for the others
    std::vector<uint32_t> unreadableEaps;  // profile ids whose security record fails
    uint32_t deletedApplied = 0;           // DeleteAppliedProfile calls
    std::optional<int32_t> total;          // the count of both kinds, when not their sum
    uint32_t switchMode = 1, ssoState = 0;
    uint32_t controlMode = 1, controlModeResult = 0;

    uint32_t IsAdministrator() override { return administrator; }
    uint32_t GetProtectInfo(uint32_t (&record)[16]) override;
    uint32_t GetCiscoCompatiExt(uint32_t (&record)[3]) override;
    uint32_t GetAppliedProfile(BASICPROFILE_INFO* out) override;
    int32_t GetProfileNum(uint32_t saved, uint32_t kind) override;
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t id, uint32_t position,
                            BASICPROFILE_INFO* out) override;
    uint32_t GetProfileEapInfo(uint32_t saved, uint32_t id, EAP_INFO* out) override;
    uint32_t DeleteAppliedProfile() override {
        ++deletedApplied;
        return 0;
    }
    uint32_t GetSwitchMode() override { return switchMode; }
    uint32_t GetSSOState() override { return ssoState; }
    uint32_t GetControlMode(uint32_t* mode) override {
        if (controlModeResult == 0) *mode = controlMode;
        return controlModeResult;
    }
};

class NetTest : public vdtest::MachineTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Restarts the library as a process that loads it now would.
    void restartLibrary();
    // Writes Veradyn.ini beside the program.
    void writeIni(const std::string& text);
    // Puts a scripted back-end into the machine's system folder: variant "none" has every
    // entry, "VenIsSimInstall" or "VenWriteInfolog" lacks that one (vdchip00 only).
    void installChip(const std::string& chip, const std::string& variant = "none");
    void installAllChips();
    void writeAnswers(const std::string& text);
    // The back-ends' calls since the last take, one line each ("vdchip00 VenRelease").
    std::vector<std::string> takeCalls();

    FakeDevice* device_ = nullptr;
    FakeCommon* common_ = nullptr;
};

}  // namespace nettest
