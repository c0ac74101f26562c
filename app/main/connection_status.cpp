/*
 * Turns the details of the current link into label and value pairs, driven by a static table whose
 * entries each pair a test with a formatter. Opening reads the details, then the EAP settings of
 * the linked profile, and keeps the entries whose test passes along with their table positions.
 * Refreshing repeats the reads and rewrites only the values at those positions. Both copy the
 * linked profile first, because its id decides which EAP settings are read. A details read lands
 * in details_ and reaches shown_, which the formatters use, only when it succeeded.
 */
#include "app/main/connection_status.h"

#include <algorithm>

#include <QStringList>

#include "app/kit/text_format.h"
#include "app/main/busy_section.h"
#include "app/main/error_presentation.h"
#include "app/main/list_rows.h"
#include "common/log_file.h"
#include "common/status_codes.h"
#include "platform/text/text.h"

namespace vdmain {

namespace {

// Marks an unsigned field as not known. The signed fields use -1 for the same purpose, which is
// the same bit pattern in 32 bits.
constexpr uint32_t kNone = 0xFFFFFFFF;

// A value missing from the table logs the warning, whose %d takes the value, and gives an empty
// text. The row itself stays, because only its valid test decides whether it is present.
QString fromTable(const IStrings& strings, CLogFile& log, uint32_t value,
                  std::initializer_list<std::pair<uint32_t, uint32_t>> table, const char* warning) {
    for (const auto& [v, id] : table)
        if (v == value) return strings.text(id);
    log.Warn(warning, int(value));
    return {};
}

QString withSuffix(const IStrings& strings, uint32_t a, uint32_t b) {
    return vdkit::formatText(QStringLiteral("%1(%2)"), strings.text(a), strings.text(b));
}

// The values of a count-and-list field; a count beyond the list is cut to it.
template <size_t N>
QString joined(uint32_t count, const uint32_t (&values)[N], const std::function<QString(uint32_t)>& one) {
    QStringList parts;
    // For an array of 8 values and a count of 12, the first eight are joined; a count of 0 gives
    // an empty text.
    for (uint32_t i = 0; i < std::min<uint32_t>(count, N); ++i) parts << one(values[i]);
    return parts.join(QStringLiteral(", "));
}

// The vendor is taken from the model when the rows are built and is not read again by a refresh,
// so the unit stays the same while the rows are shown.
QString powerUnit(uint32_t vendor) { return vendor == 1 ? QStringLiteral("db") : QStringLiteral("mW"); }

bool u32Known(uint32_t v) { return v != kNone; }
bool i32Known(int32_t v) { return v != -1; }

}  // namespace

const std::vector<StatusRowDef>& statusRowDefs() {
    using S = StatusSources;
    using F = CLogFile;
    // Built on the first call and constant from then on, so the positions that CConnectStatus
    // keeps in defs_ remain good between calls.
    static const std::vector<StatusRowDef> defs = {
        {184, [](const S& s) { return s.profile && s.profile->name[0] != '\0'; },
         [](const S& s, const IStrings&, F&) { return fieldString(s.profile->name); }},
        {868, [](const S& s) { return u32Known(s.details.adhoc); },
         [](const S& s, const IStrings& t, F&) { return t.text(s.details.adhoc != 0 ? 880 : 879); }},
        {875, [](const S& s) { return u32Known(s.details.authMode); },
         [](const S& s, const IStrings& t, F& log) {
             return fromTable(t, log, s.details.authMode,
                              {{0, 150}, {1, 151}, {3, 153}, {4, 155}, {5, 159}, {6, 154}, {7, 156}},
                              "Unknown Security Type:%d");
         }},
        {876, [](const S& s) { return u32Known(s.details.encryption); },
         [](const S& s, const IStrings& t, F& log) -> QString {
             // Values 2, 5 and 7 reuse the texts of 0, 4 and 6 and add text 265 in parentheses.
             // Value 3 is blank on purpose of the case itself, without the warning an unlisted
             // value logs.
             switch (s.details.encryption) {
             case 2: return withSuffix(t, 255, 265);
             case 3: return {};
             case 5: return withSuffix(t, 257, 265);
             case 7: return withSuffix(t, 259, 265);
             default:
                 return fromTable(t, log, s.details.encryption,
                                  {{0, 255}, {1, 264}, {4, 257}, {6, 259}, {8, 260}, {9, 258}},
                                  "Unknown Encrypt Type:%d");
             }
         }},
        {877, [](const S& s) { return s.eap.eap.eapType != 0; },
         [](const S& s, const IStrings& t, F& log) {
             return fromTable(t, log, s.eap.eap.eapType,
                              {{1, 361}, {2, 364}, {3, 365}, {4, 362}, {5, 366}, {6, 367}, {7, 363}, {8, 368}},
                              "Unknown EAP Type:%d");
         }},
        {878, [](const S& s) { return s.details.securityState >= 1 && s.details.securityState <= 4; },
         [](const S& s, const IStrings& t, F& log) {
             // The valid test above and this table cover the same range, 1 to 4, and must be
             // extended together: a state outside the range hides the row before this lookup is
             // reached.
             return fromTable(t, log, s.details.securityState, {{1, 308}, {2, 309}, {3, 307}, {4, 310}},
                              "Unknown SecurityType:%d");
         }},
        {871, [](const S& s) { return s.details.mac[0] != 0xFF; },
         [](const S& s, const IStrings&, F&) { return macText(s.details.mac); }},
        {869, [](const S& s) { return i32Known(s.details.rssi); },
         [](const S& s, const IStrings&, F&) { return QString::asprintf("%d dBm", int(s.details.rssi)); }},
        {860, [](const S& s) { return i32Known(s.details.quality); },
         [](const S& s, const IStrings&, F&) { return QString::asprintf("%d%%", int(s.details.quality)); }},
        {872, [](const S& s) { return u32Known(s.details.networkType); },
         [](const S& s, const IStrings& t, F& log) {
             return fromTable(t, log, s.details.networkType, {{1, 187}, {2, 188}, {3, 186}}, "Unknown Network Type:%d");
         }},
        {873, [](const S& s) { return i32Known(int32_t(s.details.frequency)); },
         [](const S& s, const IStrings&, F&) {
             // A stored 2437 reads "2.437 GHz".
             return QString::asprintf("%.3f GHz", int32_t(s.details.frequency) * 0.001);
         }},
        {874, [](const S& s) { return s.details.bssid[0] != 0xFF; },
         [](const S& s, const IStrings&, F&) { return macText(s.details.bssid); }},
        {865, [](const S& s) { return i32Known(s.details.vendorFlag1); },
         [](const S& s, const IStrings& t, F&) { return t.text(s.details.vendorFlag1 > 0 ? 852 : 853); }},
        {866, [](const S& s) { return i32Known(s.details.vendorFlag2); },
         [](const S& s, const IStrings& t, F&) { return t.text(s.details.vendorFlag2 > 0 ? 852 : 853); }},
        {862, [](const S& s) { return i32Known(int32_t(s.details.linkSpeed)); },
         [](const S& s, const IStrings&, F&) {
             // A stored 54000 reads "54.0 Mbps"; the rates below are scaled the same way.
             return QString::asprintf("%.1f Mbps", int32_t(s.details.linkSpeed) * 0.001);
         }},
        {861, [](const S& s) { return u32Known(s.details.rateCount); },
         [](const S& s, const IStrings&, F&) {
             const QString list = joined(s.details.rateCount, s.details.rates,
                                         [](uint32_t r) { return QString::asprintf("%.1f", int32_t(r) * 0.001); });
             // With a count of 0 the unit is left off too, so the value is blank and not a lone
             // unit.
             return list.isEmpty() ? list : list + QStringLiteral(" Mbps");
         }},
        {864, [](const S& s) { return i32Known(s.details.txPower); },
         [](const S& s, const IStrings&, F&) {
             return QString::number(s.details.txPower) + ' ' + powerUnit(s.vendor);
         }},
        {863, [](const S& s) { return u32Known(s.details.txLevelCount); },
         [](const S& s, const IStrings&, F&) {
             const QString list = joined(s.details.txLevelCount, s.details.txLevels,
                                         [](uint32_t v) { return QString::number(int32_t(v)); });
             return list.isEmpty() ? list : list + ' ' + powerUnit(s.vendor);
         }},
        {867, [](const S& s) { return s.details.version[0] != 0xFF; },
         [](const S& s, const IStrings&, F&) {
             return QString::asprintf("%d.%d.%d", int(int8_t(s.details.version[0])), s.details.version[1],
                                      s.details.version[2]);
         }},
    };
    return defs;
}

// details_ is cleared before the call, so nothing from an earlier read survives a failure. The
// code goes back to the caller because Refresh handles "not linked" differently from other
// failures.
uint32_t CConnectStatus::GetDetails() {
    details_ = {};
    const uint32_t code = api_.GetConnectionDetails(&details_);
    if (code != 0) log_.Error("Fail to Get ConnectionDetails(0x%x)", code);
    return code;
}

uint32_t CConnectStatus::GetEapInfo(const std::optional<BASICPROFILE_INFO>& profile) {
    if (!profile) {
        // The id is compared in 64 bits, where an unsigned 32-bit id of all ones still differs
        // from this -1 for no profile.
        eapId_ = -1;
        eap_ = {};
        return 0;
    }
    // The id of the last successful read needs no new call, so repeated refreshes on one profile
    // read the details again but not the EAP settings.
    if (int64_t(profile->profileId) == eapId_) return 0;
    eap_ = {};
    // Without security data the read is skipped and eap_ stays zeroed; its eapType of 0 then fails
    // the test of the EAP row.
    if (profile->securitySize != 0) {
        const uint32_t code = api_.GetProfileEapInfo(0, profile->profileId, &eap_);
        if (code != 0) {
            log_.Error("Fail to Get ProfileEapInfo(0x%x)", code);
            return code;
        }
    }
    // Reached only when the read succeeded or was not needed, so a profile whose read failed is
    // asked for again on the next call.
    eapId_ = profile->profileId;
    return 0;
}

// Stores a copy, so later changes in the model reach the rows only through the next Open or
// Refresh. An item without a profile leaves profile_ empty, which fails the test of the name row.
void CConnectStatus::copyLinked() {
    const NETWORK_ITEM linked = model_.GetLinkedItem();
    profile_.reset();
    if (linked.profile) profile_ = *linked.profile;
}

CConnectStatus::Outcome CConnectStatus::Open() {
    // Held until build() returns, so the message for a failed read is also shown inside the
    // section.
    const CBusySection section(busy_);
    return build();
}

// Any failed read ends in Failed here, kErrNotLinked included, and leaves the earlier rows as they
// were, since they are cleared only after both reads.
CConnectStatus::Outcome CConnectStatus::build() {
    copyLinked();
    vendor_ = model_.GetAdapterId().vendor;
    uint32_t code = GetDetails();
    if (code == 0) code = GetEapInfo(profile_);
    if (code != 0) {
        presenter_.ShowErrorMessage(code, kErrorText);
        return Outcome::Failed;
    }
    // Must come before the loop, because sources() hands the tests and formatters shown_ and not
    // details_.
    shown_ = details_;
    notConnected_ = false;
    rows_.clear();
    defs_.clear();
    const auto& defs = statusRowDefs();
    // Both vectors grow together, so an index means the same row in each. If only definitions 0
    // and 2 pass, defs_ is {0, 2} and Refresh formats row 1 with definition 2.
    for (size_t d = 0; d < defs.size(); ++d) {
        if (!defs[d].valid(sources())) continue;
        defs_.push_back(int(d));
        rows_.push_back({strings_.text(defs[d].label), defs[d].format(sources(), strings_, log_)});
    }
    return Outcome::Shown;
}

CConnectStatus::Outcome CConnectStatus::Refresh() {
    copyLinked();
    const uint32_t code = GetDetails();
    // Returns before the EAP read and leaves the rows alone, so their last values are still there
    // when the link comes back.
    if (code == vdlan::kErrNotLinked) {
        notConnected_ = true;
        return Outcome::NotConnected;
    }
    if (const uint32_t eapCode = GetEapInfo(profile_); eapCode != 0) {
        presenter_.ShowErrorMessage(eapCode, kErrorText);
        return Outcome::Failed;
    }
    notConnected_ = false;
    // Any other failed details read has only been logged. Shown with the old values lets the
    // caller carry on and try again later, whereas an EAP failure above ends in Failed.
    if (code != 0) return Outcome::Shown;
    shown_ = details_;
    const auto& defs = statusRowDefs();
    for (size_t r = 0; r < rows_.size(); ++r) {
        const StatusRowDef& def = defs[size_t(defs_[r])];
        // A row whose test no longer passes keeps its place with a blank value, which keeps rows_
        // and defs_ in step.
        rows_[r].value = def.valid(sources()) ? def.format(sources(), strings_, log_) : QString();
    }
    return Outcome::Shown;
}

}  // namespace vdmain
