// The network list on a simulated machine through the real libraries: the world's networks in
// their groups and order, and a double-click that connects a stored profile.
#include <gtest/gtest.h>

#include "app/main/list_logic.h"
#include "tests/list/list_fakes.h"
#include "tests/main/model_machine.h"

namespace {

using namespace vdmain;

class ListOnMachine : public maintest::ModelOnMachine {
protected:
    listtest::FakeCommands commands_;
    listtest::ListStrings listStrings_;
    CLibraryListApi listApi_;
    CMainListLogic list_{{*model_, api_, listApi_, commands_, listStrings_, log_}};

    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const ListLine& l : list_.lines())
            out.push_back(l.group ? "[" + std::to_string(l.group) + "]"
                                  : list_.rows()[size_t(l.row)].text[kColName].toStdString());
        return out;
    }
    int rowOf(const char* name) const {
        for (const ListRow& r : list_.rows())
            if (r.text[kColName] == QString::fromUtf8(name)) return r.modelIndex;
        return -1;
    }
};

TEST_F(ListOnMachine, ShowsTheWorldAndConnectsAStoredProfileByDoubleClick) {
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    ASSERT_NO_FATAL_FAILURE(storeProfile("Elsewhere", "Elsewhere", "elsewhere-secret"));
    list_.Refresh();
    std::vector<std::string> shown = lines();
    ASSERT_GE(shown.size(), 4u);
    // No link yet: the profiles first (in range, then out of range), then the other networks.
    EXPECT_EQ(shown[0], "[2]");
    EXPECT_EQ(shown[1], "My Meridian(Meridian)");
    EXPECT_EQ(shown[2], "Elsewhere(Elsewhere)");
    EXPECT_EQ(shown[3], "[3]");
    for (const char* name : {"---(Harbour)", "---(Lantern)", "---(Quayside)", "---(Beacon-Corp)", "---(Driftwood)"})
        EXPECT_NE(std::find(shown.begin(), shown.end(), name), shown.end()) << name;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "---(Meridian)"), 0);

    // The frame connects the selected profile and waits for the link.
    commands_.onConnect = [&] {
        const BASICPROFILE_INFO chosen = *model_->GetItem(rowOf("My Meridian(Meridian)")).profile;
        ASSERT_TRUE(model_->Connect(chosen));
        EXPECT_TRUE(model_->WaitConnect(chosen));
    };
    list_.DoubleClick(rowOf("My Meridian(Meridian)"), {});
    ASSERT_EQ(commands_.calls.size(), 2u);
    EXPECT_EQ(commands_.calls.back(), "ConnectSelected");
    list_.Refresh();
    shown = lines();
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], "[1]");
    EXPECT_EQ(shown[1], "My Meridian(Meridian)");
    EXPECT_EQ(shown[2], "[2]");
    EXPECT_EQ(list_.rows()[0].mark, '*');
    EXPECT_EQ(list_.rows()[0].text[kColKind], "s1120 (connected)");
}

}  // namespace
