// The exports of vdchip01: the back-end contract and the Intel extras, as
// netmgmt/ven_contract.h declares them, each a door into the one CFncIntel of the library.
#include <cstdint>

#include "chips/intel/backend.h"
#include "common/status_codes.h"
#include "netmgmt/ven_contract.h"

// C linkage keeps the names unmangled, so a loader can find each export by its plain name; default
// visibility keeps them exported even when the build hides everything else.
#define VDCHIP_API extern "C" __attribute__((visibility("default")))

namespace {

using vdchip01::CFncIntel;

// The library's application object: its log and its back-end, from load to unload.
class CVdchip01App {
public:
    // log_ is declared before intel_, so it is constructed by the time intel_ receives it and is
    // destroyed after it. Keep that order. Configure runs in the body, after both members exist.
    CVdchip01App() : intel_(vdchip01::systemLibraries(), log_) { log_.Configure("vdchip01", nullptr); }
    CLogFile& log() { return log_; }
    CFncIntel& backend() { return intel_; }

private:
    CLogFile log_;
    CFncIntel intel_;
};

// Built by the first call that needs it, and by one thread only even if several arrive together.
// The constructor calls systemLibraries(), so that object is complete earlier and destroyed later
// than this one.
CVdchip01App& app() {
    static CVdchip01App instance;
    return instance;
}

CFncIntel& backend() { return app().backend(); }

// Runs body between a start line and an end line that carries its result.
template <class Body>
uint32_t loggedAs(const char* start, const char* endFormat, Body body) {
    // endFormat must hold exactly one conversion for a uint32_t, since the result is its only
    // argument. The start text goes through "%s", so a per cent sign in it is printed as it
    // stands.
    CLogFile& log = app().log();
    log.Warn("%s", start);
    const uint32_t result = body();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    log.Warn(endFormat, result);
#pragma GCC diagnostic pop
    return result;
}

// Between "Start: Intel <name>." and "End: Intel <name>. [0x%x]".
template <class Body>
uint32_t logged(const char* name, Body body) {
    // For example, name "ChangeRf" with result 0 gives "Start: Intel ChangeRf." and "End: Intel
    // ChangeRf. [0x0]". The name is an argument here, so the format strings stay literals.
    CLogFile& log = app().log();
    log.Warn("Start: Intel %s.", name);
    const uint32_t result = body();
    log.Warn("End: Intel %s. [0x%x]", name, result);
    return result;
}

}  // namespace

// The two unnamed arguments belong to the contract and are ignored; only the adapter reaches the
// back-end.
VDCHIP_API uint32_t VenInitialize(const char* adapter, uint32_t, uint32_t) {
    return logged("Initialize", [&] { return backend().Initialize(adapter); });
}
// Writes the two log lines and nothing more. The back-end object keeps its state and lives until
// the library's statics are destroyed.
VDCHIP_API uint32_t VenRelease() {
    return logged("Release", [] { return vdlan::kSuccess; });
}
VDCHIP_API uint32_t VenGetStatus(STATUS_RECORD* status) {
    CLogFile& log = app().log();
    log.Warn("Start: Intel GetStatus.");
    // Written out instead of going through logged(), because the end line also shows a field that
    // is filled in by the call.
    const uint32_t result = backend().GetStatus(status);
    // The state is read after the call; a null record is logged as 0.
    log.Warn("End: Intel GetStatus=[%d] [0x%x]", status ? int(status->securityState) : 0, result);
    return result;
}
VDCHIP_API uint32_t VenWriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) {
    return logged("WriteProfile", [&] { return backend().WriteProfile(count, basics, exts); });
}
VDCHIP_API uint32_t VenActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) {
    return logged("ActiveProfile", [&] { return backend().ActiveProfile(basic); });
}
// Runs the same back-end call as VenActiveProfile; only the name in the log differs.
VDCHIP_API uint32_t VenReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) {
    return logged("ReActiveProfile", [&] { return backend().ActiveProfile(basic); });
}
// The leading argument is ignored: one basic record and one ext record go on, whatever it says.
VDCHIP_API uint32_t VenAddProfile(uint32_t, const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return logged("AddProfile", [&] { return backend().AddProfile(basic, ext); });
}
VDCHIP_API uint32_t VenRemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) {
    return logged("RemoveProfile", [&] { return backend().RemoveProfile(basic); });
}
VDCHIP_API uint32_t VenChangeConfig(uint32_t type, uint32_t size, void* data) {
    return logged("ChangeConfig", [&] { return backend().ChangeConfig(type, size, data); });
}
// Goes straight to the back-end without start and end lines, as the two radio status exports do.
VDCHIP_API uint32_t VenGetPacList(uint32_t* count, PAC_ENTRY* entries) { return backend().GetPacList(count, entries); }
// This and the next three answer a fixed 0 without touching app(), so calling them does not build
// the back-end.
VDCHIP_API uint32_t VenIsSsoInstall() { return 0; }
VDCHIP_API uint32_t VenIsSimInstall() { return 0; }
VDCHIP_API uint32_t VenSetUserInfo(const void*, const void*) { return 0; }
VDCHIP_API uint32_t VenWriteInfolog() { return 0; }

VDCHIP_API uint32_t IntelFuncInitialize(const char* adapter) {
    return logged("FuncInitialize", [&] { return backend().FuncInitialize(adapter); });
}
VDCHIP_API uint32_t IntelGetRadioStatus(uint32_t* on) { return backend().GetRadioStatus(on); }
// The second argument is ignored.
VDCHIP_API uint32_t IntelGetRadioHwStatus(uint32_t* on, uint32_t) { return backend().GetRadioHwStatus(on); }
VDCHIP_API uint32_t IntelChangeRf(uint32_t on) {
    return logged("ChangeRf", [&] { return backend().ChangeRf(on); });
}
VDCHIP_API uint32_t IntelGetDetailInfo(CONNECTION_DETAILS* details) {
    return logged("GetDetailInfo", [&] { return backend().GetDetailInfo(details); });
}
VDCHIP_API uint32_t IntelSetRadioBand(uint32_t mode) {
    return logged("SetRadioBand", [&] { return backend().SetRadioBand(mode); });
}
VDCHIP_API uint32_t IntelGetRadioBand(uint32_t* mode) {
    return logged("GetRadioBand", [&] { return backend().GetRadioBand(mode); });
}
// The end line has no space before the bracket, which logged() would put there, hence loggedAs
// with both texts spelled out.
VDCHIP_API uint32_t IntelGetAssociate(uint32_t* value) {
    return loggedAs("Start: Intel GetAssociate.", "End: Intel GetAssociate.[0x%x]",
                    [&] { return backend().GetAssociate(value); });
}
VDCHIP_API uint32_t IntelAddExcludeList(const BASICPROFILE_INFO* basic) {
    return loggedAs("Start: Intel AddExcludeList.", "End: Intel AddExcludeList.[0x%x]", [&] {
        const uint32_t result = backend().AddExcludeList(basic);
        // Logged inside the body, so the error line stands between the start and end lines. The
        // result is passed on unchanged.
        if (result != vdlan::kSuccess) app().log().Error("Failed in Intel AddExcludeList.[0x%x]", result);
        return result;
    });
}
// The log texts differ from the export's name; search a log for "Get5gMode" to find these calls.
VDCHIP_API uint32_t IntelGet5gSupport(uint32_t* mode) {
    return loggedAs("Start: Intel Get5gMode.", "End: Intel GetGet5gMode.[0x%x]",
                    [&] { return backend().Get5gSupport(mode); });
}
VDCHIP_API uint32_t IntelGetSignalParam(int32_t* rssi) {
    return loggedAs("Start: Intel IntelGetSignalParam.", "End: Intel IntelGetSignalParam.[0x%x]",
                    [&] { return backend().GetSignalParam(rssi); });
}
// The object's address, in the 32 bits that the contract gives it; nothing reads it back.
VDCHIP_API uint32_t IntelGetAPI() { return uint32_t(reinterpret_cast<uintptr_t>(&backend())); }
