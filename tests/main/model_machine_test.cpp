// The network model and the connection manager on a simulated machine through the real
// libraries: the default world's networks, the adapter under the service back-end in WZC control
// mode, stored profiles.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/main/busy_section.h"
#include "app/main/connection_manager.h"
#include "platform/registry/registry.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_machine.h"

namespace {

using maintest::ModelOnMachine;
using vdmain::AdaptorStatus;

// The first profile's name differs from its SSID, so the name checks below show which of the two
// the model displays. The second names a network that is not in range.
TEST_F(ModelOnMachine, ListsTheWorldJoinedWithStoredProfilesAndConnects) {
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    // A fatal assertion inside a helper returns from the helper alone, so the wrapper is what
    // stops this test when storing fails.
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
    // Each scanned network is one item and the Meridian profile joins its scan entry, so only
    // Elsewhere adds to the count.
    EXPECT_EQ(uint32_t(model_->GetItemCount()), model_->GetScanCount() + 1);

    // Connecting to it links, and the wait sees the link.
    ASSERT_TRUE(model_->CanConnect(meridian));
    // The profile is copied by value, so the connect and the wait do not depend on the item's
    // pointer.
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
    // Connect answers true even for a wrong key, since it tells only that the profile was applied.
    // The bad key first shows in WaitConnect.
    ASSERT_TRUE(model_->Connect(chosen));
    const uint64_t start = clock_.tickCount();
    EXPECT_FALSE(model_->WaitConnect(chosen));
    // The wait is measured on the machine's clock. A timeout of 3 gives exactly 4000 ticks, so a
    // change in how the wait counts its rounds shows up here.
    EXPECT_EQ(clock_.tickCount() - start, 4000u);
    EXPECT_EQ(model_->GetStatus(), AdaptorStatus::LinkOff);
    EXPECT_EQ(model_->GetLinkedIndex(), -1);
}

// The manager over the same libraries; the agent's records are kept instead of sent.
class ManagerOnMachine : public ModelOnMachine {
protected:
    void TearDown() override {
        // The manager is built on a reference to *model_ and on this fixture's parts, so it has to
        // go before the base class takes the machine down.
        manager_.reset();
        ModelOnMachine::TearDown();
    }
    vdmain::CConnectionManager& manager() {
        // The manager is made on first use because Parts dereferences model_, which must be set by
        // then. Later calls answer the same object, so its last tray status survives between
        // calls.
        if (!manager_)
            manager_ = std::make_unique<vdmain::CConnectionManager>(
                vdmain::CConnectionManager::Parts{*model_, api_, conn_, presenter_, agent_, busy_, window_, editor_,
                                                  wizard_, log_, 20});
        return *manager_;
    }
    // Selects the adapter, stores the profile and connects to it as the frame does.
    void connectTo(const char* passphrase, bool expectLinked) {
        // The assertions here return early from this helper, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE. Otherwise they would go on to check records that were never
        // sent.
        ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
        ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", passphrase));
        ASSERT_TRUE(model_->Refresh());
        const int meridian = itemOf("Meridian");
        ASSERT_GE(meridian, 0);
        const vdmain::NETWORK_ITEM item = model_->GetItem(meridian);
        ASSERT_NE(item.profile, nullptr);
        const vdmain::CONNECT_PARAM param = vdmain::makeConnectParam(1, false, item.profile, item.scan);
        // The request comes first and must be accepted without a message box, even for the wrong
        // key. ConnectAndReport then runs directly on the test's thread, so its result and the
        // agent's records are complete when it returns.
        ASSERT_TRUE(manager().RequestConnect(param.profile, false));
        EXPECT_TRUE(box_.shown.empty()) << box_.shown.front().first.toStdString();
        EXPECT_EQ(manager().ConnectAndReport(param), expectLinked);
        // Kept from the scan entry that the connect used, so a test can derive the expected tray
        // status from the same reading.
        signal_ = param.entry.band[0].rssi;
    }

    vdmain::CLibraryConnectionApi conn_;
    maintest::RecordingAgent agent_;
    // This lock has no window to monitor, and its post function drops whatever it is given, so
    // work deferred to the end of a busy section does not run in these tests.
    vdmain::CBusyLock busy_{[]() -> vdmain::MonitoredWindow* { return nullptr; }, [](std::function<void()>) {}};
    maintest::FakeManagerWindow window_;
    maintest::FakeEditor editor_;
    maintest::FakeWizard wizard_;
    // Declared after the parts it refers to, so it would also be destroyed before them.
    std::unique_ptr<vdmain::CConnectionManager> manager_;
    int32_t signal_ = 0;
};

TEST_F(ManagerOnMachine, ConnectsToAStoredProfileAndReportsTheLink) {
    // The lease a DHCP client would have written for the adapter.
    using platform::registry::Hive;
    platform::registry::Key tcpip;
    // The lease has to be in the registry before the connect, because the report made during the
    // connect depends on it. The next test leaves it out and gets another tray status.
    ASSERT_EQ(platform::registry::Key::create(Hive::LocalMachine,
                                              std::string("SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters\\"
                                                          "Interfaces\\") +
                                                  maintest::kAdapter,
                                              tcpip),
              platform::kErrorSuccess);
    ASSERT_EQ(tcpip.setDword("EnableDHCP", 1), platform::kErrorSuccess);
    ASSERT_EQ(tcpip.setString("DhcpIpAddress", "192.168.1.20"), platform::kErrorSuccess);
    ASSERT_EQ(tcpip.setString("DhcpSubnetMask", "255.255.255.0"), platform::kErrorSuccess);

    ASSERT_NO_FATAL_FAILURE(connectTo("meridian-2-secret", true));
    // The second record ends in 52 for a link, with or without an address, and in 48 when the link
    // fails.
    EXPECT_EQ(agent_.sent(), (std::vector<maintest::RecordingAgent::Sent>{{3, 1, 168}, {3, 0, 52}}));
    EXPECT_EQ(agent_.trayOf(1), vdmain::CConnectionManager::SignalToTrayStatus(signal_));
    EXPECT_EQ(manager().LastTrayStatus(), vdkit::kTrayLinkedStrong);  // -58 dBm
    EXPECT_EQ(model_->GetStatus(), AdaptorStatus::LinkOn);
}

TEST_F(ManagerOnMachine, ALinkWithoutAnAddressIsReportedAsSuch) {
    ASSERT_NO_FATAL_FAILURE(connectTo("meridian-2-secret", true));  // no lease
    // The records equal those of a link with a lease, so the missing address shows in the tray
    // status alone.
    EXPECT_EQ(agent_.sent(), (std::vector<maintest::RecordingAgent::Sent>{{3, 1, 168}, {3, 0, 52}}));
    EXPECT_EQ(agent_.trayOf(1), vdkit::kTrayNoAddress);
}

TEST_F(ManagerOnMachine, AWrongKeyEndsInTheFailureNotice) {
    // Bounds the wait for a link that cannot come.
    host_.timeout = 3;
    ASSERT_NO_FATAL_FAILURE(connectTo("not-the-secret", false));
    EXPECT_EQ(agent_.sent(), (std::vector<maintest::RecordingAgent::Sent>{{3, 1, 168}, {3, 0, 48}}));
    EXPECT_EQ(manager().LastTrayStatus(), vdkit::kTrayNotLinked);
    EXPECT_EQ(model_->GetStatus(), AdaptorStatus::LinkOff);
}

}  // namespace
