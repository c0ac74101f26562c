// The exports of vdchip02: the back-end contract and the Atheros extras, as
// netmgmt/ven_contract.h declares them, each a door into the library's one CFncAtheros.
#include <cstdint>
#include <memory>
#include <span>

#include "chips/atheros/backend.h"
#include "common/status_codes.h"
#include "netmgmt/ven_contract.h"

#define VDCHIP_API extern "C" __attribute__((visibility("default")))

namespace {

using vdchip02::CFncAtheros;

// The caller's buffer of AtherosGetActiveProfileName: a profile name field.
constexpr size_t kActiveNameField = sizeof(BASICPROFILE_INFO::name);

// The library's application object: its log and the back-end object of the last
// VenInitialize, from load to unload.
class CVdchip02App {
public:
    // The client library is made first, so that it is still loaded when a remaining back-end
    // object releases its objects at exit.
    CVdchip02App() : library_(vdchip02::systemLibrary()) { log_.Configure("vdchip02", nullptr); }
    CLogFile& log() { return log_; }
    CFncAtheros* backend() { return atheros_.get(); }
    CFncAtheros& Renew() {
        atheros_.reset();
        atheros_ = std::make_unique<CFncAtheros>(library_, log_);
        return *atheros_;
    }
    void Drop() { atheros_.reset(); }

private:
    vdchip02::ClientLibrary& library_;
    CLogFile log_;
    std::unique_ptr<CFncAtheros> atheros_;
};

CVdchip02App& app() {
    static CVdchip02App instance;
    return instance;
}

// Runs body on the back-end object; without one, there is no client library to ask.
template <class Body>
uint32_t withBackend(Body body) {
    CFncAtheros* atheros = app().backend();
    return atheros ? body(*atheros) : vdlan::kErrVendorNoManager;
}

}  // namespace

VDCHIP_API uint32_t VenInitialize(const char*, uint32_t, uint32_t) { return app().Renew().Initialize(); }
VDCHIP_API uint32_t VenRelease() {
    app().Drop();
    return vdlan::kSuccess;
}
VDCHIP_API uint32_t VenGetStatus(STATUS_RECORD* status) {
    return withBackend([&](CFncAtheros& a) { return a.GetStatus(status); });
}
VDCHIP_API uint32_t VenWriteProfile(uint32_t count, const BASICPROFILE_INFO* basics, const EAP_INFO* exts) {
    return withBackend([&](CFncAtheros& a) { return a.WriteProfile(count, basics, exts); });
}
VDCHIP_API uint32_t VenActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) {
    return withBackend([&](CFncAtheros& a) { return a.ActiveProfile(basic); });
}
VDCHIP_API uint32_t VenReActiveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) {
    return withBackend([&](CFncAtheros& a) { return a.ActiveProfile(basic); });
}
VDCHIP_API uint32_t VenAddProfile(uint32_t, const BASICPROFILE_INFO* basic, const EAP_INFO* ext) {
    return withBackend([&](CFncAtheros& a) { return a.AddProfile(basic, ext); });
}
VDCHIP_API uint32_t VenRemoveProfile(const BASICPROFILE_INFO* basic, const EAP_INFO*) {
    return withBackend([&](CFncAtheros& a) { return a.RemoveProfile(basic); });
}
VDCHIP_API uint32_t VenChangeConfig(uint32_t type, uint32_t size, void* data) {
    return withBackend([&](CFncAtheros& a) { return a.ChangeConfig(type, size, data); });
}
VDCHIP_API uint32_t VenGetPacList(uint32_t* count, PAC_ENTRY* entries) {
    return withBackend([&](CFncAtheros& a) { return a.GetPacList(count, entries); });
}
VDCHIP_API uint32_t VenIsSsoInstall() { return 0; }
// One body under three names.
static uint32_t nothingInstalled() { return 0; }
VDCHIP_API uint32_t VenIsSimInstall() { return nothingInstalled(); }
VDCHIP_API uint32_t VenSetUserInfo(const void*, const void*) { return nothingInstalled(); }
VDCHIP_API uint32_t VenWriteInfolog() { return nothingInstalled(); }

VDCHIP_API uint32_t AtherosGetDetailInfo(CONNECTION_DETAILS* details) {
    return withBackend([&](CFncAtheros& a) { return a.GetDetailInfo(details); });
}
VDCHIP_API uint32_t AtherosGetActiveProfileName(char* name) {
    if (!name) return vdlan::kErrBadArgument;
    return withBackend([&](CFncAtheros& a) { return a.GetActiveProfileName(std::span(name, kActiveNameField)); });
}
VDCHIP_API uint32_t AtherosActiveDefaultProfile(uint32_t) {
    return withBackend([](CFncAtheros& a) { return a.ActiveDefaultProfile(); });
}
// Hands an OID request to the link; no part of this system calls it.
VDCHIP_API uint32_t AtherosSetOid(uint32_t oid, void* data, uint32_t length);
VDCHIP_API uint32_t AtherosSetOid(uint32_t oid, void* data, uint32_t length) {
    return withBackend([&](CFncAtheros& a) { return a.SetOid(oid, data, length); });
}
