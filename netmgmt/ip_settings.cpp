#include "netmgmt/ip_settings.h"

#include "common/status_codes.h"

namespace vdlan {

namespace {

// TODO(tcpip settings): the registry read of the interface's TCP/IP and NetBT values.
uint32_t notRead(const char*, IP_INFO&, bool&) { return kErrRegOpen; }

IpSettingsReader& reader() {
    static IpSettingsReader installed = notRead;
    return installed;
}

}  // namespace

uint32_t readIpSettings(const char* adapter, IP_INFO& out, bool& autoAddress) {
    return reader()(adapter, out, autoAddress);
}

void setIpSettingsReader(IpSettingsReader replacement) {
    reader() = replacement ? std::move(replacement) : IpSettingsReader(notRead);
}

}  // namespace vdlan
