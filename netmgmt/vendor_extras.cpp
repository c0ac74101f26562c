#include "netmgmt/vendor_extras.h"

#include "common/status_codes.h"
#include "netmgmt/device_library.h"
#include "netmgmt/library_state.h"
#include "netmgmt/ven_contract.h"
#include "platform/core/error.h"
#include "platform/ndis/records.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdlan {

// ---- the service object, and the base of the others

uint32_t CServiceHelper::BindExtras(uint32_t) { return kSuccess; }

void CServiceHelper::Init(const char* adapter, uint32_t controlMode) {
    platform::copyToField(adapter_, adapter ? adapter : "");
    controlMode_ = controlMode;
}

uint32_t CServiceHelper::GetRadioMode(uint32_t* supported, uint32_t* current) {
    *supported = 0;
    *current = 0;
    return GetSupportedModes(supported);
}

uint32_t CServiceHelper::GetSupportedModes(uint32_t*) { return kErrNotSupported; }

uint32_t CServiceHelper::GetRadioStatus(uint32_t* on) {
    *on = 1;
    return kSuccess;
}

uint32_t CServiceHelper::SetRadioMode(uint32_t, uint32_t) { return kErrNotSupported; }

uint32_t CServiceHelper::GetRadioHwStatus(uint32_t* on, uint32_t) {
    *on = 1;
    return kSuccess;
}

uint32_t CServiceHelper::RadioChange(uint32_t on) {
    if (!svcEnableAdapter_ && service_)
        svcEnableAdapter_ = service_->function<SvcEnableAdapterFn>("SvcEnableAdapter");
    if (!svcEnableAdapter_) return kErrNoAdapter;
    SVC_ADAPTER_ENABLE record{};
    platform::copyToField(record.adapter, platform::toUtf16(platform::fieldText(adapter_)));
    record.on = on;
    const uint32_t status = svcEnableAdapter_(&record);
    if (on) platform::clock().sleep(2000);
    return status;
}

uint32_t CServiceHelper::LoadBackend() { return kSuccess; }
void CServiceHelper::SetBackend(const platform::Module*) {}

uint32_t CServiceHelper::Get5gSupport(uint32_t* answer) {
    *answer = 2;
    return kSuccess;
}

uint32_t CServiceHelper::GetEncryptionStatus(const AdapterDevice& device, uint32_t* out) {
    if (device.failed()) return kSuccess;
    uint32_t value = 0;
    uint32_t length = sizeof value;
    const uint32_t error = device.QueryOid(platform::ndis::kOid80211EncryptionStatus, &value, &length);
    if (error == 0) *out = value;
    else if (*out == 0) *out = 0xFFFFFFFF;
    return error;
}

uint32_t CServiceHelper::GetSignal(int32_t*) { return kErrNotSupported; }

uint32_t CServiceHelper::LoadServiceModule() {
    const uint32_t error = platform::Module::load("vdchip00.dll", ownedService_);
    service_ = error == 0 ? &ownedService_ : nullptr;
    return error;
}

// ---- vendor library handling shared by the Intel and Atheros objects

uint32_t CVendorHelper::LoadBackend() {
    if (const uint32_t error = platform::Module::load(file_, ownedVendor_)) {
        netLog().Error("fail to LoadLibrary %s [0x%x]", file_, error);
        return kErrLoadLibrary;
    }
    vendor_ = &ownedVendor_;
    return kSuccess;
}

// ---- Intel

uint32_t CIntelHelper::BindExtras(uint32_t) {
    if (!vendor_) return kErrLoadLibrary;
    const platform::Module& m = *vendor_;
    Entries e{};
    e.funcInitialize = m.function<decltype(e.funcInitialize)>("IntelFuncInitialize");
    e.getRadioStatus = m.function<U32OutFn>("IntelGetRadioStatus");
    e.getRadioHwStatus = m.function<decltype(e.getRadioHwStatus)>("IntelGetRadioHwStatus");
    e.changeRf = m.function<U32InFn>("IntelChangeRf");
    e.getDetailInfo = m.symbol("IntelGetDetailInfo");
    e.setRadioBand = m.function<U32InFn>("IntelSetRadioBand");
    e.getRadioBand = m.function<U32OutFn>("IntelGetRadioBand");
    e.getAssociate = m.symbol("IntelGetAssociate");
    e.addExcludeList = m.symbol("IntelAddExcludeList");
    e.get5gSupport = m.function<U32OutFn>("IntelGet5gSupport");
    e.getSignalParam = m.function<decltype(e.getSignalParam)>("IntelGetSignalParam");
    e.getApi = m.function<decltype(e.getApi)>("IntelGetAPI");
    if (!e.funcInitialize || !e.getRadioStatus || !e.getRadioHwStatus || !e.changeRf || !e.getDetailInfo ||
        !e.setRadioBand || !e.getRadioBand || !e.getAssociate || !e.addExcludeList || !e.get5gSupport ||
        !e.getSignalParam || !e.getApi)
        return kErrMissingFunction;
    entries_ = e;
    const uint32_t status = entries_.funcInitialize(state().adapter);
    initialized_ = status == kSuccess;
    api_ = entries_.getApi();
    return status;
}

uint32_t CIntelHelper::GetSupportedModes(uint32_t* supported) {
    uint32_t vendorType = 0, flags = 0;
    const uint32_t status = deviceLibrary().GetVendoerInfo(adapter_, &vendorType, &flags);
    if (status == kSuccess && vendorType == 1) {
        *supported |= kMode11b | kMode11g;
        if (flags & 1) *supported |= kMode11a;
    }
    return status;
}

uint32_t CIntelHelper::GetRadioMode(uint32_t* supported, uint32_t* current) {
    if (!initialized_) return kErrNoAdapter;
    if (const uint32_t status = GetSupportedModes(supported)) return status;
    return entries_.getRadioBand(current);
}

uint32_t CIntelHelper::GetRadioStatus(uint32_t* on) {
    return initialized_ ? entries_.getRadioStatus(on) : kErrNoAdapter;
}

uint32_t CIntelHelper::SetRadioMode(uint32_t mode, uint32_t) {
    return entries_.setRadioBand ? entries_.setRadioBand(mode) : kErrNoAdapter;
}

uint32_t CIntelHelper::GetRadioHwStatus(uint32_t* on, uint32_t flag) {
    return initialized_ ? entries_.getRadioHwStatus(on, flag) : kErrNoAdapter;
}

uint32_t CIntelHelper::RadioChange(uint32_t on) { return initialized_ ? entries_.changeRf(on) : kErrNoAdapter; }

uint32_t CIntelHelper::Get5gSupport(uint32_t* answer) {
    if (!entries_.get5gSupport) {
        *answer = 3;
        return kErrNoAdapter;
    }
    return entries_.get5gSupport(answer);
}

uint32_t CIntelHelper::GetEncryptionStatus(const AdapterDevice&, uint32_t* out) {
    *out = state().link.privacy == 0 ? 1 : 0;
    return kSuccess;
}

uint32_t CIntelHelper::GetSignal(int32_t* rssi) {
    return entries_.getSignalParam ? entries_.getSignalParam(rssi) : kErrNoAdapter;
}

// ---- Atheros

uint32_t CAtherosHelper::BindExtras(uint32_t) {
    if (!vendor_) return kErrLoadLibrary;
    getDetailInfo_ = vendor_->symbol("AtherosGetDetailInfo");
    getActiveProfileName_ = vendor_->symbol("AtherosGetActiveProfileName");
    activeDefaultProfile_ = vendor_->symbol("AtherosActiveDefaultProfile");
    return getDetailInfo_ && getActiveProfileName_ && activeDefaultProfile_ ? kSuccess : kErrMissingFunction;
}

std::unique_ptr<CServiceHelper> makeVendorExtras(uint32_t vendor) {
    switch (vendor) {
        case 1: return std::make_unique<CIntelHelper>();
        case 2: return std::make_unique<CAtherosHelper>();
        default: return std::make_unique<CServiceHelper>();
    }
}

}  // namespace vdlan
