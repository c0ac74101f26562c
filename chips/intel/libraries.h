#pragma once
// The maker's two libraries as the back-end reaches them: the adapter library's functions
// bound by ordinal, and managers of the profile store made by its factory. The libraries are
// loaded from the machine on first use and stay until the back-end unloads; tests put
// functions of their own in their place.
#include <cstdint>
#include <memory>

#include "chips/intel/intel_libraries.h"

namespace vdchip01 {

// The adapter library's functions. A function that could not be bound answers kMissing.
struct AdapterFunctions {
    intel::MurocApplyProfileFn applyProfile;
    intel::MurocStopConnectionFn stopConnection;
    intel::MurocGetApiVersionFn getApiVersion;
    intel::MurocGetAdapterListFn getAdapterList;
    intel::MurocGetCurrentProfileFn getCurrentProfile;
    intel::MurocGetValueFn getAssociationState;
    intel::MurocGetValueFn getConnectionStatus;
    intel::MurocGetSettingFn getSetting;
    intel::MurocGetTxPowerLevelsFn getTxPowerLevels;
    intel::MurocGetValueFn getTxPower;
    intel::MurocGetAdapterInformationFn getAdapterInformation;
    intel::MurocGetHardwareRevisionFn getHardwareRevision;
    intel::MurocGetValueFn getRadioSwitch;
    intel::MurocGetValueFn getBand;
    intel::MurocGetValueFn getRadioState;
    intel::MurocGetValueFn getReadyForProfile;
    intel::MurocGetValueFn getRegistration;
    intel::MurocGetSignalFn getSignal;
    intel::MurocGetValueFn getSupportedRates;
    intel::MurocGetValueFn getCurrentRate;
    intel::MurocRegisterFn registerClient;
    intel::MurocSetSettingFn setSetting;
    intel::MurocSetValueFn setBand;
    intel::MurocSetValueFn setRadioState;
    intel::MurocSetValueFn setReadyForProfile;
};

// What an unbound function answers (a failure of the library's own kind).
inline constexpr uint32_t kMissing = 0x8007007F;

// Functions that all answer kMissing.
AdapterFunctions missingFunctions();

struct ManagerDeleter {
    intel::PfMgrDestroyFn destroy = nullptr;
    void operator()(intel::CProfileMgr* manager) const {
        if (manager && destroy) destroy(manager);
    }
};
using Manager = std::unique_ptr<intel::CProfileMgr, ManagerDeleter>;

class Libraries {
public:
    virtual ~Libraries() = default;
    virtual const AdapterFunctions& adapter() = 0;
    // A new manager, closed; null when the store's library is not there.
    virtual Manager makeManager() = 0;
};

// The libraries of the machine's system folder.
Libraries& systemLibraries();

}  // namespace vdchip01
