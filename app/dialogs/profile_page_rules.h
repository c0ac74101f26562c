#pragma once
// The rules of the profile pages without their windows: what the IP settings page shows and
// stores, the general page's save, the network name check and the root page's buttons. Each
// check answers the message id of the first failure, or 0.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/dialogs/profile_book.h"

namespace vddialogs {

// Byte limits of the text fields, from their record fields.
inline constexpr int kNameBytes = 32;
inline constexpr int kSsidBytes = 32;
inline constexpr int kAdhocSsidBytes = 31;

// IPv4 address class by the first octet: 0 A, 1 B, 2 C, 3 D, 4 E.
int IpAddressClass(const uint8_t address[4]);
// The subnet mask proposed for the address's class; none for D and E.
std::optional<std::array<uint8_t, 4>> ClassMask(const uint8_t address[4]);

// The four fields of an address control; -1 for an empty field.
struct IpField {
    std::array<int, 4> octets{-1, -1, -1, -1};
    bool blank() const;
    bool complete() const;
    std::array<uint8_t, 4> bytes() const;
    // An address whose first byte is 0 is blank.
    static IpField of(const uint8_t address[4]);
    friend bool operator==(const IpField&, const IpField&) = default;
};

// What the IP settings page shows: its three checks and seven address fields.
struct IpForm {
    bool dhcp = true, dnsAuto = true, winsAuto = true;
    IpField address, mask, gateway, dns1, dns2, wins1, wins2;
};
IpForm LoadIpForm(const IP_INFO& ip);
// Checks the form; on success the record is cleared and filled from it.
uint32_t SaveIpForm(const IpForm& form, IP_INFO& ip);

// What the general page shows.
struct GeneralForm {
    std::string name;
    int icon = -1;  // the focused item of the icon list
    bool automatic = true;
    bool shared = false;
    bool local = false;
};
// Checks and stores the form into the profile's basic record.
uint32_t SaveGeneral(CProfileBook& book, uint32_t id, const GeneralForm& form);
// The state of the general page's shared (1208) and local (1209) checks for a profile.
struct ShareChecks {
    bool sharedOn = false, localOn = false;
    bool sharedEnabled = false, localEnabled = false;
    bool visible = true;  // the shared check; the local one is always hidden
};
ShareChecks shareChecks(CProfileBook& book, IProfileStoreApi& store, uint32_t id);

// Checks the SSID and stores it into the profile's basic record.
uint32_t ValidateSsid(CProfileBook& book, uint32_t id, std::string_view text);

// The root page's buttons for a group code (0x10000, 0x20000, 0x30000).
struct RootButtons {
    bool import = false, exportButton = false;
};
RootButtons rootButtons(const CProfileBook& book, uint32_t group);
uint32_t rootCaption(uint32_t group);

// Message ids of these pages.
enum ProfilePageMessage : uint32_t {
    kMsgIpAddress = 2500,
    kMsgIpMask = 2501,
    kMsgIpHost = 2502,
    kMsgIpGateway = 2503,
    kMsgIpDns1 = 2504,
    kMsgIpDns2 = 2505,
    kMsgIpWins1 = 2506,
    kMsgIpWins2 = 2507,
    kMsgIpDnsSecondOnly = 2555,
    kMsgIpWinsSecondOnly = 2556,
    kMsgNameEmpty = 2510,
    kMsgNameTaken = 2557,
    kMsgNoIcon = 2508,
    kMsgPersonalFull = 2714,
    kMsgSharedFull = 2715,
    kMsgCannotShare = 2576,
    kMsgSsidEmpty = 2511,
    kMsgSsidTaken = 2566,
    kMsgSsidDoubleByte = 2559,
    kMsgWorkCopyWrite = 2535,
};

inline constexpr uint32_t kGroupLocal = 0x10000, kGroupShared = 0x20000, kGroupPersonal = 0x30000;

}  // namespace vddialogs
