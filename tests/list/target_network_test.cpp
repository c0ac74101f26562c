// The access points of one network: the targeted scan's rows, the column widths and the sort.
#include <gtest/gtest.h>

#include "app/main/target_network.h"
#include "tests/list/list_fakes.h"
#include "tests/support/machine.h"

namespace {

using namespace vdmain;
using maintest::entry;

// Checks how one network's access points become the rows of a table: column widths, cell texts,
// sort order and what a failed scan leaves. SetUp() starts the model, ap() builds scripted entries
// told apart by the last BSSID byte, and each fixture test puts such entries in the fake library
// before Scan() and then reads the rows back, mostly whole columns through column().
class TargetNetworks : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        rig_.model.start();
    }
    NETWORK_ENTRY ap(const char* ssid, int32_t rssi, uint32_t channel, uint8_t last, uint32_t type = 2) {
        NETWORK_ENTRY e = entry(ssid, 1, 0, rssi);
        e.band[0].channel = channel;
        e.band[0].networkType = type;
        e.band[0].bssid[5] = last;
        return e;
    }
    std::vector<QString> column(int c) const {
        std::vector<QString> out;
        for (const TargetRow& r : targets_.rows()) out.push_back(r.text[size_t(c)]);
        return out;
    }

    listtest::ListRig rig_;
    CTargetNetworks targets_{rig_.model.model, rig_.api, rig_.model.log};
};

TEST(TargetColumns, WidthsAreSeventeenths) {
    using W = std::array<int, kTargetColumnCount>;
    // 340 / 17 = 20, shared out as 8, 3, 2, 1 and 3 parts. At 350 the remainder of 10 is dropped,
    // and 16 gives a unit of 0.
    EXPECT_EQ(targetColumnWidths(340), (W{160, 60, 40, 20, 60}));
    EXPECT_EQ(targetColumnWidths(350), (W{160, 60, 40, 20, 60}));
    EXPECT_EQ(targetColumnWidths(16), (W{0, 0, 0, 0, 0}));
}

TEST_F(TargetNetworks, EveryAccessPointIsARow) {
    rig_.api.target = {ap("Meridian", -80, 1, 1, 1), ap("Meridian", -50, 6, 2, 3), ap("Meridian", 0, 11, 3, 7)};
    targets_.Scan("Meridian");
    EXPECT_EQ(rig_.api.calls, (std::vector<std::string>{"ScanTargetNetwork Meridian"}));
    EXPECT_EQ(column(kTargetBssid),
              (std::vector<QString>{"00:00:00:00:00:01", "00:00:00:00:00:02", "00:00:00:00:00:03"}));
    EXPECT_EQ(column(kTargetChannel), (std::vector<QString>{"1", "6", "11"}));
    EXPECT_EQ(column(kTargetMarks), (std::vector<QString>{"b", "a", ""}));  // 7 is no type

    targets_.Sort(kTargetSignal, true);
    // True puts the strongest first, yet 0 comes after -80 although it is the larger number: it
    // ranks below both readings, and so leads when the order is reversed.
    EXPECT_EQ(column(kTargetSignal), (std::vector<QString>{"-50", "-80", "0"}));
    targets_.Sort(kTargetSignal, false);
    EXPECT_EQ(column(kTargetSignal), (std::vector<QString>{"0", "-80", "-50"}));
    targets_.Sort(kTargetChannel, false);
    EXPECT_EQ(column(kTargetChannel), (std::vector<QString>{"11", "6", "1"}));

    EXPECT_NE(targets_.Entry(2), nullptr);
    EXPECT_EQ(targets_.Entry(3), nullptr);
    EXPECT_EQ(targets_.Entry(-1), nullptr);
}

TEST_F(TargetNetworks, NamesAreShownAsTheyAre) {
    rig_.api.target = {ap("50%1 %s off", -60, 3, 9)};
    targets_.Scan("50%1 %s off");
    // Per cent signs must survive: a name used as a format string could lose or replace them.
    EXPECT_EQ(column(kTargetSsid), (std::vector<QString>{"50%1 %s off"}));
}

TEST_F(TargetNetworks, AFailedScanLeavesNoRows) {
    rig_.api.target = {ap("Meridian", -80, 1, 1)};
    targets_.Scan("Meridian");
    // The second scan fails after a good one, so rows kept from the first would show up here.
    rig_.api.targetResult = vdlan::kErrNoAdapter;
    targets_.Scan("Meridian");
    EXPECT_TRUE(targets_.rows().empty());
    EXPECT_TRUE(targets_.entries().empty());
}

}  // namespace
