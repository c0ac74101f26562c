/*
 * Answers radio, signal, driver parameter and connection detail requests for one adapter through
 * an object chosen by vendor. The service object reads standard 802.11 OIDs and the driver's
 * registry key and sends changes through vdchip00; the Intel object mostly calls functions bound
 * from its vendor library, and the Atheros object combines private OIDs, a registry value and the
 * service. Init comes first because the methods work on the stored adapter name, and the vendor
 * library must be in place before BindExtras. The detail methods fill one caller-supplied record
 * in steps, where a non-zero preset often survives and a failed read leaves an all-ones marker.
 */
#include "netmgmt/vendor_extras.h"

#include <cstring>
#include <string>
#include <vector>

#include "common/control_mode.h"
#include "common/status_codes.h"
#include "netmgmt/device_library.h"
#include "netmgmt/library_state.h"
#include "netmgmt/network_type.h"
#include "netmgmt/ven_contract.h"
#include "platform/core/error.h"
#include "platform/ndis/records.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"

namespace vdlan {

namespace {

using namespace platform::ndis;
using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

constexpr const char* kDriverClass =
    "SYSTEM\\CurrentControlSet\\Control\\Class\\{4D36E972-E325-11CE-BFC1-08002bE10318}";
// Marks an unsigned detail field that could not be read; the signed fields use -1, which has the
// same bits.
constexpr uint32_t kUnread = 0xFFFFFFFF;

// The adapter's driver key below the network class: found by its NetCfgInstanceId.
class CAdapterClassKey {
public:
    // Walks the class's subkeys by index until one carries the adapter's id. Without a match the
    // error is normally the one that ended the enumeration; kErrorNotFound remains only if the
    // index limit is reached. The key may be used only when Error() is zero.
    CAdapterClassKey(const char* adapter, bool write) {
        Key classKey;
        if ((error_ = Key::open(Hive::LocalMachine, kDriverClass, Access::Read, classKey))) return;
        for (uint32_t index = 0; index < 9999; ++index) {
            std::string name;
            if ((error_ = classKey.enumSubKey(index, name))) return;
            // Driver subkeys have four-digit names such as 0007, so a longer name ends the search
            // with an error instead of being skipped.
            if (name.size() > 4) {
                error_ = platform::kErrorMoreData;
                return;
            }
            Key driver;
            // A subkey that cannot be opened with the wanted access is passed over. An adapter
            // whose own key refuses write access is therefore reported as not matched, not as
            // access denied.
            if (classKey.openSubKey(name, write ? Access::All : Access::Read, driver) != platform::kErrorSuccess)
                continue;
            // A braced GUID has 38 characters, 39 with its NUL, so it fits. The comparison below
            // is exact, including letter case.
            char id[40] = {};
            uint32_t type = 0, size = sizeof id;
            if (driver.queryValue("NetCfgInstanceId", &type, id, &size) == platform::kErrorSuccess &&
                platform::fieldText(id) == std::string_view(adapter)) {
                key_ = std::move(driver);
                error_ = platform::kErrorSuccess;
                return;
            }
            error_ = platform::kErrorNotFound;
        }
    }
    platform::HostError Error() const { return error_; }
    const Key& key() const { return key_; }

private:
    platform::HostError error_;
    Key key_;
};

// The 16-byte rate list: each byte up to the first 0, basic-rate bit cleared, in 500 kbit/s.
uint32_t readRates(const OidQuery& query, CONNECTION_DETAILS* d) {
    // Zero-filled, so an answer shorter than 16 bytes still ends at a 0. A failed query returns
    // with the record untouched, while an empty list succeeds with the count marked unread.
    uint8_t rates[16] = {};
    uint32_t length = sizeof rates;
    if (const uint32_t error = query(kOid80211SupportedRates, rates, &length)) return error;
    uint32_t count = 0;
    for (const uint8_t rate : rates) {
        if (rate == 0) break;
        // For example 0x82 becomes 2 after the mask and is stored as 1000 kbit/s; 0x96 becomes 22,
        // which is 11000.
        d->rates[count++] = uint32_t(rate & 0x7F) * 500;
    }
    d->rateCount = count ? count : kUnread;
    return kSuccess;
}

// The returned function holds the device by reference and must not outlive it.
OidQuery queryOf(const AdapterDevice& device) {
    return [&device](uint32_t oid, void* buffer, uint32_t* length) { return device.QueryOid(oid, buffer, length); };
}

// A u32 into a detail field; -1 when the query fails and the field is still 0.
uint32_t readField(const AdapterDevice& device, uint32_t oid, uint32_t& field) {
    // The answer goes into a local first, so a failed query cannot disturb a value the caller
    // preset: 100 stays 100, while 0 becomes 0xFFFFFFFF.
    uint32_t value = 0;
    uint32_t length = sizeof value;
    const uint32_t error = device.QueryOid(oid, &value, &length);
    if (error == 0) field = value;
    else if (field == 0) field = kUnread;
    return error;
}

}  // namespace

// ---- the service object, and the base of the others

uint32_t CServiceHelper::BindExtras(uint32_t) { return kSuccess; }

// A null adapter is stored as an empty name.
void CServiceHelper::Init(const char* adapter, uint32_t controlMode) {
    platform::copyToField(adapter_, adapter ? adapter : "");
    controlMode_ = controlMode;
}

// Both outputs are cleared before the look-up, so they are defined even when the answer is
// kErrNotSupported, as it is for the plain service object.
uint32_t CServiceHelper::GetRadioMode(uint32_t* supported, uint32_t* current) {
    *supported = 0;
    *current = 0;
    return GetSupportedModes(supported);
}

uint32_t CServiceHelper::GetSupportedModes(uint32_t*) { return kErrNotSupported; }

// The service object has no radio query to ask, so this and GetRadioHwStatus report the radio as
// on.
uint32_t CServiceHelper::GetRadioStatus(uint32_t* on) {
    *on = 1;
    return kSuccess;
}

uint32_t CServiceHelper::SetRadioMode(uint32_t, uint32_t) { return kErrNotSupported; }

uint32_t CServiceHelper::GetRadioHwStatus(uint32_t* on, uint32_t) {
    *on = 1;
    return kSuccess;
}

// The service entry is bound on first use and kept. Without a service library, or without that
// export, nothing is sent and the answer is kErrNoAdapter.
uint32_t CServiceHelper::RadioChange(uint32_t on) {
    if (!svcEnableAdapter_ && service_)
        svcEnableAdapter_ = service_->function<decltype(&SvcEnableAdapter)>("SvcEnableAdapter");
    if (!svcEnableAdapter_) return kErrNoAdapter;
    SVC_ADAPTER_ENABLE record{};
    platform::copyToField(record.adapter, platform::toUtf16(platform::fieldText(adapter_)));
    record.on = on;
    const uint32_t status = svcEnableAdapter_(&record);
    // The pause follows a request to switch on even when the service reported a failure; switching
    // off returns at once.
    if (on) platform::clock().sleep(2000);
    return status;
}

uint32_t CServiceHelper::LoadBackend() { return kSuccess; }
void CServiceHelper::SetBackend(const platform::Module*) {}

// The Atheros object gives this same answer when bit 0 of its driver's value is set; both vendor
// objects use 3 when they cannot ask.
uint32_t CServiceHelper::Get5gSupport(uint32_t* answer) {
    *answer = 2;
    return kSuccess;
}

// A device that did not open counts as success and leaves the output alone. A failed query returns
// its error, and marks the output only if it was still 0.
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

// First step of all three GetConnectionDetails methods. Without a link it returns before writing
// to the record. It also fills networkType, which the Atheros power level table depends on later.
uint32_t CServiceHelper::ReadLinkDetails(const AdapterDevice& device, CONNECTION_DETAILS* d) {
    if (!device.IsConnected()) return kErrNotLinked;
    int32_t rssi = 0;
    // The vendor's own reading is preferred, and the standard OID is the fallback.
    if (GetSignal(&rssi) == kSuccess) {
        d->rssi = rssi;
    } else {
        uint32_t value = 0;
        // The OID's value is a signed dBm figure in a u32: 0xFFFFFFC4 becomes -60.
        d->rssi = device.QueryU32(kOid80211Rssi, value) ? int32_t(value) : -1;
    }
    // Zero counts as not filled in, here and in the address test below. An address that begins
    // with 00 is therefore read again even if the caller supplied it.
    if (d->adhoc == 0) d->adhoc = device.IsAdhoc();
    // An address or network type that cannot be read stays as the caller gave it.
    if (d->mac[0] == 0) static_cast<void>(device.GetMacAddress(d->mac));
    uint32_t length = sizeof d->bssid;
    // A first byte of 0xFF has the group bit set, which no access point's own address has, so it
    // can serve as the unread marker.
    if (device.QueryOid(kOid80211Bssid, d->bssid, &length) != 0) d->bssid[0] = 0xFF;
    static_cast<void>(device.GetNetworkType(&d->networkType));
    Configuration config{};
    length = sizeof config;
    // The driver reports the channel frequency in kHz and the record holds MHz: 2437000 becomes
    // 2437. A failed query keeps the caller's value.
    if (device.QueryOid(kOid80211Configuration, &config, &length) == 0) d->frequency = config.dsConfig / 1000;
    return kSuccess;
}

// The device is opened for this one call. After the link details, the status of GetRates becomes
// the result, while the later reads mark their own fields and do not change it.
uint32_t CServiceHelper::GetConnectionDetails(CONNECTION_DETAILS* d) {
    const AdapterDevice device(adapter_);
    if (device.failed()) return kErrDeviceOpen;
    if (const uint32_t status = ReadLinkDetails(device, d)) return status;
    d->quality = -1;
    const uint32_t result = GetRates(device, d);
    d->txLevelCount = kUnread;
    // readField works on a u32, so the signed field passes through a local. A zero that cannot be
    // read comes back as -1.
    uint32_t power = uint32_t(d->txPower);
    readField(device, kOid80211TxPowerLevel, power);
    d->txPower = int32_t(power);
    d->vendorFlag1 = d->vendorFlag2 = -1;
    std::memset(d->version, 0xFF, sizeof d->version);
    static_cast<void>(GetAuthMode(device, d));  // marks its field when it fails; the rates give the result
    readField(device, kOid80211EncryptionStatus, d->encryption);
    return result;
}

uint32_t CServiceHelper::GetRates(const AdapterDevice& device, CONNECTION_DETAILS* d) {
    return ReadServiceRates(queryOf(device), d);
}

// Takes a query function instead of a device, so any source of OID answers can feed it. Rates are
// read only when the record has none, and a failure there returns before the link speed is asked
// for.
uint32_t ReadServiceRates(const OidQuery& query, CONNECTION_DETAILS* d) {
    if (d->rateCount == 0)
        if (const uint32_t error = readRates(query, d)) return error;
    uint32_t speed = 0;
    uint32_t length = sizeof speed;
    const uint32_t error = query(kOidGenLinkSpeed, &speed, &length);
    // The OID counts in units of 100 bit/s, so 540000 becomes 54000 kbit/s.
    d->linkSpeed = error == 0 ? speed / 10 : kUnread;
    return error;
}

uint32_t CServiceHelper::GetTxPowerLevels(const AdapterDevice&, CONNECTION_DETAILS*) { return kSuccess; }

uint32_t CServiceHelper::GetAuthMode(const AdapterDevice& device, CONNECTION_DETAILS* d) {
    return readField(device, kOid80211AuthenticationMode, d->authMode);
}

// On input, size is the buffer's capacity. A missing driver key is an error and leaves the outputs
// alone, but a failed value query reads as an empty value: kSuccess with size 0. A non-null buffer
// must have room for at least one byte.
uint32_t CServiceHelper::GetAdapterParam(const char* name, uint32_t* size, void* buffer) const {
    const CAdapterClassKey driver(adapter_, false);
    if (driver.Error()) return vdlan::hostStatus(driver.Error());
    uint32_t type = 0;
    if (driver.key().queryValue(name, &type, buffer, size) != platform::kErrorSuccess) {
        *size = 0;
        if (buffer) *static_cast<uint8_t*>(buffer) = 0;
    }
    return kSuccess;
}

// Needs full access to the driver key, and data must cover size bytes. The value is written to the
// registry directly, whereas SendParam goes through the service.
uint32_t CServiceHelper::SetAdapterParam(const char* name, uint32_t type, uint32_t size, const void* data) const {
    const CAdapterClassKey driver(adapter_, true);
    if (driver.Error()) return vdlan::hostStatus(driver.Error());
    const std::span bytes(static_cast<const uint8_t*>(data), size);
    return driver.key().setValue(name, type, bytes) == platform::kErrorSuccess ? kSuccess : kErrRegWrite;
}

uint32_t CServiceHelper::SendParam(uint32_t word1, uint32_t word2, const char* name, uint32_t type, const void* value,
                                   uint32_t length) {
    if (!svcParamAdapter_ && service_)
        svcParamAdapter_ = service_->function<decltype(&SvcParamAdapter)>("SvcParamAdapter");
    // Nothing was sent, so nothing is reported as done.
    if (!svcParamAdapter_) return kErrNoAdapter;
    // The service reads the value's length and its NUL beyond the fixed part.
    constexpr size_t kHead = offsetof(SVC_ADAPTER_PARAM, value);
    // The three bytes by which the fixed part exceeds the value's offset stay zero behind the
    // value. With a length of 4 the record has 363 bytes: the value fills 356 to 359, and 360 to
    // 362 are zero.
    std::vector<uint8_t> record(kAdapterParamFixed + length, 0);
    SVC_ADAPTER_PARAM header{};
    platform::copyToField(header.adapter, platform::toUtf16(platform::fieldText(adapter_)));
    header.word1 = word1;
    header.word2 = word2;
    platform::copyToField(header.name, platform::toUtf16(name));
    header.valueType = type;
    header.valueLength = length;
    // Only the part before the value is copied. The whole struct is 360 bytes and would overrun
    // the 359-byte record of an empty value.
    std::memcpy(record.data(), &header, kHead);
    std::memcpy(record.data() + kHead, value, length);
    return svcParamAdapter_(reinterpret_cast<const SVC_ADAPTER_PARAM*>(record.data()));
}

// service_ points into this object after a successful load and is null after a failed one, which
// RadioChange and SendParam test when they bind their entries.
uint32_t CServiceHelper::LoadServiceModule() {
    const platform::HostError error = platform::Module::load("vdchip00.dll", ownedService_);
    service_ = error == platform::kErrorSuccess ? &ownedService_ : nullptr;
    return vdlan::hostStatus(error);
}

// ---- vendor library handling shared by the Intel and Atheros objects

uint32_t CVendorHelper::LoadBackend() {
    // vendor_ is set only after the load succeeds. BindExtras relies on that and refuses to work
    // while it is null.
    if (const platform::HostError error = platform::Module::load(file_, ownedVendor_)) {
        netLog().Error("fail to LoadLibrary %s [0x%x]", file_, error.code());
        return kErrLoadLibrary;
    }
    vendor_ = &ownedVendor_;
    return kSuccess;
}

// ---- Intel

uint32_t CIntelHelper::BindExtras(uint32_t) {
    if (!vendor_) return kErrLoadLibrary;
    const platform::Module& m = *vendor_;
    // The entries are gathered in a local and stored only when all twelve are present, so entries_
    // is never partly filled.
    Entries e{};
    e.funcInitialize = m.function<decltype(&IntelFuncInitialize)>("IntelFuncInitialize");
    e.getRadioStatus = m.function<decltype(&IntelGetRadioStatus)>("IntelGetRadioStatus");
    e.getRadioHwStatus = m.function<decltype(&IntelGetRadioHwStatus)>("IntelGetRadioHwStatus");
    e.changeRf = m.function<decltype(&IntelChangeRf)>("IntelChangeRf");
    e.getDetailInfo = m.function<decltype(&IntelGetDetailInfo)>("IntelGetDetailInfo");
    e.setRadioBand = m.function<decltype(&IntelSetRadioBand)>("IntelSetRadioBand");
    e.getRadioBand = m.function<decltype(&IntelGetRadioBand)>("IntelGetRadioBand");
    e.getAssociate = m.function<decltype(&IntelGetAssociate)>("IntelGetAssociate");
    e.addExcludeList = m.function<decltype(&IntelAddExcludeList)>("IntelAddExcludeList");
    e.get5gSupport = m.function<decltype(&IntelGet5gSupport)>("IntelGet5gSupport");
    e.getSignalParam = m.function<decltype(&IntelGetSignalParam)>("IntelGetSignalParam");
    e.getApi = m.function<decltype(&IntelGetAPI)>("IntelGetAPI");
    if (!e.funcInitialize || !e.getRadioStatus || !e.getRadioHwStatus || !e.changeRf || !e.getDetailInfo ||
        !e.setRadioBand || !e.getRadioBand || !e.getAssociate || !e.addExcludeList || !e.get5gSupport ||
        !e.getSignalParam || !e.getApi)
        return kErrMissingFunction;
    entries_ = e;
    // The adapter comes from the shared library state, not from Init, so that state must already
    // name it. After a failed initialisation the entries stay bound: methods that test
    // initialized_ refuse, while SetRadioMode, GetSignal and Get5gSupport test their pointer and
    // still call.
    const uint32_t status = entries_.funcInitialize(state().adapter);
    initialized_ = status == kSuccess;
    api_ = entries_.getApi();
    return status;
}

// Modes are added to what the caller passed in, never cleared. An adapter of another vendor adds
// nothing and still succeeds; bit 0 of the flags adds 802.11a to b and g.
uint32_t CIntelHelper::GetSupportedModes(uint32_t* supported) {
    uint32_t vendorType = 0, flags = 0;
    const uint32_t status = deviceLibrary().GetVendoerInfo(adapter_, &vendorType, &flags);
    if (status == kSuccess && vendorOf(vendorType) == Vendor::Intel) {
        *supported |= kMode11b | kMode11g;
        if (flags & 1) *supported |= kMode11a;
    }
    return status;
}

// Unlike the service object's version, this does not clear the outputs, so the caller has to pass
// a zeroed set.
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

// Derived from the shared link state without asking the driver. The inversion matches the
// encryption OID's numbering, where 0 means enabled and 1 disabled.
uint32_t CIntelHelper::GetEncryptionStatus(const AdapterDevice&, uint32_t* out) {
    *out = state().link.privacy == 0 ? 1 : 0;
    return kSuccess;
}

uint32_t CIntelHelper::GetSignal(int32_t* rssi) {
    return entries_.getSignalParam ? entries_.getSignalParam(rssi) : kErrNoAdapter;
}

uint32_t CIntelHelper::GetConnectionDetails(CONNECTION_DETAILS* d) {
    const AdapterDevice device(adapter_);
    if (device.failed()) return kErrDeviceOpen;
    if (const uint32_t status = ReadLinkDetails(device, d)) return status;
    uint32_t result = kSuccess;
    // Without an initialised vendor library the record keeps just the link details, and the call
    // still succeeds.
    if (initialized_) {
        result = entries_.getDetailInfo(d);
        // The vendor may report no security on a link whose shared state has privacy set. The
        // state wins for securityState, and the encryption field, which would contradict it, is
        // marked unread.
        if (d->securityState == kSecurityNone && state().link.privacy) {
            d->securityState = kSecurityEncrypted;
            d->encryption = kUnread;
        }
    }
    // Set after the vendor call, so whatever it put into these two fields is replaced.
    d->vendorFlag1 = d->vendorFlag2 = -1;
    return result;
}

// ---- Atheros

uint32_t CAtherosHelper::BindExtras(uint32_t) {
    // Pointers that were found are kept even when another is missing. Each method therefore checks
    // its own pointer before calling.
    if (!vendor_) return kErrLoadLibrary;
    getDetailInfo_ = vendor_->function<decltype(&AtherosGetDetailInfo)>("AtherosGetDetailInfo");
    getActiveProfileName_ = vendor_->function<decltype(&AtherosGetActiveProfileName)>("AtherosGetActiveProfileName");
    activeDefaultProfile_ = vendor_->function<decltype(&AtherosActiveDefaultProfile)>("AtherosActiveDefaultProfile");
    return getDetailInfo_ && getActiveProfileName_ && activeDefaultProfile_ ? kSuccess : kErrMissingFunction;
}

// The caller puts its default in value, which survives when the registry value is absent. Only a
// driver key that cannot be found is an error.
uint32_t CAtherosHelper::ReadModeSelect(uint32_t& value) const {
    const CAdapterClassKey driver(adapter_, false);
    if (driver.Error()) return vdlan::hostStatus(driver.Error());
    uint32_t read = 0;
    if (driver.key().readDword("wModeSelect", read) == platform::kErrorSuccess) value = read;
    return kSuccess;
}

// kModeChoice is added before the look-up and stays even if that fails. Any non-zero flags value
// adds 802.11a here, where the Intel object looks at bit 0 alone.
uint32_t CAtherosHelper::GetSupportedModes(uint32_t* supported) {
    *supported |= kModeChoice;
    uint32_t vendorType = 0, flags = 0;
    const uint32_t status = deviceLibrary().GetVendoerInfo(adapter_, &vendorType, &flags);
    if (status == kSuccess && vendorOf(vendorType) == Vendor::Atheros)
        *supported |= flags ? kMode11a | kMode11b | kMode11g : kMode11b | kMode11g;
    return status;
}

uint32_t CAtherosHelper::GetRadioMode(uint32_t* supported, uint32_t* current) {
    // A failed look-up leaves only kModeChoice in the set, which decides the default below.
    static_cast<void>(GetSupportedModes(supported));
    uint32_t select = *supported ? 31 : 30;
    if (const uint32_t error = ReadModeSelect(select)) return error;
    uint32_t mode = 0;
    // 31 has all three bits set and gives a, b and g; 12 gives b and g. Bits 0x2 and 0x10 have no
    // counterpart in the answer.
    if (select & 0x1) mode |= kMode11a;
    if (select & 0x4) mode |= kMode11b;
    if (select & 0x8) mode |= kMode11g;
    *current = mode;
    return kSuccess;
}

uint32_t CAtherosHelper::SetRadioMode(uint32_t mode, uint32_t) {
    uint32_t supported = 0;
    // A failed look-up leaves no 802.11a in the set, which refuses the change.
    static_cast<void>(GetSupportedModes(&supported));
    if (!(supported & kMode11a)) return kErrBadArgument;
    // The current value is read first so that bits outside the three modes are carried over.
    // Starting from 31, a request for b and g clears bit 0x1 and sends 30.
    uint32_t select = 31;
    if (const uint32_t error = ReadModeSelect(select)) return error;
    const auto bit = [&](uint32_t selectBit, uint32_t modeBit) {
        select = (mode & modeBit) ? select | selectBit : select & ~selectBit;
    };
    bit(0x1, kMode11a);
    bit(0x4, kMode11b);
    bit(0x8, kMode11g);
    const uint32_t status = SendParam(state().vendor, 1, "wModeSelect", 4, &select, sizeof select);
    // The pause depends on the control mode alone, so it also follows a failed send.
    if (controlModeOf(controlMode_) == ControlMode::Atheros) platform::clock().sleep(2000);
    return status;
}

// The driver's value is inverted: 0 means on and anything else off. A device that cannot be opened
// or asked also reads as off, with kSuccess.
uint32_t CAtherosHelper::GetRadioStatus(uint32_t* on) {
    *on = 0;
    const AdapterDevice device(adapter_);
    uint32_t value = 0;
    if (!device.failed() && device.QueryU32(kOidAthRadio, value)) *on = value == 0 ? 1 : 0;
    return kSuccess;
}

// Splits the value that GetRadioStatus tests as a whole: flag 0 looks at bit 0, any other flag at
// the remaining bits. A value of 1 is off for flag 0 and on for flag 1; a value of 2 is the
// reverse.
uint32_t CAtherosHelper::GetRadioHwStatus(uint32_t* on, uint32_t flag) {
    *on = 0;
    const AdapterDevice device(adapter_);
    uint32_t value = 0;
    if (device.failed() || !device.QueryU32(kOidAthRadio, value)) return kSuccess;
    *on = flag == 0 ? ((value & 1) ? 0 : 1) : ((value & ~1u) == 0 ? 1 : 0);
    return kSuccess;
}

// The driver is told first, then the service. If the driver request fails, the service is not
// called. The inner block closes the device before SendParam runs.
uint32_t CAtherosHelper::RadioChange(uint32_t on) {
    {
        const AdapterDevice device(adapter_);
        if (device.failed()) return kErrDeviceOpen;
        struct {
            AthRequest header;
            // The value follows the header directly, and the header carries its own size and the
            // value's size. The request travels through QueryOid, although it passes a value in.
            uint32_t value;
        } request{{1, kOidAthRadio, sizeof(AthRequest), sizeof(uint32_t), {}}, on};
        uint32_t length = sizeof request;
        if (device.QueryOid(kOidAthRequest, &request, &length) != 0) return kErrDeviceOpen;
    }
    const std::u16string text = platform::toUtf16(std::to_string(on));
    std::u16string withNul = text;
    withNul.push_back(u'\0');
    // The length leaves out the terminator: for "1" it is 2 bytes, and the zero tail that
    // SendParam adds ends the text.
    return SendParam(2, 0, "radioEnable", 1, withNul.data(), uint32_t(text.size() * sizeof(char16_t)));
}

// 3 stands until the driver has answered. A device that does not open still gives kSuccess, a
// failed query kErrDeviceOpen. Bit 0 outranks bit 2: 5 gives 2, 4 gives 1 and 2 gives 0.
uint32_t CAtherosHelper::Get5gSupport(uint32_t* answer) {
    *answer = 3;
    const AdapterDevice device(adapter_);
    if (device.failed()) return kSuccess;
    uint32_t value = 0;
    if (!device.QueryU32(kOidAth5gSupport, value)) return kErrDeviceOpen;
    *answer = (value & 1) ? 2 : (value & 4) ? 1 : 0;
    return kSuccess;
}

uint32_t CAtherosHelper::GetRates(const AdapterDevice& device, CONNECTION_DETAILS* d) {
    uint32_t result = kSuccess;
    if (d->rateCount == 0) {
        if ((result = readRates(queryOf(device), d)) != 0) return result;
        // An empty rate list counts as zero entries, so 54000 becomes its first. Four rates become
        // five, and a full list of 16 is left as it is. A record that already has rates skips
        // this, so a repeated call does not add the entry twice.
        const uint32_t count = d->rateCount == kUnread ? 0 : d->rateCount;
        if (count < 16) {
            d->rates[count] = 54000;
            d->rateCount = count + 1;
        }
    }
    uint32_t mbps = 0;
    // This OID answers in Mbit/s, so 54 becomes 54000 kbit/s. A failure marks a zero field but
    // does not change the result.
    if (device.QueryU32(kOidAthLinkSpeed, mbps)) d->linkSpeed = mbps * 1000;
    else if (d->linkSpeed == 0) d->linkSpeed = kUnread;
    return result;
}

// Chooses a fixed table by networkType, so it must run after ReadLinkDetails. An unknown type
// leaves the record as it is; the two Super types have no table and mark the count unread.
uint32_t CAtherosHelper::GetTxPowerLevels(const AdapterDevice&, CONNECTION_DETAILS* d) {
    static constexpr uint32_t kA[] = {10, 13, 20, 25, 40};
    static constexpr uint32_t kBg[] = {10, 20, 30, 50, 63, 100};
    const auto put = [&](std::span<const uint32_t> levels) {
        d->txLevelCount = uint32_t(levels.size());
        std::copy(levels.begin(), levels.end(), d->txLevels);
    };
    switch (NetworkType(d->networkType)) {
    case kNetworkUnknown: return kSuccess;
    case kNetwork11b:
    case kNetwork11g: put(kBg); return kSuccess;
    case kNetwork11a: put(kA); return kSuccess;
    case kNetworkSuperG:
    case kNetworkSuperA: break;
    }
    d->txLevelCount = kUnread;
    return kSuccess;
}

uint32_t CAtherosHelper::GetConnectionDetails(CONNECTION_DETAILS* d) {
    const AdapterDevice device(adapter_);
    if (device.failed()) return kErrDeviceOpen;
    if (const uint32_t status = ReadLinkDetails(device, d)) return status;
    // Each of these marks its own fields when it fails; the vendor's detail function below
    // gives the result.
    static_cast<void>(GetAuthMode(device, d));
    static_cast<void>(GetEncryptionStatus(device, &d->encryption));
    uint32_t quality = 0;
    d->quality = device.QueryU32(kOidAthQuality, quality) ? int32_t(quality) : -1;
    static_cast<void>(GetRates(device, d));
    static_cast<void>(GetTxPowerLevels(device, d));
    uint32_t power = uint32_t(d->txPower);
    readField(device, kOidAthTxPower, power);
    d->txPower = int32_t(power);
    uint32_t flags[3] = {};
    uint32_t length = sizeof flags;
    // Bit 0 of the second of the three words is the flag; a failed query gives -1.
    d->vendorFlag1 = device.QueryOid(kOidAthFlags, flags, &length) == 0 ? int32_t(flags[1] & 1) : -1;
    d->vendorFlag2 = -1;
    std::memset(d->version, 0xFF, sizeof d->version);
    // Called last, so that what the vendor function writes replaces the OID readings and markers
    // set above.
    return getDetailInfo_ ? getDetailInfo_(d) : kSuccess;
}

uint32_t CAtherosHelper::ActiveDefaultProfile() {
    return activeDefaultProfile_ ? activeDefaultProfile_(1) : kErrNoAdapter;
}

uint32_t CAtherosHelper::GetActiveProfileName(char* name) {
    return getActiveProfileName_ ? getActiveProfileName_(name) : kErrNoAdapter;
}

// An unrecognised vendor gets the plain service object, so the result is never null. The caller
// owns it and has to run Init and the binding steps before use.
std::unique_ptr<CServiceHelper> makeVendorExtras(uint32_t vendor) {
    switch (vendorOf(vendor)) {
    case Vendor::Intel: return std::make_unique<CIntelHelper>();
    case Vendor::Atheros: return std::make_unique<CAtherosHelper>();
    case Vendor::Other: break;
    }
    return std::make_unique<CServiceHelper>();
}

}  // namespace vdlan
