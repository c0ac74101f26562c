#include "netmgmt/ip_settings.h"

#include "netmgmt/tcpip_setting.h"

namespace vdlan {

namespace {

uint32_t readWithDhcp(const char* adapter, IP_INFO& out, bool& autoAddress) {
    CTcpipSetting setting(adapter, false);
    const uint32_t status = setting.Read(true, out);
    autoAddress = setting.AutoAddress();
    return status;
}

IpSettingsReader& reader() {
    static IpSettingsReader installed = readWithDhcp;
    return installed;
}

}  // namespace

uint32_t readIpSettings(const char* adapter, IP_INFO& out, bool& autoAddress) {
    return reader()(adapter, out, autoAddress);
}

void setIpSettingsReader(IpSettingsReader replacement) {
    reader() = replacement ? std::move(replacement) : IpSettingsReader(readWithDhcp);
}

}  // namespace vdlan
