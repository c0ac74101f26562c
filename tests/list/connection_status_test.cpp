// The rows of the connection status dialog: their formats, the rows left out by their "unknown"
// values, and what a refresh does after a failed read.
#include <cstring>

#include <gtest/gtest.h>

#include "app/main/connection_status.h"
#include "common/status_codes.h"
#include "tests/list/list_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using listtest::storedProfile;
using maintest::entry;

// Every value unknown, as a back-end that reads nothing leaves the record.
CONNECTION_DETAILS unknown() {
    CONNECTION_DETAILS d;
    // Filling with 0xFF makes each 32-bit count or mode 0xFFFFFFFF, the signed signal value -1 and
    // each address byte 0xFF, the values that the tests below treat as unknown.
    std::memset(&d, 0xFF, sizeof d);
    return d;
}

// Sets up one profile whose network is on the air and a details record with a few known fields. A
// test then changes single fields and looks the rows up by label; the fake string table gives each
// text as "s" and its number, so label 869 reads "s869".
class ConnectStatus : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        rig_.model.api.networks = {entry("Meridian", 1, 0, -58)};
        rig_.model.api.personal = {storedProfile("Home", "Meridian", 6, 11)};
        rig_.model.api.air = {{0, "Meridian"}};
        rig_.model.start();
        CONNECTION_DETAILS& d = rig_.api.details;
        d = unknown();
        d.adhoc = 0;
        d.frequency = 2437;
        // The count has to match the four rates copied below, since the entries after them still
        // hold the unknown filling.
        d.rateCount = 4;
        const uint32_t rates[] = {1000, 2000, 5500, 11000};
        std::memcpy(d.rates, rates, sizeof rates);
        d.txPower = 20;
        d.txLevelCount = 2;
        d.txLevels[0] = 5;
        d.txLevels[1] = 20;
        d.rssi = -61;
        d.linkSpeed = 54000;
    }
    QString value(uint32_t label) const {
        // An absent row gives a marker of its own, because an empty value is a valid result for a
        // row that is present.
        for (const DetailRow& r : status_.rows())
            if (r.label == rig_.strings.text(label)) return r.value;
        return QStringLiteral("<absent>");
    }
    std::vector<QString> labels() const {
        std::vector<QString> out;
        for (const DetailRow& r : status_.rows()) out.push_back(r.label);
        return out;
    }

    listtest::ListRig rig_;
    // Built from parts of rig_, so rig_ must stay declared before it: members are constructed in
    // the order of their declaration and destroyed in reverse.
    CConnectStatus status_{rig_.model.model, rig_.api, rig_.strings, rig_.model.log, rig_.model.presenter, rig_.busy};
};

TEST_F(ConnectStatus, UnknownValuesLeaveTheirRowsOut) {
    ASSERT_EQ(status_.Open(), CConnectStatus::Outcome::Shown);
    // No EAP type (no 802.1X), no MAC, BSSID, quality, version, vendor flags, modes.
    EXPECT_EQ(labels(), (std::vector<QString>{"s184", "s868", "s869", "s873", "s862", "s861", "s864", "s863"}));
    EXPECT_EQ(value(184), "Home");
    EXPECT_EQ(value(868), "s879");
    EXPECT_EQ(value(869), "-61 dBm");
    EXPECT_EQ(value(873), "2.437 GHz");
    // The stored speed counts thousandths of the unit shown: 54000 becomes 54.0 and, in the rates
    // below, 5500 becomes 5.5.
    EXPECT_EQ(value(862), "54.0 Mbps");
    EXPECT_EQ(value(861), "1.0, 2.0, 5.5, 11.0 Mbps");
    EXPECT_EQ(value(864), "20 db");  // the test adapter is vendor 1
    EXPECT_EQ(value(863), "5, 20 db");
    // Opening reads the details first and then the EAP settings of the linked profile, which is
    // stored here with the number 11.
    EXPECT_EQ(rig_.api.calls, (std::vector<std::string>{"GetConnectionDetails", "GetProfileEapInfo 11"}));
}

TEST_F(ConnectStatus, FormatsOfEveryRow) {
    CONNECTION_DETAILS& d = rig_.api.details;
    d.authMode = 4;
    d.encryption = 5;
    d.securityState = 4;
    d.mac[0] = 0x00;
    // Bytes 1 to 4 keep their 0xFF. An address is left out when all of it is unknown; one known
    // byte is enough for the row to appear with FF in the other places.
    d.mac[5] = 0x3C;
    d.bssid[0] = 0x0A;
    d.quality = 87;
    d.networkType = 3;
    d.vendorFlag1 = 1;
    // Zero is a known value and gets a row with a text of its own.
    d.vendorFlag2 = 0;
    d.version[0] = 0xFE;  // signed: -2
    d.version[1] = 3;
    d.version[2] = 17;
    rig_.api.eapType = 4;
    ASSERT_EQ(status_.Open(), CConnectStatus::Outcome::Shown);
    EXPECT_EQ(value(875), "s155");
    EXPECT_EQ(value(876), "s257(s265)");
    EXPECT_EQ(value(877), "s362");
    EXPECT_EQ(value(878), "s310");
    EXPECT_EQ(value(871), "00:FF:FF:FF:FF:3C");
    EXPECT_EQ(value(874), "0A:FF:FF:FF:FF:FF");
    EXPECT_EQ(value(860), "87%");
    EXPECT_EQ(value(872), "s186");
    EXPECT_EQ(value(865), "s852");
    EXPECT_EQ(value(866), "s853");
    EXPECT_EQ(value(867), "-2.3.17");
}

TEST_F(ConnectStatus, EnumerationsOutsideTheirTablesReadEmpty) {
    struct Case {
        uint32_t label;
        // A pointer to the member lets one loop set a different field in each case and put it back
        // afterwards.
        uint32_t CONNECTION_DETAILS::*field;
        uint32_t value;
    };
    const Case cases[] = {
        {875, &CONNECTION_DETAILS::authMode, 2},
        {876, &CONNECTION_DETAILS::encryption, 3},
        {876, &CONNECTION_DETAILS::encryption, 10},
        {872, &CONNECTION_DETAILS::networkType, 0},
    };
    for (const Case& c : cases) {
        rig_.api.details.*c.field = c.value;
        // Each case opens a dialog of its own, because the set of rows is decided at opening.
        CConnectStatus status(rig_.model.model, rig_.api, rig_.strings, rig_.model.log, rig_.model.presenter,
                              rig_.busy);
        ASSERT_EQ(status.Open(), CConnectStatus::Outcome::Shown);
        // A value that is known but has no text must still produce its row, with an empty cell.
        // Without this flag a row left out altogether would pass unnoticed.
        bool found = false;
        for (const DetailRow& r : status.rows())
            if (r.label == rig_.strings.text(c.label)) {
                found = true;
                EXPECT_TRUE(r.value.isEmpty()) << c.label << " " << c.value;
            }
        EXPECT_TRUE(found) << c.label;
        // The record is shared by all cases, so the field goes back to unknown before the next
        // one.
        rig_.api.details.*c.field = 0xFFFFFFFF;
    }
}

TEST_F(ConnectStatus, PowerUnitFollowsTheVendor) {
    listtest::ListRig other;
    other.model.api.vendor = 2;
    other.model.start();
    // Both machines report the same record, so the vendor alone can account for the change from db
    // to mW.
    other.api.details = rig_.api.details;
    CConnectStatus status(other.model.model, other.api, other.strings, other.model.log, other.model.presenter,
                          other.busy);
    ASSERT_EQ(status.Open(), CConnectStatus::Outcome::Shown);
    std::map<QString, QString> values;
    for (const DetailRow& r : status.rows()) values[r.label] = r.value;
    EXPECT_EQ(values["s864"], "20 mW");
    EXPECT_EQ(values["s863"], "5, 20 mW");
}

TEST_F(ConnectStatus, ACountBeyondTheListIsCut) {
    rig_.api.details.rateCount = 1000;
    for (uint32_t& r : rig_.api.details.rates) r = 1000;
    ASSERT_EQ(status_.Open(), CConnectStatus::Outcome::Shown);
    // All entries are 1000 and print as 1.0, so counting that text counts the entries: 16 remain
    // of the claimed 1000.
    EXPECT_EQ(value(861).count(QStringLiteral("1.0")), 16);
}

TEST_F(ConnectStatus, FailedReadAtOpeningShowsTheErrorAndCloses) {
    rig_.api.detailsResult = vdlan::kErrNoAdapter;
    EXPECT_EQ(status_.Open(), CConnectStatus::Outcome::Failed);
    ASSERT_EQ(rig_.model.box.shown.size(), 1u);

    rig_.api.detailsResult = 0;
    // Now the first read succeeds and the second fails, which must end the opening in the same
    // way. The message count is cumulative, hence 2 after this attempt.
    rig_.api.eapResult = vdlan::kErrRegRead;
    EXPECT_EQ(status_.Open(), CConnectStatus::Outcome::Failed);
    EXPECT_EQ(rig_.model.box.shown.size(), 2u);
}

// The reads at opening run with the timers held off, and the section ends on every path.
TEST_F(ConnectStatus, OpeningReadsInsideABusySection) {
    struct Case {
        const char* path;
        uint32_t detailsResult, eapResult;
        CConnectStatus::Outcome outcome;
    };
    const Case cases[] = {
        {"shown", 0, 0, CConnectStatus::Outcome::Shown},
        {"details failed", vdlan::kErrNoAdapter, 0, CConnectStatus::Outcome::Failed},
        {"EAP settings failed", 0, vdlan::kErrRegRead, CConnectStatus::Outcome::Failed},
    };
    std::vector<uint32_t> depths;
    // The hook runs during the reads themselves, so it records the depth of the busy section at
    // that moment and not after Open has returned.
    rig_.api.onRead = [&] { depths.push_back(rig_.busy.depth()); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        depths.clear();
        rig_.monitored.trace.clear();
        rig_.api.detailsResult = c.detailsResult;
        rig_.api.eapResult = c.eapResult;
        CConnectStatus status(rig_.model.model, rig_.api, rig_.strings, rig_.model.log, rig_.model.presenter,
                              rig_.busy);
        EXPECT_EQ(status.Open(), c.outcome);
        // Needed because the next comparison would also hold for two empty lists, that is, if the
        // hook had never run.
        ASSERT_FALSE(depths.empty());
        // Builds a list of the same length filled with 1: each read happened inside exactly one
        // section, however many reads there were.
        EXPECT_EQ(depths, std::vector<uint32_t>(depths.size(), 1u));
        EXPECT_EQ(rig_.busy.depth(), 0u);
        EXPECT_EQ(rig_.monitored.trace, "pr");  // paused, then back with a link check
    }
    // A refresh of the open dialog leaves the timers alone.
    rig_.api.detailsResult = rig_.api.eapResult = 0;
    ASSERT_EQ(status_.Open(), CConnectStatus::Outcome::Shown);
    rig_.monitored.trace.clear();
    depths.clear();
    EXPECT_EQ(status_.Refresh(), CConnectStatus::Outcome::Shown);
    // A single entry shows that a refresh makes one read, and the 0 that it opens no busy section.
    EXPECT_EQ(depths, std::vector<uint32_t>{0u});
    EXPECT_EQ(rig_.monitored.trace, "");
}

TEST_F(ConnectStatus, RefreshShowsOnlyWhatASuccessfulReadGave) {
    ASSERT_EQ(status_.Open(), CConnectStatus::Outcome::Shown);
    rig_.api.details.rssi = -70;
    ASSERT_EQ(status_.Refresh(), CConnectStatus::Outcome::Shown);
    EXPECT_EQ(value(869), "-70 dBm");

    // Any other failure keeps the last values, not the zeroed record.
    rig_.api.detailsResult = vdlan::kErrNoAdapter;
    // The outcome is still Shown although the read failed, so the caller cannot tell from it that
    // the values are old.
    ASSERT_EQ(status_.Refresh(), CConnectStatus::Outcome::Shown);
    EXPECT_EQ(value(869), "-70 dBm");
    EXPECT_EQ(value(873), "2.437 GHz");

    // Not associated: the message replaces the list until a read succeeds.
    rig_.api.detailsResult = vdlan::kErrNotLinked;
    // This one error is handled apart from the others: it switches the dialog to its message
    // instead of keeping the rows.
    EXPECT_EQ(status_.Refresh(), CConnectStatus::Outcome::NotConnected);
    EXPECT_TRUE(status_.notConnected());
    rig_.api.detailsResult = 0;
    rig_.api.details.quality = 50;  // absent at opening: stays absent
    EXPECT_EQ(status_.Refresh(), CConnectStatus::Outcome::Shown);
    EXPECT_FALSE(status_.notConnected());
    // A refresh updates the rows chosen at opening and adds none, so the quality of 50 does not
    // appear.
    EXPECT_EQ(value(860), "<absent>");

    // A value that becomes unknown shows empty in its row.
    rig_.api.details.rssi = -1;
    // The opposite case: the signal row existed at opening, so it stays and loses just its text
    // when the value turns to -1.
    status_.Refresh();
    EXPECT_EQ(value(869), "");
    // The EAP settings are read once per profile.
    EXPECT_EQ(std::count(rig_.api.calls.begin(), rig_.api.calls.end(), "GetProfileEapInfo 11"), 1);
}

}  // namespace
