#pragma once
// The bound chip back-end: its library and the contract's entries. The table owns the
// library; releasing the table releases the back-end.
//
// What must stay true:
// - An entry is called only while the back-end's VenInitialize has answered 0; a back-end
//   whose initialisation failed stays loaded (until released) but is never called again,
//   and its forwarders answer kErrNoAdapter as for a missing entry.
// - Loading again into a bound table takes the new reference before it drops the old one,
//   so the library is not unloaded in between and no reference is left behind.
#include <cstdint>

#include "netmgmt/ven_contract.h"
#include "platform/module/module.h"

namespace vdlan {

class CVenTable {
public:
    CVenTable() = default;
    ~CVenTable() { Release(); }
    CVenTable(const CVenTable&) = delete;
    CVenTable& operator=(const CVenTable&) = delete;

    // The back-end's file for a control mode: 1 vdchip01, 2 vdchip02, any other vdchip00.
    static const char* FileFor(uint32_t controlMode);

    // Loads the back-end of the control mode, binds the entries and initialises it: its
    // VenInitialize's status; kErrLoadLibrary when the library does not load, kErrMissingFunction
    // when one of the twelve required entries is missing (the library then stays loaded).
    [[nodiscard]] uint32_t Load(const char* adapter, uint32_t vendor, uint32_t controlMode);

    // VenRelease when the back-end was initialised, then unloads the library.
    void Release();

    // The back-end's library, for the vendor extras objects to take; null when none is loaded.
    const platform::Module* GetModule() const { return module_.valid() ? &module_ : nullptr; }
    bool Initialized() const { return initialized_; }

    // The forwarders: kErrNoAdapter when the entry is not callable, else its result unchanged.
    [[nodiscard]] uint32_t GetStatus(STATUS_RECORD* status) const;
    [[nodiscard]] uint32_t WriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) const;
    [[nodiscard]] uint32_t ActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const;
    [[nodiscard]] uint32_t ReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const;
    [[nodiscard]] uint32_t AddProfile(uint32_t position, const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const;
    [[nodiscard]] uint32_t RemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO* ext) const;
    [[nodiscard]] uint32_t ChangeConfig(uint32_t command, uint32_t size, void* data) const;
    [[nodiscard]] uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) const;

private:
    template <class Fn>
    bool callable(Fn entry) const {
        return initialized_ && entry != nullptr;
    }

    platform::Module module_;
    VEN_TABLE entries_{};
    bool initialized_ = false;
};

}  // namespace vdlan
