#pragma once
// The Atheros back-end: the back-end contract and the Atheros extras over the maker's client
// library. A profile of this system is one profile of the library's store, named like it;
// applying a profile makes it the library's active profile. The first profile of the store is
// never deleted: it is what the back-end falls back to when the profile to apply or remove is
// the current one.
//
// What must stay true:
// - An operation that needs one of the library's objects answers kErrVendorNoManager when it
//   is not there; nothing of a failed load is dereferenced.
// - Text handed back by the library is cut to the caller's field.
// - Converted profile data and the logon credentials are wiped after use and never logged.
// - Waits run on platform::clock(); no thread and no lock of its own.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "chips/atheros/conversion.h"
#include "chips/atheros/library.h"
#include "common/log_file.h"
#include "netmgmt/ven_contract.h"

namespace vdchip02 {

class CFncAtheros {
public:
    CFncAtheros(ClientLibrary& library, CLogFile& log) : library_(library), log_(log) {}
    virtual ~CFncAtheros();

    // Writes the driver defaults and loads the API.
    [[nodiscard]] uint32_t Initialize();
    // Releases the adapter and the API object.
    void Release();

    [[nodiscard]] uint32_t GetStatus(STATUS_RECORD* status);
    [[nodiscard]] uint32_t WriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts);
    [[nodiscard]] uint32_t ActiveProfile(const BASICPROFILE_INFO* basic);
    [[nodiscard]] uint32_t AddProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext);
    [[nodiscard]] uint32_t RemoveProfile(const BASICPROFILE_INFO* basic);
    [[nodiscard]] uint32_t ChangeConfig(uint32_t type, uint32_t size, const void* data);
    [[nodiscard]] uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries);

    [[nodiscard]] uint32_t GetDetailInfo(CONNECTION_DETAILS* details);
    // Copies at most size - 1 characters and the NUL.
    [[nodiscard]] uint32_t GetActiveProfileName(std::span<char> name);
    [[nodiscard]] uint32_t ActiveDefaultProfile();
    [[nodiscard]] uint32_t SetOid(uint32_t oid, void* data, uint32_t length);

    const CcxOptions& ccx() const { return ccx_; }

private:
    struct ProfileRelease {
        void operator()(wcapi::IWcProfile* p) const { p->Release(); }
    };
    using Profile = std::unique_ptr<wcapi::IWcProfile, ProfileRelease>;
    struct AdapterRelease {
        void operator()(wcapi::IWcAdapter* a) const { a->Release(); }
    };
    class Text;

    [[nodiscard]] uint32_t LoadApi(const char* reportText, bool reload);
    bool Ready() const { return api_ && text_ && store_ && control_ && link_; }
    [[nodiscard]] uint32_t LastError();
    // Logs a failure of the client library with its last error.
    void Report(const char* operation, const char* profile = nullptr);

    std::string NameOf(wcapi::IWcProfile& profile);
    std::optional<std::string> ConnectedSsid();
    // True when the record is the current profile and the first profile could not be made
    // active in its place.
    bool StopAtCurrent(const BASICPROFILE_INFO& basic);
    [[nodiscard]] uint32_t MakeFirstActive();
    [[nodiscard]] uint32_t ActivateByName(const std::string& name);
    [[nodiscard]] uint32_t Create(const BASICPROFILE_INFO& basic, const EAP_INFO& ext, const char* reportText);
    [[nodiscard]] uint32_t Fill(wcapi::IWcProfile& profile, const BASICPROFILE_INFO& basic, const EAP_INFO& ext);
    [[nodiscard]] uint32_t DeleteAllButFirst();

    ClientLibrary& library_;
    CLogFile& log_;
    CcxOptions ccx_;
    ApiPtr api_;
    const TextFunctions* text_ = nullptr;
    std::unique_ptr<wcapi::IWcAdapter, AdapterRelease> adapter_;
    wcapi::IWcProfileControl* control_ = nullptr;
    wcapi::IWcLinkState* link_ = nullptr;
    wcapi::IWcProfileStore* store_ = nullptr;
    std::array<wcapi::IWcManager*, 3> managers_{};
};

}  // namespace vdchip02
