/*
 * Carries the contents of the profile pages between form and record. The saving functions check
 * what was entered and return 0 or the id of the message to show; an id without a record also
 * gives 0 and changes nothing. Names and SSIDs are compared with the other records of the book,
 * whichever group they belong to. In IP data a stored address starting with 0 is read as unset,
 * and a field not filled in is saved as zeros.
 */
#include "app/dialogs/profile_page_rules.h"

#include <algorithm>
#include <cstring>

#include "app/dialogs/security_choices.h"
#include "common/library.h"
#include "platform/text/text.h"

namespace vddialogs {

// Classes A to E as 0 to 4, from the first octet alone: 10 gives 0, 172 gives 1, 192 gives 2.
int IpAddressClass(const uint8_t address[4]) {
    const uint8_t first = address[0];
    if (first < 128) return 0;
    if (first < 192) return 1;
    if (first < 224) return 2;
    if (first < 240) return 3;
    return 4;
}

std::optional<std::array<uint8_t, 4>> ClassMask(const uint8_t address[4]) {
    switch (IpAddressClass(address)) {
    case 0: return std::array<uint8_t, 4>{255, 0, 0, 0};
    case 1: return std::array<uint8_t, 4>{255, 255, 0, 0};
    case 2: return std::array<uint8_t, 4>{255, 255, 255, 0};
    default: return std::nullopt;
    }
}

// A negative octet stands for an empty one. A partly filled field is neither blank nor complete,
// which is how callers tell unset from unfinished.
bool IpField::blank() const {
    return std::all_of(octets.begin(), octets.end(), [](int o) { return o < 0; });
}

bool IpField::complete() const {
    return std::all_of(octets.begin(), octets.end(), [](int o) { return o >= 0 && o <= 255; });
}

std::array<uint8_t, 4> IpField::bytes() const {
    std::array<uint8_t, 4> out{};
    for (size_t i = 0; i < 4; ++i) out[i] = uint8_t(std::clamp(octets[i], 0, 255));
    return out;
}

IpField IpField::of(const uint8_t address[4]) {
    IpField field;
    if (address[0] != 0)
        for (size_t i = 0; i < 4; ++i) field.octets[i] = address[i];
    return field;
}

// Only dhcp equal to 1 counts as on, whereas any nonzero dnsAuto or winsAuto does. Stored
// addresses of an automatic part are not carried into the form.
IpForm LoadIpForm(const IP_INFO& ip) {
    IpForm form;
    form.dhcp = ip.dhcp == 1;
    if (!form.dhcp) {
        form.address = IpField::of(ip.address);
        form.mask = IpField::of(ip.mask);
        form.gateway = IpField::of(ip.gateway);
    }
    form.dnsAuto = ip.dnsAuto != 0;
    if (!form.dnsAuto) {
        form.dns1 = IpField::of(ip.dns1);
        form.dns2 = IpField::of(ip.dns2);
    }
    form.winsAuto = ip.winsAuto != 0;
    if (!form.winsAuto) {
        form.wins1 = IpField::of(ip.wins1);
        form.wins2 = IpField::of(ip.wins2);
    }
    return form;
}

namespace {

// A server may be left out, but one that is given needs a first octet from 1 to 223, which
// excludes multicast and reserved addresses.
bool serverUsable(const IpField& field) {
    return field.blank() || (field.complete() && field.octets[0] >= 1 && field.octets[0] <= 223);
}

void put(uint8_t out[4], const IpField& field) {
    if (field.complete()) std::memcpy(out, field.bytes().data(), 4);
}

}  // namespace

uint32_t SaveIpForm(const IpForm& form, IP_INFO& ip) {
    if (!form.dhcp) {
        if (!form.address.complete()) return kMsgIpAddress;
        if (!form.mask.complete()) return kMsgIpMask;
        // Both fields must be known complete by now, because bytes() would silently turn empty
        // octets into 0.
        const auto address = form.address.bytes(), mask = form.mask.bytes();
        if (IPaddressProprietyCheck(address.data(), mask.data()) == 0) return kMsgIpHost;
        if (!form.gateway.blank() && !form.gateway.complete()) return kMsgIpGateway;
    }
    const std::pair<const IpField*, uint32_t> servers[] = {{&form.dns1, kMsgIpDns1},
                                                           {&form.dns2, kMsgIpDns2},
                                                           {&form.wins1, kMsgIpWins1},
                                                           {&form.wins2, kMsgIpWins2}};
    for (const auto& [field, message] : servers)
        if (!serverUsable(*field)) return message;
    if (form.dns1.blank() && !form.dns2.blank()) return kMsgIpDnsSecondOnly;
    if (form.wins1.blank() && !form.wins2.blank()) return kMsgIpWinsSecondOnly;

    // Reached only after every check, so a refused form leaves ip untouched. Clearing it first
    // also drops old static addresses when DHCP is chosen.
    ip = IP_INFO{};
    ip.dhcp = form.dhcp ? 1 : 0;
    if (!form.dhcp) {
        put(ip.address, form.address);
        put(ip.mask, form.mask);
        put(ip.gateway, form.gateway);
    }
    ip.dnsAuto = form.dnsAuto ? 1 : 0;
    if (!form.dnsAuto) {
        put(ip.dns1, form.dns1);
        put(ip.dns2, form.dns2);
    }
    ip.winsAuto = form.winsAuto ? 1 : 0;
    if (!form.winsAuto) {
        put(ip.wins1, form.wins1);
        put(ip.wins2, form.wins2);
    }
    return 0;
}

uint32_t SaveGeneral(CProfileBook& book, uint32_t id, const GeneralForm& form) {
    BASICPROFILE_INFO* basic = book.basic(id);
    if (!basic) return 0;
    char name[kNameBytes + 1]{};
    // The tests below run on the name as fitted to the field, so two names that differ only beyond
    // its length count as the same.
    platform::copyToField(name, form.name);
    if (name[0] == '\0') return kMsgNameEmpty;
    for (const auto& [other, record] : book.basics)
        if (other != id && platform::fieldText(record.name) == platform::fieldText(name)) return kMsgNameTaken;
    std::memset(basic->name, 0, sizeof basic->name);
    std::memcpy(basic->name, name, sizeof name);
    if (form.icon < 0) return kMsgNoIcon;
    basic->icon = uint32_t(form.icon);
    basic->newProfile = 1;
    basic->manual = form.automatic ? 0 : 1;
    // The local choice counts only together with shared; local without shared is saved as
    // personal.
    basic->kind = !form.shared ? kKindPersonal : form.local ? kKindLocal : kKindShared;
    return 0;
}

ShareChecks shareChecks(CProfileBook& book, IProfileStoreApi& store, uint32_t id) {
    ShareChecks checks;
    BASICPROFILE_INFO* basic = book.basic(id);
    EAP_INFO* ext = book.security(id);
    if (!basic || !ext) return checks;
    switch (basic->kind) {
    case kKindShared: checks = {true, false, true, true}; break;
    case kKindPersonal: checks = {false, false, true, false}; break;
    case kKindLocal: checks = {true, true, true, true}; break;
    default: break;
    }
    checks.visible = basic->adhoc == 0;
    // Applied after the defaults of the kind: a locked shared list, or a profile that cannot be
    // shared, disables both choices whatever the kind allowed.
    if (!book.sharedEditable || store.IsShareProfilePossible(basic, ext) == 0)
        checks.sharedEnabled = checks.localEnabled = false;
    return checks;
}

// The text is fitted to the field before the tests, and the record changes only if all of them
// pass. The same SSID may occur once as ad hoc and once as infrastructure.
uint32_t ValidateSsid(CProfileBook& book, uint32_t id, std::string_view text) {
    BASICPROFILE_INFO* basic = book.basic(id);
    if (!basic) return 0;
    char cut[kSsidBytes + 1]{};
    platform::copyToField(cut, text);
    text = platform::fieldText(cut);
    if (text.empty()) return kMsgSsidEmpty;
    for (const auto& [other, record] : book.basics)
        if (other != id && platform::fieldText(record.ssid) == text && (record.adhoc != 0) == (basic->adhoc != 0))
            return kMsgSsidTaken;
    if (!IsSingleByteText(text)) return kMsgSsidDoubleByte;
    std::memset(basic->ssid, 0, sizeof basic->ssid);
    platform::copyToField(basic->ssid, text);
    return 0;
}

// A locked shared group offers neither button; otherwise the second one also needs at least one
// profile in the group.
RootButtons rootButtons(const CProfileBook& book, uint32_t group) {
    switch (group) {
    case kGroupShared: return {book.sharedEditable, book.sharedEditable && book.sharedCount() != 0};
    case kGroupPersonal: return {true, book.personalCount() != 0};
    default: return {};
    }
}

uint32_t rootCaption(uint32_t group) {
    switch (group) {
    case kGroupLocal: return 168;
    case kGroupShared: return 169;
    case kGroupPersonal: return 170;
    default: return 0;
    }
}

}  // namespace vddialogs
