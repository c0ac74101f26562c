// The agent's synchronisation on a simulated machine: the maker's service tells of WZC list
// changes and logons on the agent pipe, a small host stands in for the agent's frame and child,
// and the store follows through the real libraries.
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "agent/sync/pipe_client.h"
#include "tests/agentsync/sync_fixture.h"
#include "tests/chips/library_machine.h"

namespace {

using namespace synctest;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// The frame and its one child: the pipe thread's messages run the child's synchronisation,
// and a renewal its logon update at once (the child's hive is there).
class Host : public vdagent::IPipeTarget, public vdagent::IRenewTarget, public FakeHost {
public:
    Host(vdagent::IStoreCalls& store, CLogFile& log) : sync_(store, *this, log), log_(log) {}

    void listChanged(std::span<const uint8_t> body) override {
        std::lock_guard guard(lock_);
        sync_.OnWzcEvent(body);
        ++lists_;
        changed_.notify_all();
    }
    void renew() override {
        vdagent::IRenewTarget* windows[] = {this};
        vdagent::RenewProfilesProc(windows, log_);
    }
    uint32_t CheckLogonUpdate() override { return 0; }
    void StartLogonWait() override {
        std::lock_guard guard(lock_);
        sync_.OnLogonUpdate();
        ++logons_;
        changed_.notify_all();
    }
    // Waits (20 s at most) until what the test looks for holds after a message.
    template <class Pred>
    bool waitFor(Pred pred) {
        std::unique_lock guard(lock_);
        return changed_.wait_for(guard, std::chrono::seconds(20), [&] { return pred(); });
    }
    int logons() const { return logons_; }

private:
    vdagent::CWzcSync sync_;
    CLogFile& log_;
    std::mutex lock_;
    std::condition_variable changed_;
    int lists_ = 0, logons_ = 0;
};

class AgentOnMachine : public vdtest::ServiceMachineTest {
protected:
    void TearDown() override {
        client_.stop();
        // The network library stays loaded beyond the test (the agent's library links it): its
        // back-end goes now, while the machine is there.
        if (initialised_) net_.function<decltype(&ReleaseAdapter)>("ReleaseAdapter")(kAdapter, 3);
        ServiceMachineTest::TearDown();
    }
    bool storedOwn(const std::string& ssid) {
        BASICPROFILE_INFO basic{};
        for (uint32_t i = 0; GetProfileInfo(0, vdlan::kKindPersonal, 0, i, &basic) == 0; ++i)
            if (platform::fieldText(basic.ssid) == ssid) return true;
        return false;
    }

    vdagent::CLibraryStoreCalls store_;  // the libraries themselves
    KeptLog log_;
    Host host_{store_, log_};
    vdagent::CServiceControl service_;
    vdagent::CServicePipeClient client_{host_, service_, log_};
    bool initialised_ = false;
};

TEST_F(AgentOnMachine, ProfilesFollowTheWzcListAndRenewAfterLogon) {
    ASSERT_EQ(SetControlMode(0), 0u);
    ASSERT_EQ(net_.function<decltype(&InitializeAdapter)>("InitializeAdapter")(kAdapter, 3, 0), 0u);
    initialised_ = true;
    client_.start();

    ASSERT_EQ(vdtest::vdsim({"wzc-add", kAdapter, "Quayside", "quayside-passphrase"}), 0);
    EXPECT_TRUE(host_.waitFor([&] { return storedOwn("Quayside"); }));
    EXPECT_TRUE(log_.has("WZC sync: Add Profile [Quayside]"));

    ASSERT_EQ(vdtest::vdsim({"wzc-add", kAdapter, "Lighthouse", "lighthouse-passphrase"}), 0);
    EXPECT_TRUE(host_.waitFor([&] { return storedOwn("Lighthouse"); }));
    ASSERT_EQ(vdtest::vdsim({"wzc-remove", kAdapter, "Quayside"}), 0);
    EXPECT_TRUE(host_.waitFor([&] { return !storedOwn("Quayside"); }));
    EXPECT_TRUE(storedOwn("Lighthouse"));
    EXPECT_TRUE(log_.has("WZC sync: Remove Profile. [Quayside]"));

    // A profile only the store knows: the logon update hands every profile to the service,
    // so the list that follows carries it and it stays.
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    makeRecords({"Meridian", vdlan::kKindPersonal, 0, "meridian-2-secret", vdlan::kAuthWpaPsk}, basic, ext);
    ASSERT_EQ(SetAllProfileInfo2(0, 1, 1, vdlan::kKindPersonal, &basic, &ext), 0u);
    ASSERT_EQ(vdtest::vdsim({"logon"}), 0);
    EXPECT_TRUE(host_.waitFor([&] { return host_.logons() == 1; }));
    EXPECT_TRUE(log_.has("update profiles by service."));
    EXPECT_TRUE(log_.has("logon replace event!![0x0]"));
    EXPECT_TRUE(host_.waitFor([&] { return log_.has("profile: Veradynite=[2]  WZC=[2]"); }));
    EXPECT_TRUE(storedOwn("Meridian"));
    EXPECT_TRUE(storedOwn("Lighthouse"));
    if (HasFailure())
        for (const std::string& line : log_.lines()) std::printf("%s\n", line.c_str());
}

class ServiceStart : public vdtest::MachineTest {};

TEST_F(ServiceStart, StartsTheStoppedService) {
    ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
    vdagent::CServiceControl service;
    uid_t uid = 0;
    EXPECT_NE(service.account(uid), 0u);  // not running
    EXPECT_EQ(service.startService(), 0u);
    for (int i = 0; i < 10000 && service.account(uid) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(service.account(uid), 0u);
    EXPECT_EQ(uid, ::getuid());
    EXPECT_EQ(service.startService(), 0u);  // running already: nothing to do
    EXPECT_EQ(vdagent::CServiceControl("NOSUCHSERVICE").startService(), 0xD0010007u);
    platform::service::Manager manager;
    platform::service::Service running;
    ASSERT_EQ(platform::service::Manager::open(platform::service::Access::All, manager), platform::kErrorSuccess);
    ASSERT_EQ(manager.openService("XVERADYN", platform::service::Access::All, running), platform::kErrorSuccess);
    EXPECT_EQ(running.stop(10000), platform::kErrorSuccess);
}

}  // namespace
