#pragma once
// The working copy of a profile's 802.1X/EAP block that the EAP sheet edits: conversion between
// EAP types, the back-end that will carry the settings, the credential sources a type may use and
// the checks per type. Nothing reaches the profile unless the caller copies the block back.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "app/dialogs/profile_book.h"
#include "app/dialogs/security_api.h"
#include "common/profile_records.h"

namespace vddialogs {

class CProfileWizard;

using EapBlockBytes = std::array<uint8_t, sizeof(EAP_BLOCK)>;

// Block offsets of a type's fields; nullopt where the type lacks the field.
struct EapFieldMap {
    std::optional<uint32_t> source = {}, userName = {}, password = {}, domain = {}, server = {}, secondText = {},
                            client = {}, clientOption = {}, root = {}, typeOption = {}, pac = {}, pacLess = {};
};
inline constexpr uint32_t kUserNameSize = 64, kPasswordSize = 64, kDomainSize = 20, kServerSize = 257,
                          kSecondTextSize = 64;
inline constexpr uint32_t kRootNotChecked = 0xFFFFFFFF;
// The root of the client certificate that PEAP-TLS keeps beside it.
inline constexpr uint32_t kPeapTlsIssuer = 60;

// The field map of EAP type 1 to 8; an empty map for any other type.
const EapFieldMap& eapFields(uint32_t type);

// Bounded reads and writes of block fields, so a damaged record never reads past a field.
uint32_t readU32(std::span<const uint8_t> block, uint32_t offset);
void writeU32(std::span<uint8_t> block, uint32_t offset, uint32_t value);
// A text field of size bytes: its text up to the first NUL, at most size - 1 bytes.
std::string readText(std::span<const uint8_t> block, uint32_t offset, uint32_t size);
// Cut to size - 1 bytes, NUL-padded.
void writeText(std::span<uint8_t> block, uint32_t offset, uint32_t size, std::string_view text);
// A fixed record in the block; a zero record where it would not fit.
template <class Record>
Record readRecord(std::span<const uint8_t> block, uint32_t offset) {
    Record record{};
    if (offset + sizeof record <= block.size()) std::memcpy(&record, block.data() + offset, sizeof record);
    return record;
}
template <class Record>
void writeRecord(std::span<uint8_t> block, uint32_t offset, const Record& record) {
    if (offset + sizeof record <= block.size()) std::memcpy(block.data() + offset, &record, sizeof record);
}
inline CERT_ID readCert(std::span<const uint8_t> block, uint32_t offset) { return readRecord<CERT_ID>(block, offset); }
inline void writeCert(std::span<uint8_t> block, uint32_t offset, const CERT_ID& id) { writeRecord(block, offset, id); }
inline PAC_ENTRY readPac(std::span<const uint8_t> block, uint32_t offset) {
    return readRecord<PAC_ENTRY>(block, offset);
}
inline void writePac(std::span<uint8_t> block, uint32_t offset, const PAC_ENTRY& pac) {
    writeRecord(block, offset, pac);
}

class CEapSettings {
public:
    CEapSettings() { block_.fill(0); }

    // Asks api.IsInvalidProfile(3) in WZC mode for the WPA family of the profile's authentication.
    void Init(std::span<const uint8_t, sizeof(EAP_BLOCK)> block, uint32_t controlMode, uint32_t vendor,
              uint32_t ssoInstalled, const BASICPROFILE_INFO& basic, ISecurityApi& api);
    // Init from the profile manager's records of the profile; false when it holds no such profile.
    bool FromEditor(CProfileBook& book, uint32_t id, ISecurityApi& api);
    // Init from the add-profile wizard's work records, mode, vendor and single sign-on.
    void FromWizard(const CProfileWizard& wizard, ISecurityApi& api);
    void Copy(std::span<const uint8_t, sizeof(EAP_BLOCK)> block);
    EapBlockBytes ConvertToType(uint32_t type) const;
    // The check of a page that is left: the block becomes its conversion to type, which must pass
    // Validate without messages.
    bool CheckAsType(uint32_t type);
    // The block into the profile's security record (its bytes 340 to 959).
    void CopyTo(EAP_INFO& ext) const;

    uint32_t GetEapType() const { return readU32(block_, 12); }
    uint32_t GetEffectiveMode() const;
    uint32_t GetProfileKind() const { return kind_; }
    uint32_t GetVendorNumber() const { return vendor_; }
    uint32_t GetControlMode() const { return controlMode_; }
    uint32_t GetSsoInstalled() const { return sso_; }
    bool WzcLacks() const { return wzcLacks_ != 0; }
    bool IsSourceAvailable(uint32_t source) const;

    // messages null: nothing is shown, and where a question would be asked the answer is yes.
    bool Validate(const SecurityContext* messages) const;

    EapBlockBytes& block() { return block_; }
    const EapBlockBytes& block() const { return block_; }

private:
    bool fail(const SecurityContext* messages, uint32_t id) const;
    bool askEmptyUserName(const SecurityContext* messages) const;
    bool ValidateTls(const SecurityContext* m) const;
    bool ValidatePeapMschapV2(const SecurityContext* m) const;
    bool ValidatePeapTls(const SecurityContext* m) const;
    bool ValidateVendorPassword(const SecurityContext* m, bool needsSecondText) const;
    bool ValidatePeapGtc(const SecurityContext* m) const;
    bool ValidateSim(const SecurityContext* m) const;

    EapBlockBytes block_{};
    uint32_t controlMode_ = 0;
    uint32_t vendor_ = 0;
    uint32_t sso_ = 0;
    uint32_t kind_ = 0;
    uint32_t wzcLacks_ = 0;
};

// The EAP block of a security record, as the model copies it.
std::span<uint8_t, sizeof(EAP_BLOCK)> eapBlockOf(EAP_INFO& ext);

// Certificate identities. Equal: equal lengths and that many hash bytes (at most 32).
bool certIdEquals(const CERT_ID& a, const CERT_ID& b);
// First four hash bytes zero: no certificate (the none row for roots).
bool certIdEmpty(const CERT_ID& id);
// The hash length a look-up uses: 20 for a length above 32, and for 0 unless the identity is empty.
uint32_t certLookupLength(const CERT_ID& id);

// Message ids of the checks.
enum EapMessage : uint32_t {
    kMsgRootNotChecked = 604,
    kMsgSourceUnavailable = 701,
    kMsgUserNameLong = 702,
    kMsgServerLong = 703,
    kMsgNoClientCert = 705,
    kMsgEapInvalid = 706,
    kMsgUserNameEmpty = 707,
    kMsgPasswordLong = 708,
    kMsgSecondLong = 709,
    kMsgDomainLong = 710,
    kMsgModeUnsupported = 712,
    kMsgSecondEmpty = 713,
    kMsgPasswordEmpty = 714,
    kAskEmptyUserName = 715,
};

}  // namespace vddialogs
