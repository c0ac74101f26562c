// The network model on a simulated machine through the real libraries: the default world's
// networks, the adapter under the service back-end in WZC control mode, stored profiles.
#include <gtest/gtest.h>

#include "tests/main/model_machine.h"

namespace {

using maintest::ModelOnMachine;
using vdmain::AdaptorStatus;

TEST_F(ModelOnMachine, ListsTheWorldJoinedWithStoredProfilesAndConnects) {
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    ASSERT_NO_FATAL_FAILURE(storeProfile("Elsewhere", "Elsewhere", "elsewhere-secret"));
    ASSERT_TRUE(model_->Refresh());
    EXPECT_TRUE(box_.shown.empty()) << box_.shown.front().first.toStdString();
    EXPECT_EQ(model_->GetStatus(), AdaptorStatus::LinkOff);
    EXPECT_EQ(model_->GetProfileCount(), 2u);

    for (const char* ssid : {"Harbour", "Lantern", "Quayside", "Meridian", "Beacon-Corp", "Driftwood"})
        EXPECT_GE(itemOf(ssid), 0) << ssid;
    const int meridian = itemOf("Meridian");
    ASSERT_GE(meridian, 0);
    const vdmain::NETWORK_ITEM item = model_->GetItem(meridian);
    ASSERT_NE(item.profile, nullptr);
    EXPECT_EQ(item.GetName(), "My Meridian");
    // The profile of a network out of range stands alone, last.
    const vdmain::NETWORK_ITEM last = model_->GetItem(model_->GetItemCount() - 1);
    EXPECT_EQ(last.scan, nullptr);
    ASSERT_NE(last.profile, nullptr);
    EXPECT_EQ(last.GetName(), "Elsewhere");
    EXPECT_EQ(uint32_t(model_->GetItemCount()), model_->GetScanCount() + 1);

    // Connecting to it links, and the wait sees the link.
    ASSERT_TRUE(model_->CanConnect(meridian));
    const BASICPROFILE_INFO chosen = *item.profile;
    ASSERT_TRUE(model_->Connect(chosen));
    EXPECT_TRUE(model_->WaitConnect(chosen));
    EXPECT_EQ(model_->GetStatus(), AdaptorStatus::LinkOn);
    ASSERT_TRUE(model_->Refresh());
    EXPECT_EQ(model_->GetLinkedIndex(), 0);  // the scan puts the connected network first
    EXPECT_EQ(model_->GetLinkedItem().GetName(), "My Meridian");
}

TEST_F(ModelOnMachine, AWrongKeyNeverLinksAndTheWaitEnds) {
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("Meridian", "Meridian", "not-the-secret"));
    ASSERT_TRUE(model_->Refresh());
    const int meridian = itemOf("Meridian");
    ASSERT_GE(meridian, 0);
    ASSERT_NE(model_->GetItem(meridian).profile, nullptr);
    const BASICPROFILE_INFO chosen = *model_->GetItem(meridian).profile;
    host_.timeout = 3;
    ASSERT_TRUE(model_->Connect(chosen));
    const uint64_t start = clock_.tickCount();
    EXPECT_FALSE(model_->WaitConnect(chosen));
    EXPECT_EQ(clock_.tickCount() - start, 4000u);
    EXPECT_EQ(model_->GetStatus(), AdaptorStatus::LinkOff);
    EXPECT_EQ(model_->GetLinkedIndex(), -1);
}

}  // namespace
