// The details of one network: the getters' texts, the rows of the details list for a linked and
// an unlinked network, and the live refresh.
#include <gtest/gtest.h>

#include "app/main/network_details.h"
#include "common/status_codes.h"
#include "tests/list/list_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using listtest::storedProfile;
using maintest::entry;

// Builds the detail rows over a fake rig. Two fakes take part: `rig_.model.api` supplies networks,
// profiles and the link, while `rig_.api` answers the status, signal and address reads for the
// linked network.
class Details : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        auto& api = rig_.model.api;
        NETWORK_ENTRY meridian = entry("Meridian", 1, 0, -58);
        // The scan says channel 11 while the scripted status says 6, so a test can tell which
        // source filled the channel row.
        meridian.band[0].channel = 11;
        meridian.band[0].bssid[0] = 0x0A;
        api.networks = {meridian, entry("Driftwood", 0, 1, -66)};
        api.personal = {storedProfile("Home", "Meridian", 6, 11)};
        api.air = {{0, "Meridian"}};
        rig_.model.start();
        rig_.api.ip = IP_INFO{0, {192, 168, 7, 20}, {255, 255, 255, 0}, {0, 0, 0, 0}, 0, {}, {}, 0, {}, {}, 0};
        // The record is copied because tests look at it after the callback has returned. A null
        // pointer becomes an empty `got_`, and `calls_` still counts it.
        rows_.SetCallback([this](const SIGNAL_RECORD* r) {
            ++calls_;
            got_ = r ? std::optional<SIGNAL_RECORD>(*r) : std::nullopt;
        });
    }
    std::vector<QString> labels() const {
        std::vector<QString> out;
        for (const DetailRow& r : rows_.rows()) out.push_back(r.label);
        return out;
    }
    // "<absent>" keeps a row that is not in the list apart from a row with empty text, as the
    // gateway row can be.
    QString value(uint32_t label) const {
        for (const DetailRow& r : rows_.rows())
            if (r.label == rig_.strings.text(label)) return r.value;
        return QStringLiteral("<absent>");
    }
    // Items without a scan entry are skipped, since their `scan` pointer is null. The result -1 is
    // also what `Fill` takes as no item.
    int index(const char* ssid) const {
        for (int i = 0; i < rig_.model.model.GetItemCount(); ++i)
            if (rig_.model.model.GetItem(i).scan && QString::fromUtf8(rig_.model.model.GetItem(i).scan->ssid) == ssid)
                return i;
        return -1;
    }

    listtest::ListRig rig_;
    // Built from parts of `rig_`, so it has to stay declared after it: members are constructed in
    // declaration order and destroyed in reverse.
    CDetailRows rows_{rig_.model.model, rig_.api, rig_.strings, rig_.model.log};
    int calls_ = 0;
    std::optional<SIGNAL_RECORD> got_;
};

// Matches the default texts of `ListStrings`, so 184 becomes "s184". The ids 189 and 1131 have
// real texts there and would not match.
std::vector<QString> labelsOf(std::initializer_list<uint32_t> ids) {
    std::vector<QString> out;
    for (const uint32_t id : ids) out.push_back(QStringLiteral("s%1").arg(id));
    return out;
}

TEST_F(Details, LinkedNetworkShowsItsLiveRows) {
    rows_.SetSignalLevel(1);
    rows_.Fill(rig_.model.model.GetLinkedIndex(), true);
    EXPECT_EQ(labels(), labelsOf({184, 185, 273, 191, 299, 303, 300, 301, 302, 304, 305, 306, 274}));
    EXPECT_EQ(value(184), "Home");
    EXPECT_EQ(value(185), "Meridian");
    EXPECT_EQ(value(273), "s188");  // the live type, 802.11g
    EXPECT_EQ(value(191), "6");     // the live channel, not the scan's 11
    EXPECT_EQ(value(299), "00:1B:77:10:20:30");
    // The scripted status holds 54000, shown as 54.0, and string 189 adds " Mbps".
    EXPECT_EQ(value(303), "54.0 Mbps");
    EXPECT_EQ(value(300), "192.168.7.20");
    EXPECT_EQ(value(301), "255.255.255.0");
    EXPECT_EQ(value(302), "");  // no gateway
    EXPECT_EQ(value(304), "120");
    EXPECT_EQ(value(305), "340");
    EXPECT_EQ(value(306), "s309");
    // The -65 is the answer of `SignalCheck`, not the scan's -58. The row is there because the
    // signal level was set to 1 before the fill.
    EXPECT_EQ(value(274), "-65dBm (4)");
    ASSERT_TRUE(got_);
    EXPECT_EQ(got_->rssi, -65);
    EXPECT_EQ(got_->networkType, 2u);
}

// A security state of 0 drops row 306, and without a call to `SetSignalLevel` row 274 is left out
// too. The order of the other rows stays the same.
TEST_F(Details, SecurityAndSignalRowsOnlyWhenTheyApply) {
    rig_.api.status.securityState = 0;
    rows_.Fill(rig_.model.model.GetLinkedIndex(), true);
    EXPECT_EQ(labels(), labelsOf({184, 185, 273, 191, 299, 303, 300, 301, 302, 304, 305}));
}

TEST_F(Details, UnlinkedNetworksShowTheirScan) {
    rows_.SetSignalLevel(1);
    rows_.Fill(index("Driftwood"), false);  // ad hoc: no BSSID
    // Driftwood has no stored profile, so the profile name row 184 is missing as well.
    EXPECT_EQ(labels(), labelsOf({185, 273, 191, 274}));
    EXPECT_EQ(value(274), "-66dBm (4)");
    EXPECT_EQ(calls_, 1);
    EXPECT_TRUE(rig_.api.calls.empty());  // nothing read from the adapter

    rows_.SetSignalLevel(0);
    rows_.Fill(index("Meridian"), false);
    EXPECT_EQ(labels(), labelsOf({184, 185, 273, 191, 192}));
    EXPECT_EQ(value(191), "11");
    EXPECT_EQ(value(192), "0A:00:00:00:00:00");
}

TEST_F(Details, NoItemEmptiesTheListAndCallsNothing) {
    rows_.Fill(rig_.model.model.GetLinkedIndex(), true);
    // The first fill has already reported a signal, so the count restarts before the empty one.
    calls_ = 0;
    rows_.Fill(-1, false);
    EXPECT_TRUE(rows_.rows().empty());
    EXPECT_EQ(calls_, 0);
    EXPECT_EQ(rows_.liveRow(CDetailRows::kIp), -1);
}

TEST_F(Details, FailedStatusReadKeepsTheLiveRows) {
    rows_.Fill(rig_.model.model.GetLinkedIndex(), true);
    // The fake copies its status out only on success, so 999 can't reach the rows until
    // `statusResult` is 0 again.
    rig_.api.status.framesSent = 999;
    rig_.api.statusResult = vdlan::kErrNoAdapter;
    calls_ = 0;
    EXPECT_EQ(rows_.RefreshStatus(), vdlan::kErrNoAdapter);
    EXPECT_EQ(value(304), "120");
    EXPECT_EQ(calls_, 1);  // the signal is still read and reported

    // Not associated: nothing changes, nothing is reported.
    rig_.api.statusResult = vdlan::kErrNotLinked;
    rig_.api.calls.clear();
    EXPECT_EQ(rows_.RefreshStatus(), vdlan::kErrNotLinked);
    // Still 1 from the read before: the counter was not reset, so this shows that no further
    // report came.
    EXPECT_EQ(calls_, 1);
    EXPECT_EQ(rig_.api.calls, (std::vector<std::string>{"StatusCheck"}));

    rig_.api.statusResult = 0;
    rows_.RefreshStatus();
    EXPECT_EQ(value(304), "999");
}

TEST_F(Details, GetterTexts) {
    CNetworkDetails d(rig_.model.model, rig_.api, rig_.strings, rig_.model.log);
    ASSERT_TRUE(d.Bind(index("Meridian"), true));
    // `StatusCheck` hands out the addresses together with the status, so they are set before the
    // loop calls `ReadStatus`.
    rig_.api.ip = IP_INFO{};
    rig_.api.ip.gateway[0] = 10;
    rig_.api.ip.gateway[3] = 1;
    const std::pair<uint32_t, const char*> securities[] = {{0, ""},     {1, "s308"}, {2, "s309"},
                                                           {3, "s307"}, {4, "s310"}, {7, ""}};
    // The state is read again for each pair, so the getter works on the new value. States 0 and 7
    // both give an empty text.
    for (const auto& [state, text] : securities) {
        rig_.api.status.securityState = state;
        ASSERT_EQ(d.ReadStatus(), 0u);
        EXPECT_EQ(d.SecurityState(), text) << state;
    }
    EXPECT_EQ(d.IpAddress(), "0.0.0.0");
    EXPECT_EQ(d.DefaultGateway(), "10.0.0.1");
    const std::pair<uint32_t, const char*> types[] = {{1, "s187"}, {2, "s188"}, {3, "s186"}, {0, "???"}, {5, "???"}};
    for (const auto& [type, text] : types) EXPECT_EQ(networkTypeText(rig_.strings, type), text) << type;
    // A refused bind also drops the earlier one: `d` was bound to Meridian until here.
    EXPECT_FALSE(d.Bind(-1, false));
    EXPECT_FALSE(d.bound());
}

}  // namespace
