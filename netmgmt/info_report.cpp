// The information report VdInfo.log: the PC, the adapter, the link, the traffic counters, the
// networks in range and every stored profile, for support staff. It never holds a secret:
// passwords, keys and pre-shared keys are not read from the records at all.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/control_mode.h"
#include "common/log_file.h"
#include "common/secret_bytes.h"
#include "common/status_codes.h"
#include "netmgmt/common_library.h"
#include "netmgmt/connection_details.h"
#include "netmgmt/device_library.h"
#include "netmgmt/library_state.h"
#include "netmgmt/link_state.h"
#include "netmgmt/network_type.h"
#include "netmgmt/scan.h"
#include "netmgmt/tcpip_setting.h"
#include "netmgmt/vdlannet.h"
#include "platform/ndis/records.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

using namespace platform::ndis;

// The library's own labels, English and Japanese; the locale chooses.
struct Label {
    // The number that WriteItem and WriteText take in place of a label text.
    uint32_t id;
    const char* english;
    const char* japanese;
};
// LoadString searches this table from the top. Labels that the code passes as text, such as
// "SSID", have no entry here and stay English in a Japanese report.
constexpr Label kLabels[] = {
    {100, "Auto Apply", "自動適用"},
    {500, "Authenticate", "認証方法"},
    {501, "Encryption", "暗号化"},
    {502, "Domain", "ドメイン"},
    {503, "Enable Certificate", "証明書の選択"},
    {504, "Enable CA", "証明機関の選択"},
    {505, "Enable PAC", "PAC権限の選択"},
    {506, "Specify User", "ユーザー名の指定"},
    {507, "Use different user", "別ユーザー名の使用"},
    {508, "UserID", "仮ユーザーID"},
    {509, "User Name", "ユーザー名"},
    {510, "Server Name", "サーバー名"},
    {511, "Channel", "チャンネル"},
    {512, "Signal Strength", "電波強度"},
    {513, "Signal Quality", "電波品質"},
    {514, "Throughtput", "現在の通信速度"},
    {515, "Tx Power Level", "現在の送信パワー"},
    {516, "Security", "セキュリティ"},
};

// The first of LC_ALL, LC_MESSAGES and LANG that is set names the language.
bool japanese() {
    // An empty variable counts as not set. The first one with a value decides alone: LC_ALL=C with
    // LANG=ja_JP gives English, while an empty LC_ALL with the same LANG gives Japanese.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) return std::string_view(value).starts_with("ja");
    }
    return false;
}

const char* onOff(uint32_t word) { return word ? "ON" : "OFF"; }

std::string macText(const uint8_t* m) {
    // Six pairs of digits, five colons and the NUL make exactly 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", m[0], m[1], m[2], m[3], m[4], m[5]);
    return text;
}

const char* controlModeText(uint32_t mode) {
    switch (controlModeOf(mode)) {
    case ControlMode::Wzc: return "WZC";
    case ControlMode::Intel: return "Intel";
    case ControlMode::Atheros: return "Atheros";
    case ControlMode::Other: break;
    }
    return "?";
}

// An unknown type gives an empty text and a number outside the list gives "?", so the two can be
// told apart in the report.
const char* bandText(uint32_t type) {
    switch (NetworkType(type)) {
    case kNetworkUnknown: return "";
    case kNetwork11b: return "IEEE 802.11b";
    case kNetwork11g: return "IEEE 802.11g";
    case kNetwork11a: return "IEEE 802.11a";
    case kNetworkSuperG: return "SuperG";
    case kNetworkSuperA: return "SuperA";
    }
    return "?";
}

// A state outside the list falls out of the switch and reads "unknown", just as kSecurityUnknown
// does.
const char* securityStateText(uint32_t state) {
    switch (SecurityState(state)) {
    case kSecurityNone: return "No Encryption";
    case kSecurityEncrypted: return "Valid Encryption";
    case kSecurityAuthenticating: return "Unauthentication";
    case kSecurityAuthenticated: return "Valid Encryption(Authenticated)";
    case kSecurityUnknown: break;
    }
    return "unknown";
}

// A number outside the list gives an empty text, so the report then shows the label with nothing
// after it. cipherText does the same.
const char* authModeText(uint32_t mode) {
    switch (Authentication(mode)) {
    case kAuthOpen: return "Open System";
    case kAuthShared: return "Shared Key";
    case kAuthAutoSwitch: return "Auto Switch";
    case kAuthWpa: return "WPA";
    case kAuthWpaPsk: return "WPA-PSK";
    case kAuthWpaNone: return "WPA-None";
    case kAuthWpa2: return "WPA2";
    case kAuthWpa2Psk: return "WPA2-PSK";
    case kAuthWpaAuto: return "WPA/WPA2";
    case kAuthWpaPskAuto: return "WPA-PSK/WPA2-PSK";
    }
    return "";
}

const char* cipherText(uint32_t cipher) {
    switch (Encryption(cipher)) {
    case kEncWep: return "WEP";
    case kEncNone: return "None";
    case kEncTkip: return "TKIP";
    case kEncAes: return "AES";
    case kEncTkipAesAuto: return "AUTO";
    case kEncCkip: return "CKIP";
    }
    return "";
}

const char* profileKindText(uint32_t kind) {
    switch (ProfileKind(kind)) {
    case kKindShared: return "Share Profile";
    case kKindPersonal: return "My Profile";
    case kKindLocal: return "Local Profile";
    }
    return "Unknown Profile Type";
}

const char* credentialSourceText(uint32_t source) {
    switch (CredentialSource(source)) {
    case kSourceSmartCard: return "Smart Card";
    case kSourceCertificate: return "Certificate";
    case kSourceLogonUser: return "Windows Logon User";
    case kSourceUserInput: return "User Input";
    case kSourceStatic: return "Static";
    case kSourceNone: break;
    }
    return "Unknown";
}

// The first word of a certificate identity's hash: nonzero when one is chosen.
uint32_t chosen(const CERT_ID& id) {
    // The hash is copied rather than read through a cast pointer, which could break the alignment
    // and aliasing rules.
    uint32_t word;
    std::memcpy(&word, id.hash, sizeof word);
    return word;
}

// One stored profile with its EAP settings. writeProfiles leaves ext zeroed when the profile has
// none or they could not be read, and sets basic.securitySize to 0 in the second case.
struct ProfilePair {
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
};

class CInfoLog : public CLogInformation {
public:
    explicit CInfoLog(bool japanese) : japanese_(japanese) {}

    // The result is a copy, and an id without an entry gives an empty label, not an error.
    std::string LoadString(uint32_t id) const {
        for (const Label& label : kLabels)
            if (label.id == id) return japanese_ ? label.japanese : label.english;
        return {};
    }
    void WriteItem(std::string_view label, std::string_view value) {
        // The views need not end in a NUL, so their lengths are passed along. The width of 19
        // counts bytes, not characters: a three-character Japanese label takes 9 bytes in UTF-8
        // and gets 10 spaces.
        Write("%-19.*s: %.*s", int(label.size()), label.data(), int(value.size()), value.data());
    }
    void WriteItem(uint32_t id, std::string_view value) { WriteItem(LoadString(id), value); }
    // A text field of a record, up to its NUL or its end.
    template <size_t N>
    void WriteText(uint32_t id, const char (&field)[N]) {
        WriteItem(id, platform::fieldText(field));
    }
    // The text goes through "%s", so a percent sign in it is printed and not taken as a format.
    void Line(const char* text) { Write("%s", text); }

    void WriteProfile(const ProfilePair& p);

private:
    // The items that the tunnelled types share.
    template <class T>
    void WriteTunnelled(const char* type, const T& d) {
        WriteItem("EAP Type", type);
        WriteItem(500, credentialSourceText(d.source));
        WriteText(509, d.userName);
        WriteText(502, d.domain);
        WriteText(508, d.secondText);
        WriteItem(504, onOff(chosen(d.root.id)));
        WriteText(510, d.server);
    }
    void WriteEap(const EAP_INFO& e);
    bool japanese_;
};

// Writes the basic record and then, for an 802.1X profile, the EAP items through WriteEap. Both
// the active profile and the full list are printed by this one method, so a change here shows in
// both places.
void CInfoLog::WriteProfile(const ProfilePair& p) {
    const BASICPROFILE_INFO& b = p.basic;
    WriteItem("Profile Name", platform::fieldText(b.name));
    WriteItem("SSID", platform::fieldText(b.ssid));
    WriteItem("Wireless Network", b.adhoc ? "Adhoc" : "Infrastructure");
    WriteItem("Profile Type", profileKindText(b.kind));
    WriteItem(500, authModeText(b.authentication));
    WriteItem(501, cipherText(b.encryption));
    // The label asks about automatic use while the field says manual, so the sense is turned
    // round: a nonzero word prints OFF.
    WriteItem(100, b.manual ? "OFF" : "ON");
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", b.modeChkFlags);
    WriteItem("ModeCheck Flag", text);
    // Short ids are padded with zeros to four digits, so 7 prints as 0007; longer ones are not
    // cut.
    std::snprintf(text, sizeof text, "%04d", b.profileId);
    WriteItem("Profile ID", text);
    // Without a security size ext holds nothing to print, so this test comes before the EAP record
    // is looked at.
    if (b.securitySize != 0 && is8021xProfile(b, p.ext)) WriteEap(p.ext);
}

void CInfoLog::WriteEap(const EAP_INFO& e) {
    const EAP_TYPE_DATA& t = e.eap.typeData;
    // The EAP type selects which member of typeData is read, so a new case must use the member
    // that belongs to its type.
    switch (EapType(e.eap.eapType)) {
    case kEapTls:
        WriteItem("EAP Type", "EAP-TLS");
        WriteItem(500, credentialSourceText(t.tls.source));
        WriteItem(503, onOff(chosen(t.tls.client.id)));
        WriteText(509, t.tls.userName);
        WriteItem(504, onOff(chosen(t.tls.root.id)));
        WriteText(510, t.tls.server);
        WriteItem(507, onOff(t.tls.clientOption));
        return;
    case kEapPeapMschapv2:
        WriteTunnelled("PEAP-MSCHAP-V2", t.peapMschapv2);
        WriteItem("SSO", onOff(t.peapMschapv2.typeOption));
        return;
    case kEapPeapTls:
        WriteItem("EAP Type", "PEAP-TLS");
        WriteItem(500, credentialSourceText(t.peapTls.source));
        // In this record client is itself the certificate identity, while in the EAP-TLS record
        // above the identity is its id member.
        WriteItem(503, onOff(chosen(t.peapTls.client)));
        WriteText(509, t.peapTls.userName);
        WriteItem(504, onOff(chosen(t.peapTls.root.id)));
        WriteText(510, t.peapTls.server);
        WriteItem(507, onOff(t.peapTls.clientOption));
        return;
    case kEapTtls: WriteTunnelled("EAP-TTLS", t.ttls); return;
    case kEapLeap:
        WriteItem("EAP Type", "LEAP");
        WriteItem(500, credentialSourceText(t.leap.source));
        WriteText(509, t.leap.userName);
        WriteText(502, t.leap.domain);
        WriteItem("CCKM", onOff(t.leap.typeOption));
        return;
    case kEapFast:
        WriteItem("EAP Type", "EAP-FAST");
        WriteItem(500, credentialSourceText(t.fast.source));
        WriteText(509, t.fast.userName);
        WriteText(502, t.fast.domain);
        WriteItem("Auto PAC", onOff(t.fast.pacLess));
        // The length tells whether a PAC was chosen: at 0 the report says that the choice is
        // automatic.
        WriteItem(505, t.fast.pac.aidLength ? "ON" : "OFF(auto)");
        WriteItem("CCKM", onOff(t.fast.typeOption));
        return;
    case kEapPeapGtc: WriteTunnelled("PEAP-GTC", t.peapGtc); return;
    case kEapSim:
        WriteItem("EAP Type", "EAP-SIM");
        WriteItem(506, onOff(t.sim.typeOption));
        WriteText(509, t.sim.userName);
        return;
    case kEapNone: break;
    }
    // Reached for kEapNone and for numbers without a case, since the other cases return.
    WriteItem("EAP Type", "Profile Type Unknown");
}

// A variable's value; one that is not set, or does not fit 254 characters, is empty.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value || std::strlen(value) >= 255) return {};
    return value;
}

void writeApplication(CInfoLog& log) {
    log.Line("[Application]");
    FIXED_FILE_VERSION version{};
    // Not read: a version that cannot be read prints as zeros.
    static_cast<void>(deviceLibrary().GetModuleVersion(nullptr, &version));
    // Each word holds two parts of 16 bits, the higher part first: 0x00020001 and 0x0003000A print
    // as 2.1.3.10.
    const uint32_t ms = version.fileVersionMs, ls = version.fileVersionLs;
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF);
    log.WriteItem("Version", text);
    uint32_t mode = 0;
    // A dash means that the mode could not be read, while controlModeText gives "?" for a mode it
    // does not name.
    log.WriteItem("ControlMode", commonLibrary().GetControlMode(&mode) == kSuccess ? controlModeText(mode) : "-");
}

void writeSystem(CInfoLog& log) {
    log.Line("[System]");
    const std::string dnsDomain = environment("USERDNSDOMAIN");
    const std::string domain = environment("USERDOMAIN");
    const std::string user = environment("USERNAME");
    if (dnsDomain.empty()) {
        if (user.size() <= 253) log.WriteItem("Logon User", user);
    } else if (domain.size() + 1 + user.size() <= 254) {
        log.WriteItem("Logon User", domain + "\\" + user);
    }
    // The array is zeroed and its last byte is withheld from gethostname, so the name ends in a
    // NUL even if the system cuts it without one.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0) log.WriteItem("Computer Name", platform::fieldText(host));
    CTcpipSetting setting(state().adapter, false);
    IP_INFO ip{};
    // When the address cannot be read, the section simply ends without an IP line.
    if (setting.Read(true, ip) == kSuccess) {
        char text[48];
        std::snprintf(text, sizeof text, "%d.%d.%d.%d(%s)", ip.address[0], ip.address[1], ip.address[2], ip.address[3],
                      ip.dhcp ? "DHCP Enabled" : "DHCP Disabled");
        log.WriteItem("IP Address", text);
    }
}

void writeAdapter(CInfoLog& log) {
    ADAPTER_DETAIL detail{};
    VERSION_INFO version{};
    GetAdapterInfo(state().adapter, &detail);
    GetDriverVersion(state().adapter, &version);
    log.Line("[Adapter]");
    log.WriteItem("Device Name", platform::fieldText(detail.deviceDescription));
    log.WriteItem("Connection", platform::fieldText(detail.connectionName));
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", version.major, version.minor, version.build, version.revision);
    log.WriteItem("Driver Version", text);
    log.WriteItem("Mac Address", macText(detail.macAddress));
}

// Takes its values from three places: the link cache in the library state, GetConnectionDetails
// and StatusCheck. The steps run in that order, and a failure in one of the first two ends the
// section with what has been written so far.
void writeWireless(CInfoLog& log) {
    log.Line("[Wireless LAN]");
    // s.link must not be used before QueryLinkState has run, because that call is what refreshes
    // it.
    LibraryState& s = state();
    // A device that does not open leaves the cache as an earlier refresh left it.
    if (QueryLinkState(s.adapter, 1) != kSuccess || !s.link.valid) {
        log.WriteItem("LINK Status", "Disconnect");
        return;
    }
    log.WriteItem("LINK Status", "Connected");
    log.WriteItem("SSID", platform::fieldText(s.link.ssid));
    // The zeros matter: the adhoc, mac and rateCount fields are read from the adapter only if they
    // are 0 on entry.
    CONNECTION_DETAILS d{};
    // The lines already written stay, so a report can say Connected and name the SSID without
    // further details.
    if (GetConnectionDetails(&d) != kSuccess) return;
    log.WriteItem("BSSID", macText(s.link.bssid));
    log.WriteItem("Wireless Network", s.link.adhoc ? "Adhoc" : "Infrastructure");
    log.WriteItem("Network Type", bandText(d.networkType));
    log.WriteItem(511, std::to_string(s.link.channel));
    STATUS_RECORD status{};
    // StatusCheck wants a place for the address too; it is not printed here, since writeSystem
    // reports the address.
    IP_INFO ip{};
    // The strength comes from this status and not from d.rssi, and its line is left out when the
    // check fails.
    if (StatusCheck(s.adapter, &status, &ip) == kSuccess) log.WriteItem(512, std::to_string(status.rssi) + " dBm");
    log.WriteItem(513, std::to_string(d.quality) + "%");
    log.WriteItem(516, securityStateText(d.securityState));
    log.WriteItem(500, authModeText(d.authMode));
    log.WriteItem(501, cipherText(d.encryption));
    // kbit/s as Mbit/s with one decimal, rounded; in integers, since a program's locale may
    // have set a decimal comma for %f.
    const uint64_t tenths = (uint64_t(d.linkSpeed) + 50) / 100;
    log.WriteItem(514, std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " Mbps");
    log.WriteItem(515, std::to_string(d.txPower) + (vendorOf(s.vendor) == Vendor::Intel ? " db" : " mW"));
}

// Reads the counters from the driver in pairs or singly. The first counter of a group finds the
// width that the driver accepts, 4 bytes or else 8, and the second is asked for with the same
// width.
void writeCounters(CInfoLog& log) {
    log.Line("[Send/Receive]");
    const AdapterDevice device(state().adapter);
    // The heading is already written, so a device that does not open leaves an empty section.
    if (device.failed()) return;
    struct Group {
        uint32_t first, second;
        const char *firstLabel, *secondLabel;
    };
    // A group with a null second label has one counter; the loop tests the label, not the 0 in
    // second.
    static constexpr Group kGroups[] = {
        {kOidGenXmitOk, kOidGenRcvOk, "Send Count", "Recieve Count"},
        {kOidGenXmitError, kOidGenRcvError, "Error Send Count", "Error Recieve Count"},
        {kOidGenRcvNoBuffer, 0, "No Buffer Error", nullptr},
        {kOid8023RcvErrorAlignment, 0, "Alignment Error", nullptr},
    };
    for (const Group& g : kGroups) {
        uint32_t width = 4;
        // The variables are 8 bytes wide and zeroed because a driver may fill just 4: on a
        // little-endian machine those are the low half, and the value reads correctly.
        uint64_t first = 0, second = 0;
        uint32_t length = width;
        if (device.QueryOid(g.first, &first, &length) != 0) {
            width = length = 8;
            // The failed 4-byte query may have written something, which must not remain in the
            // value.
            first = 0;
            // A first counter that fails at both widths ends the section, so the groups after it
            // are not written.
            if (device.QueryOid(g.first, &first, &length) != 0) return;
        }
        log.Write("%-19s: %llu", g.firstLabel, static_cast<unsigned long long>(first));
        if (!g.secondLabel) continue;
        // The query takes the length by pointer and may change it, so it is set again from the
        // width.
        length = width;
        // Not tested: a second counter that cannot be read is written as 0.
        static_cast<void>(device.QueryOid(g.second, &second, &length));
        log.Write("%-19s: %llu", g.secondLabel, static_cast<unsigned long long>(second));
    }
}

// Writes how many networks the scan list holds, not their names. A failed query and an empty list
// both write nothing.
void writeNetworks(CInfoLog& log) {
    std::vector<uint8_t> list;
    if (scan::queryBssidList(state().adapter, list) != kSuccess) return;
    const size_t count = scan::entriesOf(list).size();
    if (count > 0) log.Write("[Detected %zu Networks]", count);
}

// Collects the shared and personal profiles before writing, because the active one is printed
// ahead of the list and has to be found in it first.
void writeProfiles(CInfoLog& log) {
    CommonLibrary& common = commonLibrary();
    std::vector<ProfilePair> profiles;
    for (const uint32_t kind : {kKindShared, kKindPersonal}) {
        const int32_t count = common.GetProfileNum(0, kind);
        // A count of zero or below gives no round, so a negative answer needs no test of its own.
        for (int32_t position = 0; position < count; ++position) {
            // A fresh zeroed pair for each position keeps one profile's data out of the next.
            ProfilePair p{};
            // An unreadable position is skipped, and the positions after it are still tried.
            if (common.GetProfileInfo(0, kind, 0, uint32_t(position), &p.basic) != kSuccess) continue;
            // The basic record is found by position, but the EAP record by the profile's id, so
            // the basic record has to be read first. If the EAP record fails, the profile stays in
            // the list as one without security data: ext is cleared of what may be half filled,
            // and the size of 0 keeps WriteProfile from printing it.
            if (p.basic.securitySize != 0 && common.GetProfileEapInfo(0, p.basic.profileId, &p.ext) != kSuccess) {
                p.ext = EAP_INFO{};
                p.basic.securitySize = 0;
            }
            profiles.push_back(p);
        }
    }
    // writeReport refreshes lastProfile just before this function runs.
    const uint32_t active = state().lastProfile.profileId;
    for (const ProfilePair& p : profiles) {
        if (p.basic.profileId != active) continue;
        log.Line("[Active Profile]");
        log.WriteProfile(p);
        log.Line("");
        // The first match is enough; the same profile appears again in the full list below.
        break;
    }
    log.Line("[All Profiles]");
    for (const ProfilePair& p : profiles) {
        log.WriteProfile(p);
        log.Line("");
    }
    // Clears the EAP records in the vector before its memory is given back. It must stay after the
    // last WriteProfile, which reads them.
    for (ProfilePair& p : profiles) wipeMemory(&p.ext, sizeof p.ext);
}

uint32_t writeReport() {
    CInfoLog log(japanese());
    log.Configure("Info", nullptr);
    log.Line("********** Veradynite Information log **********");
    // The order of this array is the order of the sections in the report. A new section needs the
    // same signature and gets its blank line from the loop.
    for (void (*section)(CInfoLog&) : {writeApplication, writeSystem, writeAdapter, writeWireless, writeCounters}) {
        section(log);
        log.Line("");
    }
    writeNetworks(log);
    log.Line("");
    BASICPROFILE_INFO applied{};
    // This must come before writeProfiles, which finds the active profile by lastProfile. If the
    // call fails, the profile remembered earlier stays and decides. The change outlasts the
    // report, since lastProfile belongs to the library's shared state.
    if (commonLibrary().GetAppliedProfile(&applied) == kSuccess) state().lastProfile = applied;
    writeProfiles(log);
    // Sections return nothing: one that cannot read its data leaves lines out, and the result
    // stays kSuccess.
    return kSuccess;
}

}  // namespace

}  // namespace vdlan

using namespace vdlan;

VDLANNET_API uint32_t OutputInfoLog() {
    const uint32_t result = writeReport();
    netLog().Warn("6-1: Output Information log. [0x%x]", result);
    if (result != kSuccess) netLog().Error("!--- Failed to output information log file. [0x%x]", result);
    return result;
}
