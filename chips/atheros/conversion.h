#pragma once
// The pure parts of the Atheros back-end: a profile of this system as the client library's
// profile data, the names of EAP-FAST PACs, and the library's answers as this system's values.
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "chips/atheros/library.h"
#include "chips/atheros/wcapi.h"
#include "common/profile_records.h"

namespace vdchip02 {

// The Cisco options of VenChangeConfig type 0, in the order of CCX_OPTION.
struct CcxOptions {
    uint32_t ccx = 0;
    uint32_t radioManagement = 0;
    uint32_t mixedCell = 0;
};

// The logon credential record, read from the logon extension on first use and wiped when
// the object goes.
class LogonCredentials {
public:
    using Reader = std::function<void(std::span<uint8_t, wcapi::kLogonRecordSize>)>;
    explicit LogonCredentials(Reader reader) : reader_(std::move(reader)) {}
    ~LogonCredentials();
    LogonCredentials(const LogonCredentials&) = delete;
    LogonCredentials& operator=(const LogonCredentials&) = delete;
    // The text at the start of the record; empty when the extension gave none.
    std::string_view Text();

private:
    Reader reader_;
    std::array<uint8_t, wcapi::kLogonRecordSize> record_{};
    bool read_ = false;
};

// Writes the profile's fields into p, which GetDefaultProfileData has prepared; the rest stays.
void ConvertProfile(const BASICPROFILE_INFO& basic, const EAP_INFO& ext, const CcxOptions& ccx,
                    const TextFunctions& text, LogonCredentials& logon, wcapi::WC_PROFILE_DATA& p);

// Upper-case hex of a certificate identity's hash: its length (20 when 0, never beyond the
// hash), empty when its first word is 0.
std::string CertificateHex(const CERT_ID& id);

// A PAC name "text1 text2 A-ID" into an entry.
void ParsePacName(std::string_view name, PAC_ENTRY& entry);

// The text of a client-library error value.
std::string_view ErrorText(uint32_t value);

// The security state of an adapter connection code, and the log text that goes with it.
struct StatusAnswer {
    uint32_t state;
    const char* text;
};
StatusAnswer StatusOfConnection(uint32_t code);

// The details' encryption of the link's encryption value.
int32_t EncryptionOfLink(uint32_t value);

}  // namespace vdchip02
