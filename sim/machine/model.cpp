/*
 * Formats an adapter's device and registry names, finds adapters by GUID in the world and in the
 * state, and lays the state's optional settings over the hardware's initial ones.
 */
#include "sim/machine/model.h"

#include <algorithm>
#include <cstdio>

#include "platform/device/device.h"
#include "platform/text/text.h"

namespace sim {

std::string Adapter::pnpInstanceId() const {
    char ids[64];
    std::snprintf(ids, sizeof ids, "PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X&REV_%02X\\", vendorId, deviceId, subsystem,
                  revision);
    return ids + location;
}

std::string Adapter::driverKey() const {
    char key[64];
    // At least four digits: class index 7 gives "\0007".
    std::snprintf(key, sizeof key, "\\%04u", classIndex);
    return std::string(platform::device::kNetClass) + key;
}

bool Adapter::hasBand(Band band) const { return std::find(bands.begin(), bands.end(), band) != bands.end(); }

const Adapter* Hardware::adapter(std::string_view guid) const {
    for (const auto& a : adapters)
        if (platform::equalNoCase(a.guid, guid)) return &a;
    return nullptr;
}

Adapter* Hardware::adapter(std::string_view guid) {
    // Casting const away is sound because this overload runs only on a non-const Hardware.
    return const_cast<Adapter*>(static_cast<const Hardware*>(this)->adapter(guid));
}

const AdapterState* State::adapter(std::string_view guid) const {
    for (const auto& [id, s] : adapters)
        if (platform::equalNoCase(id, guid)) return &s;
    return nullptr;
}

AdapterState& State::adapter(std::string_view guid) {
    for (auto& [id, s] : adapters)
        if (platform::equalNoCase(id, guid)) return s;
    // Growing the vector can move its entries, so references from earlier calls may dangle. Inside
    // updateWorld the added entry alone makes the state differ, so it is written.
    return adapters.emplace_back(platform::toUpper(guid), AdapterState{}).second;
}

bool World::enabled(const Adapter& a) const {
    const AdapterState* s = state.adapter(a.guid);
    return s && s->enabled ? *s->enabled : a.enabled;
}

bool World::radioOn(const Adapter& a) const {
    const AdapterState* s = state.adapter(a.guid);
    // With the switch off the radio is off, whatever the state says.
    return a.hardwareSwitch && (s && s->radio ? *s->radio : a.radio);
}

}  // namespace sim
