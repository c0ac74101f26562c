#pragma once
// What the security dialogs ask of the program around them: a few network library calls, the
// vendor-mode test, the resource strings and the message box. The program gives the real ones;
// tests give scripted ones.
#include <cstdint>

#include "app/dialogs/dialog_help.h"
#include "app/main/error_presentation.h"
#include "common/profile_records.h"

namespace vddialogs {

// The record codes (EAP types, kinds, authentications) by their names.
using namespace vdlan;
using vdmain::IMessageBox;
using vdmain::IStrings;

class ISecurityApi {
public:
    virtual ~ISecurityApi() = default;
    // Bit 0: WZC cannot carry WPA; bit 1: it cannot carry WPA2 (asked with 3).
    virtual uint32_t IsInvalidProfile(uint32_t flags) = 0;
    virtual uint32_t IsSimInstall() = 0;
    // entries null: the count only.
    virtual uint32_t GetPacList(uint32_t* count, PAC_ENTRY* entries) = 0;
};

// The surroundings of one dialog: the program settings' vendor-mode test, the vendor number of
// the dialog that holds the page (the profile manager's adapter) and the program's context help.
struct SecurityContext {
    ISecurityApi& api;
    const IStrings& strings;
    IMessageBox& box;
    bool vendorModeUsable = false;
    uint32_t holderVendor = 0;
    ContextHelp help = {};
};

// Shows string id in an OK box; answers the button.
int showMessage(const SecurityContext& context, uint32_t id);

}  // namespace vddialogs
