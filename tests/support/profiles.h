#pragma once
// Profile records as the programs' writers make them, for tests that store profiles.
#include <cstring>

#include "common/profile_records.h"
#include "platform/text/text.h"

namespace vdtest {

// A new personal WPA2-PSK profile with DHCP and its pass phrase.
inline void makePskProfile(const char* name, const char* ssid, const char* passphrase, BASICPROFILE_INFO& basic,
                           EAP_INFO& ext) {
    basic = {};
    ext = {};
    basic.recordSize = 1080;
    basic.kind = vdlan::kKindPersonal;
    basic.newProfile = 1;
    platform::copyToField(basic.name, name);
    platform::copyToField(basic.ssid, ssid);
    basic.authentication = vdlan::kAuthWpa2Psk;
    basic.encryption = vdlan::kEncAes;
    basic.securitySize = 960;
    ext.ip.dhcp = 1;
    ext.keys[0].length = uint32_t(std::strlen(passphrase));
    platform::copyToField(ext.keys[0].key, passphrase);
}

}  // namespace vdtest
