#pragma once
// The WZC preferred networks of an adapter, read through the machine's WZC library and turned
// into profile record pairs. The library's records changed between its versions; one table
// row per supported version says how (kWzcVersions), and the access object follows it.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/profile_records.h"
#include "common/status_codes.h"
#include "device/wzc_records.h"
#include "platform/module/module.h"
#include "platform/wzc/wzcsapi.h"

namespace vdlandev {

// The interface version of the machine's WZC library, from the system folder's file version;
// 0 when it cannot be read or names no version.
uint32_t wzcInterfaceVersion();

// The adapter's 802.1X settings from its EAPOL values, for records read from WZC.
[[nodiscard]] ERROR_CODE read8021x(const std::string& guid, std::span<BASICPROFILE_INFO> basics,
                                   std::span<EAP_INFO> eaps);

// One EAPOL value's connection data into a security record whose 802.1X settings are on.
void readEapData(uint32_t eapType, uint32_t authentication, std::span<const uint8_t> value, EAP_INFO& eap);

// The access object of one backup: initialised once with the adapter, then read.
class WzcControl {
public:
    explicit WzcControl(const WzcVersion& version) : version_(version) {}

    // guid may be null (no adapter). 0 or a status.
    [[nodiscard]] ERROR_CODE init(const char* guid);
    // The preferred list as record pairs (empty for an empty list).
    [[nodiscard]] ERROR_CODE readPreferred(std::vector<BASICPROFILE_INFO>& basics, std::vector<EAP_INFO>& eaps);
    [[nodiscard]] ERROR_CODE status() const { return status_; }

private:
    struct Functions {
        wzc::EnumInterfacesFn enumInterfaces = nullptr;
        wzc::QueryInterfaceFn queryInterface = nullptr;
        wzc::SetInterfaceFn setInterface = nullptr;
        wzc::RefreshInterfaceFn refreshInterface = nullptr;
        wzc::DeleteIntfObjFn deleteIntfObj = nullptr;
    };
    [[nodiscard]] ERROR_CODE bind();
    [[nodiscard]] ERROR_CODE findInterface();

    const WzcVersion& version_;
    ERROR_CODE status_ = 0;
    platform::Module library_;
    Functions fn_;
    std::string guid_;
    std::u16string wideGuid_;
    std::u16string interfaceKey_;
};

// Stops and starts the WZC service, clearing its interface values between; 0 or a status.
[[nodiscard]] ERROR_CODE restartWzc(bool stop, bool clear, bool start);

}  // namespace vdlandev
