// Agent messages: the record layout, the checks a record from another process must pass, the
// main program's answer to each record, and both directions between two processes.
#include <QProcess>

#include <cstring>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/agent_endpoint.h"
#include "app/kit/agent_messages.h"
#include "platform/core/error.h"
#include "tests/kit/peer.h"
#include "tests/support/machine.h"

namespace {

using namespace vdkit;

constexpr const char* kAdapter = "{6B1F38A2-0C2D-4B4E-9E0F-0123456789AB}";

// The size is 48 bytes of head plus `extra` filler bytes, so record(3, 1, 120) gives 168 bytes.
// The checks on size need a given length, not given contents.
std::vector<uint8_t> record(uint32_t code, uint32_t value, size_t extra, std::string_view adapter = kAdapter) {
    std::vector<uint8_t> data(extra, 0x5A);
    return buildAgentNotify(code, adapter, value, data);
}

// The code is at offset 0, the adapter name in the 40 bytes from 4, the value at 44 and the extra
// data from 48. Both processes read these offsets, so moving a field breaks the exchange between
// them.
TEST(AgentRecord, BuildsTheLayoutBothProgramsRead) {
    const uint32_t tray = kTrayLinkedMedium;
    const std::vector<uint8_t> bytes = buildAgentNotify(STATUSMSG_VERADYN_ADAPER_STATUS_CHANGE, kAdapter, 0,
                                                        {reinterpret_cast<const uint8_t*>(&tray), sizeof tray});
    ASSERT_EQ(bytes.size(), 52u);
    // The value starts at 7 because the record carries 0: a read that did not happen would leave
    // the 7 and fail.
    uint32_t code = 0, value = 7, extra = 0;
    std::memcpy(&code, &bytes[0], 4);
    std::memcpy(&value, &bytes[44], 4);
    std::memcpy(&extra, &bytes[48], 4);
    EXPECT_EQ(code, 100u);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(extra, 501u);
    // The string is built up to the first NUL, so equality also shows that the 38-character name
    // is terminated inside its field, at offset 42.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes[4])), kAdapter);

    // A name too long for the field keeps its NUL: 39 bytes of it stay.
    const std::vector<uint8_t> cut = buildAgentNotify(1, std::string(60, 'N'), 1);
    // Of the 60 letters, offsets 4 to 42 keep an N and offset 43, the last byte before the value,
    // holds the NUL.
    EXPECT_EQ(cut[4 + 38], 'N');
    EXPECT_EQ(cut[4 + 39], 0);
    // The parse has to succeed before its result is dereferenced on the next line.
    ASSERT_TRUE(parseAgentNotify(cut));
    EXPECT_EQ(parseAgentNotify(cut)->adapter().size(), 39u);
}

// What the main program does with a record for its adapter (or another's).
struct MainCase {
    // The adapter is the name inside the record. The main program's own adapter is kAdapter in
    // each case, so another name here stands for a record that is not meant for it.
    uint32_t code, value;
    const char* adapter;
    MainNoticeAction action;
    uint32_t answer;
    const char* log;
};
// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of MainCase. Without it a failed case would be shown as raw bytes.
void PrintTo(const MainCase& c, std::ostream* os) { *os << c.code << '/' << c.value << ' ' << c.adapter; }
class MainNotice : public testing::TestWithParam<MainCase> {};
// The head handed to the decision comes out of a real build and parse, so a change of layout that
// breaks the parser shows up here too.
TEST_P(MainNotice, FollowsTheCodeAndValue) {
    const MainCase& c = GetParam();
    const std::vector<uint8_t> bytes = buildAgentNotify(c.code, c.adapter, c.value);
    const std::optional<AgentNotice> n = parseAgentNotify(bytes);
    ASSERT_TRUE(n);
    const MainNoticeDecision d = decideMainNotice(n->head, kAdapter);
    EXPECT_EQ(d.action, c.action);
    EXPECT_EQ(d.answer, c.answer);
    EXPECT_EQ(d.logLine, c.log);
}
// The answer is 1 exactly where the action is Refresh. Code 3 is decided by its value: 0
// refreshes, 1 is just logged, 2 is unknown. The name outranks the code: {1, 1} refreshes for
// kAdapter but is ignored, with an empty log line, under another name, and 102 with an empty name
// is ignored instead of being reported as unknown.
INSTANTIATE_TEST_SUITE_P(
    Records, MainNotice,
    testing::Values(MainCase{1, 1, kAdapter, MainNoticeAction::Refresh, 1, "AgentNotify: SYNCMSG_ENABLE_ADAPTER(1)"},
                    MainCase{1, 0, kAdapter, MainNoticeAction::Refresh, 1, "AgentNotify: SYNCMSG_ENABLE_ADAPTER(0)"},
                    MainCase{2, 0, kAdapter, MainNoticeAction::Refresh, 1, "AgentNotify: SYNCMSG_DISABLE_ADAPTER(0)"},
                    MainCase{6, 0, kAdapter, MainNoticeAction::Refresh, 1, "AgentNotify: SYNCMSG_UPDATE_INFO(0)"},
                    MainCase{3, 0, kAdapter, MainNoticeAction::Refresh, 1, "AgentNotify: SYNCMSG_SPEC_CONNECTION(0)"},
                    MainCase{3, 1, kAdapter, MainNoticeAction::LogOnly, 0, "AgentNotify: SYNCMSG_SPEC_CONNECTION(1)"},
                    MainCase{3, 2, kAdapter, MainNoticeAction::Unknown, 0, "AgentNotify: Unknown Message:3(2)"},
                    MainCase{4, 0, kAdapter, MainNoticeAction::Unknown, 0, "AgentNotify: Unknown Message:4(0)"},
                    MainCase{999, 5, kAdapter, MainNoticeAction::Unknown, 0, "AgentNotify: Unknown Message:999(5)"},
                    MainCase{1, 1, "{00000000-0000-0000-0000-000000000000}", MainNoticeAction::Ignore, 0, ""},
                    MainCase{102, 0, "", MainNoticeAction::Ignore, 0, ""}));

// The agent's window in this process takes records that another process sends.
class AgentEndpointTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        bridge_ = std::make_unique<WindowBridge>(&target_);
        ASSERT_EQ(bridge_->create(kAgentWindowClass, kAgentWindowClass), 0u);
        // The first callback gets records that pass the checks, the second gets the byte count of
        // those that fail. Both write into this fixture through `this`.
        acceptAgentNotices(
            *bridge_, [this](const AgentNotice& n) { notices_.push_back(n); },
            [this](size_t size) { refused_.push_back(size); });
    }
    // The window has to go before the fixture's members do. The vectors are declared after bridge_
    // and so are destroyed before it, which would leave the callbacks with nothing to write to.
    void TearDown() override {
        bridge_.reset();
        MachineTest::TearDown();
    }
    QObject target_;
    std::unique_ptr<WindowBridge> bridge_;
    std::vector<AgentNotice> notices_;
    std::vector<size_t> refused_;
};

struct WireCase {
    const char* name;
    std::vector<uint8_t> bytes;
    bool dispatched;
};
// The position counts from the start of the name, at offset 4 of the record. The bytes are taken
// by value, so the caller's record stays as it was.
std::vector<uint8_t> withName(std::vector<uint8_t> bytes, size_t at, uint8_t b) {
    bytes[4 + at] = b;
    return bytes;
}
// The letter A covers the whole name field including its terminator, so a reader that trusted the
// name would run on into the value.
std::vector<uint8_t> noNul() {
    std::vector<uint8_t> bytes = record(1, 1, 0);
    std::memset(&bytes[4], 'A', kAdapterNameSize);
    return bytes;
}
// Cuts a valid 48-byte record short; firstBytes(47) lacks just the last byte of the value.
std::vector<uint8_t> firstBytes(size_t n) {
    std::vector<uint8_t> bytes = record(1, 1, 0);
    bytes.resize(n);
    return bytes;
}

TEST_F(AgentEndpointTest, ChecksEverySizeAgainstItsCode) {
    // A bare head of 48 bytes passes for known and unknown codes alike. Beyond that, the code and
    // value fix the size: 4 extra bytes for code 100 and for code 3 with value 0, 120 for code 3
    // with value 1. Writing Z at name index 38 replaces the usual NUL and leaves the one at index
    // 39, the longest name that still passes.
    const WireCase cases[] = {
        {"empty", {}, false},
        {"one byte", firstBytes(1), false},
        {"47 bytes", firstBytes(47), false},
        {"48, code 1", record(1, 1, 0), true},
        {"48, code 3 begin from the agent", record(3, 1, 0), true},
        {"48, unknown code", record(999, 0, 0), true},
        {"49, code 100", record(100, 0, 1), false},
        {"50, code 100", record(100, 0, 2), false},
        {"51, code 100", record(100, 0, 3), false},
        {"52, code 100", record(100, 0, 4), true},
        {"52, code 3 end", record(3, 0, 4), true},
        {"52, code 3 begin", record(3, 1, 4), false},
        {"52, code 1", record(1, 0, 4), false},
        {"52, code 102", record(102, 0, 4), false},
        {"168, code 3 begin", record(3, 1, 120), true},
        {"168, code 3 end", record(3, 0, 120), false},
        {"168, code 100", record(100, 0, 120), false},
        {"169, code 3 begin", record(3, 1, 121), false},
        {"name without its NUL", noNul(), false},
        {"name ending in the last byte", withName(record(1, 1, 0), 38, 'Z'), true},
        {"every-adapter name", withName(record(3, 1, 0), 0, kEveryAdapterMark), false},
        {"another adapter's name", record(2, 0, 0, "{11111111-2222-3333-4444-555555555555}"), true},
    };
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves the whole table, so what the previous case left has to be cleared for
        // the counts below to hold.
        notices_.clear();
        refused_.clear();
        // The peer prints the window's answer. Its exit code just tells that the send itself
        // worked, which is 0 for a refused record too.
        const kittest::PeerResult r = kittest::runPeer({"send", kAgentWindowClass, "123", kittest::hex(c.bytes)});
        ASSERT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.output, c.dispatched ? "1" : "0");
        if (c.dispatched) {
            ASSERT_EQ(notices_.size(), 1u);
            EXPECT_TRUE(refused_.empty());
            EXPECT_EQ(notices_[0].extra.size(), c.bytes.size() - 48);
            // The parsed head is compared with the wire bytes as raw memory, so its struct must
            // keep the 48-byte layout without padding of its own.
            EXPECT_EQ(std::memcmp(&notices_[0].head, c.bytes.data(), 48), 0);
        } else {
            EXPECT_TRUE(notices_.empty());
            // The braces make a list of one element holding the size, not a list of that length;
            // the empty record is reported as 0.
            EXPECT_EQ(refused_, std::vector<size_t>{c.bytes.size()});
        }
    }
}

// The record is well formed and differs from an accepted one in its tag alone, 124 in place of
// 123. Neither callback runs, so a foreign tag does not count as a refused record.
TEST_F(AgentEndpointTest, LeavesOtherTagsAlone) {
    const kittest::PeerResult r = kittest::runPeer({"send", kAgentWindowClass, "124", kittest::hex(record(1, 1, 0))});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.output, "0");
    EXPECT_TRUE(notices_.empty());
    EXPECT_TRUE(refused_.empty());
}

TEST_F(AgentEndpointTest, MainProgramReachesTheAgentByItsClass) {
    std::vector<uint8_t> profile(120);
    // The bytes count from 0 to 119, so lost, repeated or reordered data would show in the
    // comparison.
    for (size_t i = 0; i < profile.size(); ++i) profile[i] = uint8_t(i);
    ASSERT_EQ(kittest::runPeer({"notify-agent", "3", kAdapter, "1", kittest::hex(profile)}).exitCode, 0);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].head.code, 3u);
    EXPECT_EQ(notices_[0].head.value, 1u);
    EXPECT_EQ(notices_[0].adapter(), kAdapter);
    EXPECT_EQ(notices_[0].extra, profile);

    // Without an agent nothing is sent.
    bridge_.reset();
    // Exit code 3 is the peer's report that it found no window to send to.
    EXPECT_EQ(kittest::runPeer({"notify-agent", "102", "", "0"}).exitCode, 3);
}

// The main program's window, published in the mapping, takes what the agent sends.
class MainEndpointTest : public vdtest::MachineTest {
protected:
    class Target : public QObject {
    public:
        bool event(QEvent* e) override {
            // The resume message has no handler on the bridge, so it reaches the target as an
            // event whose type is derived from the message number.
            if (e->type() == WindowMessageEvent::typeOf(WM_AGENT_RESUME)) {
                ++resumes;
                return true;
            }
            return QObject::event(e);
        }
        int resumes = 0;
    };
    void SetUp() override {
        MachineTest::SetUp();
        // Opening the mapping does not publish the window. The test does that itself, so it can
        // first look at an empty mapping.
        ASSERT_EQ(openMainWindowMapping(mapping_), 0u);
        bridge_ = std::make_unique<WindowBridge>(&target_);
        ASSERT_EQ(bridge_->create(kMainWindowClass, "Veradynite"), 0u);
        acceptAgentNotices(*bridge_, [this](const AgentNotice& n) { notices_.push_back(n); });
    }
    void TearDown() override {
        bridge_.reset();
        MachineTest::TearDown();
    }
    platform::ipc::SharedMapping mapping_;
    Target target_;
    std::unique_ptr<WindowBridge> bridge_;
    std::vector<AgentNotice> notices_;
};

TEST_F(MainEndpointTest, AgentSendsOnlyToALiveWindowInTheMapping) {
    // Nothing published yet: the mapping reads 0.
    EXPECT_EQ(kittest::runPeer({"sync-to-main", "1", kAdapter, "0"}).exitCode, 3);
    EXPECT_EQ(kittest::runPeer({"resume-to-main"}).exitCode, 3);

    publishMainWindow(mapping_, *bridge_);
    EXPECT_EQ(mapping_.load32(), bridge_->handle());
    ASSERT_EQ(kittest::runPeer({"sync-to-main", "2", kAdapter, "1"}).exitCode, 0);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].head.code, 2u);
    EXPECT_TRUE(notices_[0].extra.empty());
    ASSERT_EQ(kittest::runPeer({"resume-to-main"}).exitCode, 0);
    // The peer can exit before the resume event has reached the target, so the event loop runs
    // until it does, for at most 5 seconds. The record sent above needs no such wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target_.resumes == 1; }, 5000));
    EXPECT_EQ(target_.resumes, 1);

    // The window is gone but its handle stays in the mapping: a stale value is not sent to.
    const uint32_t stale = bridge_->handle();
    bridge_.reset();
    EXPECT_EQ(mapping_.load32(), stale);
    EXPECT_EQ(kittest::runPeer({"sync-to-main", "1", kAdapter, "0"}).exitCode, 3);
    EXPECT_EQ(kittest::runPeer({"resume-to-main"}).exitCode, 3);
}

// The main program sends from its UI thread and the agent's handling sends back before it
// answers: the nested record is handled at once, and neither side waits for the other.
TEST_F(MainEndpointTest, NestedRecordsAreHandledWhileTheSendWaits) {
    publishMainWindow(mapping_, *bridge_);
    QProcess agent;
    // This peer must stay alive while the test sends to it, so it is started as a process of its
    // own instead of through runPeer.
    agent.start(VDTEST_KIT_PEER, {"echo-agent"});
    ASSERT_TRUE(agent.waitForReadyRead(10000));
    // The line tells that the agent is ready to receive; a send before it could find no window.
    ASSERT_EQ(agent.readLine().trimmed(), "ready");

    EXPECT_EQ(notifyAgent(SYNCMSG_SPEC_CONNECTION, kAdapter, 1, std::vector<uint8_t>(kProfileDataSize, 1)), 0u);
    // No event loop runs between the send and this check, so the nested record can only have been
    // handled inside notifyAgent.
    ASSERT_EQ(notices_.size(), 1u) << "handled before the send returned";
    EXPECT_EQ(notices_[0].head.code, uint32_t(SYNCMSG_UPDATE_INFO));
    EXPECT_EQ(notices_[0].adapter(), kAdapter);

    // Closing the channel gives the agent the end of its input, on which it is expected to leave
    // with exit code 0.
    agent.closeWriteChannel();
    EXPECT_TRUE(agent.waitForFinished(10000));
    EXPECT_EQ(agent.exitCode(), 0);
}

}  // namespace
