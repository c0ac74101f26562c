#pragma once
// The Intel back-end: the back-end contract and the Intel extras over the maker's adapter
// library and profile store. A profile of this system is written into the maker's store
// under its name and applied by reading it back from there; a manual profile's SSID is also
// kept in the store's exclude list, so that the maker's own automatic connection leaves it
// alone.
//
// What must stay true:
// - The store is opened and closed within each call; nothing of it is cached.
// - Only applying a profile needs the adapter to have been found; every other operation uses
//   whatever adapter handle the object holds.
// - Text handed back by the maker's libraries is cut to the field it is copied into.
// - Waits run on platform::clock(); no thread and no lock of its own.
#include <cstdint>
#include <span>

#include "chips/intel/conversion.h"
#include "chips/intel/libraries.h"
#include "common/log_file.h"
#include "netmgmt/ven_contract.h"

#define VDCHIP01_API __attribute__((visibility("default")))

namespace vdchip01 {

class CFncIntel {
public:
    CFncIntel(Libraries& libraries, CLogFile& log) : libraries_(libraries), log_(log) {}

    // Finds the adapter once and switches the library's automatic profiles on.
    [[nodiscard]] uint32_t Initialize(const char* adapter);
    // 0 when found or not found; kErrMissingFunction when the library could not be asked.
    [[nodiscard]] uint32_t FuncInitialize(const char* adapter);
    bool initialized() const { return initialized_ != 0; }
    uint32_t handle() const { return handle_; }

    [[nodiscard]] uint32_t GetStatus(STATUS_RECORD* status);
    [[nodiscard]] uint32_t WriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts);
    [[nodiscard]] uint32_t ActiveProfile(const BASICPROFILE_INFO* basic);
    [[nodiscard]] uint32_t AddProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
    [[nodiscard]] uint32_t RemoveProfile(const BASICPROFILE_INFO* basic);
    [[nodiscard]] uint32_t ChangeConfig(uint32_t type, uint32_t size, const void* data);
    [[nodiscard]] uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries);

    [[nodiscard]] uint32_t GetRadioStatus(uint32_t* on);
    [[nodiscard]] uint32_t GetRadioHwStatus(uint32_t* value);
    [[nodiscard]] uint32_t ChangeRf(uint32_t on);
    [[nodiscard]] uint32_t GetDetailInfo(CONNECTION_DETAILS* details);
    [[nodiscard]] uint32_t GetRadioBand(uint32_t* mode);
    [[nodiscard]] uint32_t SetRadioBand(uint32_t mode);
    [[nodiscard]] uint32_t GetAssociate(uint32_t* value);
    [[nodiscard]] uint32_t Get5gSupport(uint32_t* mode);
    [[nodiscard]] uint32_t GetSignalParam(int32_t* value);

    // Enters the profile's SSID in the exclude list; one already there is success.
    [[nodiscard]] VDCHIP01_API uint32_t AddExcludeList(const BASICPROFILE_INFO* basic);

    const CcxOptions& ccx() const { return ccx_; }

private:
    const AdapterFunctions& adapter() { return libraries_.adapter(); }
    [[nodiscard]] uint32_t FindAdapter(const char* adapter);
    // Authentication, encryption and security state into details.
    [[nodiscard]] uint32_t ConnectionState(CONNECTION_DETAILS& details);
    [[nodiscard]] uint32_t Apply(const BASICPROFILE_INFO& basic);
    [[nodiscard]] bool PrepareAdapter();
    [[nodiscard]] uint32_t DeleteAll();
    void ClearExcludeList();
    [[nodiscard]] uint32_t SaveRecords(std::span<const BASICPROFILE_INFO> basics, std::span<const EAP_INFO> exts);
    // SetDefaults, the exclude list for a manual profile, the conversion and Save.
    [[nodiscard]] uint32_t SaveOne(intel::CProfileMgr& manager, intel::INTEL_WLAN_PROFILE& profile,
                                   const BASICPROFILE_INFO& basic, const EAP_INFO& ext);
    // The SSID of the profile in use; false when not associated.
    [[nodiscard]] bool CurrentSsid(std::string& ssid);
    // Opens a manager: its status in status, null on failure (reported as "Open").
    Manager OpenManager(uint32_t& status, bool report = true);
    void Report(const char* operation, uint32_t status);

    Libraries& libraries_;
    CLogFile& log_;
    uint32_t handle_ = 0;
    uint32_t initialized_ = 0;
    CcxOptions ccx_;
};

}  // namespace vdchip01
