// The service back-end against a recording server on the control pipe and a scripted
// service manager.
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "chips/service/backend.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "platform/ipc/pipe.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "tests/support/machine.h"

namespace {

using namespace vdlan;
using vdchip00::Backend;
namespace ctl = vdlan::ctl;

// The text is 38 characters long, so it leaves two NUL units in the 40-unit adapter field of the
// session body.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// What happened, in order, across the environment and the server.
struct Journal {
    // Needed because the server's thread and the test's thread both add events to the same
    // journal.
    std::mutex lock;
    std::vector<std::string> events;
    void add(std::string e) {
        std::lock_guard g(lock);
        events.push_back(std::move(e));
    }
    std::vector<std::string> take() {
        std::lock_guard g(lock);
        // Taking empties the list, so each call returns just the events since the previous one.
        return std::exchange(events, {});
    }
};

// A service manager whose service answers a script of states.
class ScriptedServices final : public vdchip00::ServiceManager {
public:
    bool managerReachable = true;
    bool allAccess = true;  // an administrator's manager
    bool serviceExists = true;
    std::deque<uint32_t> states;  // answered in turn; the last one stays
    // A default HostError is success: start() tests it with !startResult, so a test sets this only
    // to make the start fail.
    platform::HostError startResult;
    uint32_t starts = 0, managerOpens = 0;
    // The recording server runs inside the test process, so by default the account reported for
    // the service is the one that really owns the pipe. A test changes this value to make the two
    // differ.
    uid_t serverAccount = ::geteuid();

    platform::HostError openManager(bool all) override {
        // Counted before the reachability check, so refused opens are included in managerOpens.
        ++managerOpens;
        if (!managerReachable) return platform::kErrorAccessDenied;
        // Only a request for full access is refused to a user who is not an administrator; a
        // second open with all set to false succeeds.
        return all && !allAccess ? platform::kErrorAccessDenied : platform::kErrorSuccess;
    }
    platform::HostError openService(std::string_view name, bool) override {
        open_ = std::string(name);
        // serviceExists concerns the control service alone. A service of any other name can still
        // be opened when it is false.
        return serviceExists || name != ctl::kServiceName ? platform::kErrorSuccess
                                                          : platform::kErrorServiceDoesNotExist;
    }
    platform::HostError queryState(uint32_t& state) override {
        // Other services report 4, running, without touching the script, so queries about them
        // cannot use up the states meant for the control service.
        if (open_ != ctl::kServiceName) {
            state = 4;
            return platform::kErrorSuccess;
        }
        state = states.empty() ? 4 : states.front();
        // The last state is kept, so the script never runs dry. With {2, 2, 2, 4} the first three
        // queries answer 2 and all later ones 4; with {2} the service stays pending until start()
        // replaces the script.
        if (states.size() > 1) states.pop_front();
        return platform::kErrorSuccess;
    }
    platform::HostError start() override {
        ++starts;
        // A successful start makes the following queries report running. Any error, "already
        // running" included, leaves the script as it was.
        if (!startResult) states = {4};
        return startResult;
    }
    void close() override { open_.clear(); }
    platform::HostError account(std::string_view, uid_t& uid) override {
        uid = serverAccount;
        return platform::kErrorSuccess;
    }

private:
    std::string open_;
};

// Stands in for what the back-end does outside the pipe. The agent, lock and conversion calls
// write to the journal shared with the server, which lets a test compare their order with that of
// the requests; the results come from the public fields.
class FakeEnvironment final : public vdchip00::Environment {
public:
    explicit FakeEnvironment(Journal& journal) : journal_(journal) {}
    ScriptedServices scm;
    uint32_t administrator = 1;
    uint32_t convertResult = 0;
    platform::HostError startResult;

    vdchip00::ServiceManager& services() override { return scm; }
    uint32_t isAdministrator() override { return administrator; }
    void closeAgent() override { journal_.add("close agent"); }
    void withProfileLock(const std::function<void()>& body) override {
        journal_.add("lock");
        // The body runs between the two events, so whatever it journals appears between "lock" and
        // "unlock" and is shown to have happened under the lock.
        body();
        journal_.add("unlock");
    }
    uint32_t convertUserProfiles(uint32_t mode, uint32_t vendor) override {
        // Mode comes first, then vendor: a control mode change with value1 0 and value2 2 appears
        // as "convert 0 2".
        journal_.add("convert " + std::to_string(mode) + " " + std::to_string(vendor));
        return convertResult;
    }
    platform::HostError startAgent() override {
        journal_.add("start agent");
        return startResult;
    }

private:
    Journal& journal_;
};

struct Recorded {
    ctl::CTLPIPE_REQUEST header{};
    std::vector<uint8_t> body;
    bool extraBytes = false;  // anything after the announced body
};

// Answers every request on the control pipe, recording what arrived.
class RecordingServer {
public:
    // The pipe is created before the thread starts, so a client may connect as soon as the
    // constructor returns. The thread is started in the body rather than in the initialiser list
    // because serve() uses members declared after thread_, which must exist by then.
    explicit RecordingServer(Journal& journal) : journal_(journal) {
        EXPECT_EQ(platform::ipc::PipeServer::create(ctl::kControlPipe, server_), platform::kErrorSuccess);
        thread_ = std::thread([this] { serve(); });
    }
    ~RecordingServer() {
        // A failing accept is the one way out of serve(), so the pipe has to be closed before the
        // join, which would otherwise wait forever.
        server_.close();
        thread_.join();
    }
    // The answer to the next requests of a command (result, value); later ones answer 0.
    void answer(uint32_t command, uint32_t result, uint32_t value = 0) {
        std::lock_guard g(lock_);
        answers_[command].push_back({result, value});
    }
    // What arrived so far; a request that was answered is recorded once its client has gone.
    std::vector<Recorded> take() {
        std::unique_lock g(lock_);
        // The reply leaves before the request is recorded, so a client can be back in the test
        // while its record is still missing. Waiting until both counts agree closes that gap.
        // There is no time limit: a client that keeps its connection open after the reply holds
        // this call up.
        done_.wait(g, [&] { return recorded_.size() == answered_; });
        // Reset together with recorded_ under the same lock, since the wait compares the two.
        answered_ = 0;
        return std::exchange(recorded_, {});
    }
    // The next request of a command is read but never answered: the server hangs up.
    void hangUp(uint32_t command) {
        std::lock_guard g(lock_);
        ++hangUps_[command];
    }
    // Not zero, so that a request carrying this session can be told from one sent with session 0.
    static constexpr uint32_t kSession = 0x5E55;

private:
    // Handles one connection at a time and one request per connection: header, body, scripted
    // reply, then a wait for the client to leave before the request is recorded.
    void serve() {
        for (;;) {
            platform::ipc::Pipe pipe;
            if (server_.accept(pipe)) return;
            Recorded r;
            // A client that connects but sends no complete header is dropped without being counted
            // or recorded. For such a client take() returns an empty list instead of waiting.
            if (pipe.read(std::span(reinterpret_cast<uint8_t*>(&r.header), sizeof r.header))) continue;
            // The announced length decides how much is read as body; whatever the client sends
            // beyond it is found by the extra read after the reply.
            r.body.resize(r.header.bodyLength);
            if (pipe.read(r.body)) continue;
            ctl::CTLPIPE_REPLY reply{};
            {
                std::lock_guard g(lock_);
                // Hanging up comes before the scripted answers and leaves their queue untouched.
                // The request is neither counted in answered_ nor recorded, so it shows only in
                // the journal.
                if (hangUps_[r.header.command] > 0) {
                    --hangUps_[r.header.command];
                    journal_.add("hang up " + std::to_string(r.header.command));
                    continue;
                }
                // Each scripted answer serves one request. Once the queue is empty the reply is
                // result 0 and value 0, except that a session request gets kSession. A scripted
                // session answer without a value therefore hands out session 0.
                auto& queue = answers_[r.header.command];
                if (!queue.empty()) {
                    reply.result = queue.front().first;
                    reply.value = queue.front().second;
                    queue.pop_front();
                } else if (r.header.command == ctl::kSession) {
                    reply.value = kSession;
                }
            }
            // Journalled before the reply is written, so the event comes ahead of anything the
            // client does after receiving its answer, such as starting the agent.
            journal_.add("request " + std::to_string(r.header.command));
            {
                std::lock_guard g(lock_);
                // Must be raised before the reply is written. Were it raised afterwards, a test
                // could get its answer and call take() while both counts still agreed, and miss
                // the request.
                ++answered_;
            }
            // A client that left takes no answer: what the test checks is the client's side.
            static_cast<void>(pipe.write(std::span(reinterpret_cast<const uint8_t*>(&reply), sizeof reply)));
            uint8_t more = 0;
            // Succeeds only if the client sent more than it announced. Otherwise it blocks until
            // the client closes its end and then fails, which is why a record appears only once
            // the client has gone.
            r.extraBytes = pipe.read(std::span(&more, 1)) == platform::kErrorSuccess;
            std::lock_guard g(lock_);
            recorded_.push_back(std::move(r));
            done_.notify_all();
        }
    }
    Journal& journal_;
    platform::ipc::PipeServer server_;
    std::thread thread_;
    std::mutex lock_;
    // By command, the waiting replies as pairs of result and value, used from the front.
    std::map<uint32_t, std::deque<std::pair<uint32_t, uint32_t>>> answers_;
    std::map<uint32_t, int> hangUps_;
    std::vector<Recorded> recorded_;
    // Requests counted as answered since the last take(); it runs ahead of recorded_ while a
    // client is still connected.
    size_t answered_ = 0;
    std::condition_variable done_;
};

class ServiceBackendTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Made after the base fixture's SetUp and destroyed before its TearDown, so the server's
        // thread lives only while the test machine exists.
        server_ = std::make_unique<RecordingServer>(journal_);
    }
    void TearDown() override {
        server_.reset();
        MachineTest::TearDown();
    }
    // A back-end with a session.
    void initialize() {
        ASSERT_EQ(backend_.Initialize(kAdapter, 3, 0), 0u);
        ASSERT_TRUE(backend_.initialized());
        // The session request of the setup is dropped from both the server and the journal, so a
        // test that calls this sees just its own requests and events.
        server_->take();
        journal_.take();
    }
    void setWzcFlags(uint32_t flags, uint32_t layout = 0) {
        platform::registry::Key key;
        ASSERT_EQ(platform::registry::Key::create(platform::registry::Hive::LocalMachine,
                                                  std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") +
                                                      kAdapter,
                                                  key),
                  platform::kErrorSuccess);
        ASSERT_EQ(key.setDword("ControlFlags", flags), platform::kErrorSuccess);
        // A layout of 0 writes nothing, so a LayoutVersion set by an earlier call stays in the
        // key.
        if (layout) {
            ASSERT_EQ(key.setDword("LayoutVersion", layout), platform::kErrorSuccess);
        }
    }
    // Reduces the records to their command numbers, so that one comparison checks how many
    // requests came, which ones and in what order.
    static std::vector<uint32_t> commands(const std::vector<Recorded>& recorded) {
        std::vector<uint32_t> out;
        for (const auto& r : recorded) out.push_back(r.header.command);
        return out;
    }

    Journal journal_;
    // The order of these members matters: env_ keeps a reference to journal_ and backend_ is built
    // on env_. server_ comes last and is thus destroyed before the journal its thread writes to.
    FakeEnvironment env_{journal_};
    Backend backend_{env_};
    std::unique_ptr<RecordingServer> server_;
};

// Two distinct profiles, every byte set, so that a cut or a shift shows.
struct Profiles {
    BASICPROFILE_INFO basics[2];
    EAP_INFO exts[2];
    Profiles() {
        for (int i = 0; i < 2; ++i) {
            // The basic records are filled with 0x10 and 0x11 and the security records with 0x20
            // and 0x21, so swapped records differ as well as shifted ones.
            std::memset(&basics[i], 0x10 + i, sizeof basics[i]);
            std::memset(&exts[i], 0x20 + i, sizeof exts[i]);
        }
    }
};

TEST_F(ServiceBackendTest, SessionBodyCarriesAdministratorFlagAndWideAdapter) {
    env_.administrator = 1;
    ASSERT_EQ(backend_.Initialize(kAdapter, 3, 0), 0u);
    const auto recorded = server_->take();
    ASSERT_EQ(recorded.size(), 1u);
    const auto& r = recorded[0];
    EXPECT_EQ(r.header.version, 1u);
    EXPECT_EQ(r.header.command, uint32_t(ctl::kSession));
    EXPECT_EQ(r.header.session, 0u);
    // 91 bytes are 8 for the two leading numbers, 80 for the adapter's 40 wide units and 3
    // trailing bytes.
    ASSERT_EQ(r.header.bodyLength, 91u);
    ctl::SESSION_BODY body;
    std::memcpy(&body, r.body.data(), sizeof body);
    EXPECT_EQ(body.one, 1u);
    EXPECT_EQ(body.administrator, 1u);
    char16_t adapter[40];
    std::memcpy(adapter, body.adapter, sizeof adapter);
    EXPECT_EQ(platform::toUtf8(platform::fieldText(adapter)), kAdapter);
    // Every unit after the 38 characters must be NUL, here 40 - 38 = 2, so no leftover memory
    // travels in the field.
    EXPECT_EQ(std::count(adapter + std::strlen(kAdapter), adapter + 40, u'\0'), 40 - long(std::strlen(kAdapter)));
    // The OR of the three bytes is 0 only when each of them is 0.
    EXPECT_EQ(body.trailing[0] | body.trailing[1] | body.trailing[2], 0);
    EXPECT_EQ(backend_.session(), RecordingServer::kSession);
}

TEST_F(ServiceBackendTest, ProfileBodiesAreCutByFourBytes) {
    initialize();
    Profiles p;
    // With a count of 0 the record pointers may be null, and the body is empty: not even the count
    // and value words are sent.
    ASSERT_EQ(backend_.ProfileRequest(ctl::kWriteProfiles, 0, 0, nullptr, nullptr), 0u);
    ASSERT_EQ(backend_.ProfileRequest(ctl::kWriteProfiles, 2, 0, p.basics, p.exts), 0u);
    ASSERT_EQ(backend_.ProfileRequest(ctl::kAddProfile, 1, 7, p.basics, p.exts), 0u);
    const auto recorded = server_->take();
    ASSERT_EQ(recorded.size(), 3u);

    EXPECT_EQ(recorded[0].header.command, uint32_t(ctl::kWriteProfiles));
    EXPECT_EQ(recorded[0].header.bodyLength, 0u);
    EXPECT_TRUE(recorded[0].body.empty());

    const auto& two = recorded[1];
    EXPECT_EQ(two.header.session, RecordingServer::kSession);
    // Two words of 4 bytes, two basic records of 120 and two security records of 960 make 2168;
    // less the final 4 that is 2164, or 2 * 1080 + 4.
    ASSERT_EQ(two.header.bodyLength, 2 * 1080u + 4);
    // The missing last word is not sent after the announced body either.
    EXPECT_FALSE(two.extraBytes);
    // value starts at 1 so that the 0 expected below must have come from the body.
    uint32_t count = 0, value = 1;
    std::memcpy(&count, two.body.data(), 4);
    std::memcpy(&value, two.body.data() + 4, 4);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(value, 0u);
    // All basic records first, then the security records, the last one short of its final word.
    EXPECT_EQ(std::memcmp(two.body.data() + 8, p.basics, 240), 0);
    EXPECT_EQ(std::memcmp(two.body.data() + 248, p.exts, 960 + 956), 0);

    const auto& add = recorded[2];
    EXPECT_EQ(add.header.command, uint32_t(ctl::kAddProfile));
    // The same sum for one profile: 8 + 1080 - 4 = 1084. The third argument, 7, arrives in the
    // second word.
    ASSERT_EQ(add.header.bodyLength, 1084u);
    EXPECT_FALSE(add.extraBytes);
    std::memcpy(&value, add.body.data() + 4, 4);
    EXPECT_EQ(value, 7u);
}

TEST_F(ServiceBackendTest, DataBodiesAreFramedWithEightAndThreeBytes) {
    initialize();
    VEN_ADAPTER_CONFIG config{};
    // A filler other than zero keeps the payload distinct from the zero bytes that frame it.
    std::memset(&config, 0x5A, sizeof config);
    ASSERT_EQ(backend_.ChangeConfig(3, sizeof config, &config), 0u);
    ASSERT_EQ(backend_.ChangeConfig(4, sizeof config, &config), 0u);
    SVC_ADAPTER_ENABLE enable{};
    enable.on = 1;
    ASSERT_EQ(backend_.EnableAdapter(&enable), 0u);
    // The buffer is 8 bytes longer than the record, so a value of 5 bytes that runs past the
    // record's end still lies in filled memory.
    std::vector<uint8_t> param(sizeof(SVC_ADAPTER_PARAM) + 8, 0x33);
    auto* record = reinterpret_cast<SVC_ADAPTER_PARAM*>(param.data());
    record->valueLength = 5;
    ASSERT_EQ(backend_.ParamAdapter(record), 0u);

    const auto recorded = server_->take();
    // Types 3 and 4 of ChangeConfig travel as commands 10 and 14, EnableAdapter as 18 and
    // ParamAdapter as 17.
    ASSERT_EQ(commands(recorded), (std::vector<uint32_t>{10, 14, 18, 17}));
    const std::vector<size_t> lengths{88, 88, 84, 364};
    for (size_t i = 0; i < recorded.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& body = recorded[i].body;
        // 11 is the 8 bytes in front plus the 3 behind: an 88-byte configuration gives a body of
        // 99.
        ASSERT_EQ(body.size(), lengths[i] + 11);
        EXPECT_EQ(std::count(body.begin(), body.begin() + 8, 0), 8);
        EXPECT_EQ(std::count(body.end() - 3, body.end(), 0), 3);
        EXPECT_FALSE(recorded[i].extraBytes);
    }
    EXPECT_EQ(std::memcmp(recorded[0].body.data() + 8, &config, 88), 0);
    EXPECT_EQ(std::memcmp(recorded[3].body.data() + 8, param.data(), 364), 0);
}

TEST_F(ServiceBackendTest, ResultsAreRewrittenAsTheContractSays) {
    initialize();
    Profiles p;
    struct Case {
        uint32_t command;
        uint32_t expected;
    };
    // An invalid-parameter answer, 87, reaches the caller unchanged for kWriteProfiles but becomes
    // kErrBackEndStale for the other four commands.
    for (const Case c : {Case{ctl::kWriteProfiles, 87}, Case{ctl::kAddProfile, kErrBackEndStale},
                         Case{ctl::kRemoveProfile, kErrBackEndStale}, Case{ctl::kActivate, kErrBackEndStale},
                         Case{ctl::kReactivate, kErrBackEndStale}}) {
        SCOPED_TRACE(c.command);
        server_->answer(c.command, platform::kErrorInvalidParameter.code());
        EXPECT_EQ(backend_.ProfileRequest(c.command, 1, 0, p.basics, p.exts), c.expected);
        // The counterpart: kErrWzcQuery comes back as it is for all five commands, so the
        // rewriting does not extend to it.
        server_->answer(c.command, kErrWzcQuery);
        EXPECT_EQ(backend_.ProfileRequest(c.command, 1, 0, p.basics, p.exts), kErrWzcQuery);
    }

    STATUS_RECORD status{};
    status.securityState = 77;
    // GetStatus turns this error into success but leaves the record alone: the 9 in the reply is
    // ignored and the 77 set beforehand survives.
    server_->answer(ctl::kStatus, kErrNoAdapter, 9);
    EXPECT_EQ(backend_.GetStatus(&status), 0u);
    EXPECT_EQ(status.securityState, 77u);
    // With result 0 the reply's value is stored as the security state.
    server_->answer(ctl::kStatus, 0, kSecurityEncrypted);
    EXPECT_EQ(backend_.GetStatus(&status), 0u);
    EXPECT_EQ(status.securityState, uint32_t(kSecurityEncrypted));
}

TEST_F(ServiceBackendTest, SessionRefusedByWzcStateIsForcedByTheNextProfileOperation) {
    server_->answer(ctl::kSession, kErrWzcNotControlling);
    // This refusal is reported as success although no session exists, so a caller has to ask
    // initialized() to learn the difference.
    EXPECT_EQ(backend_.Initialize(kAdapter, 3, 0), 0u);
    EXPECT_FALSE(backend_.initialized());
    Profiles p;
    EXPECT_EQ(backend_.ProfileRequest(ctl::kActivate, 1, 0, p.basics, p.exts), 0u);
    EXPECT_TRUE(backend_.initialized());
    const auto recorded = server_->take();
    // The scripted refusal was used up by Initialize, so the second session request gets kSession,
    // and the activation that follows carries it.
    ASSERT_EQ(commands(recorded), (std::vector<uint32_t>{1, 1, 7}));
    EXPECT_EQ(recorded[2].header.session, RecordingServer::kSession);
}

TEST_F(ServiceBackendTest, ForcedSessionFailureCountsAsInitialisedWithSessionZero) {
    server_->answer(ctl::kSession, platform::kErrorAccessDenied.code());
    EXPECT_EQ(backend_.Initialize(kAdapter, 3, 0), vdlan::hostStatus(platform::kErrorAccessDenied));
    EXPECT_FALSE(backend_.initialized());  // without force any other failure is returned as it is
    // Queued again because the first refusal was used up by Initialize.
    server_->answer(ctl::kSession, platform::kErrorAccessDenied.code());
    STATUS_RECORD status{};
    // The forced session's error is returned and the status request itself is not sent: the single
    // 13 in the list below belongs to the next call.
    EXPECT_EQ(backend_.GetStatus(&status), vdlan::hostStatus(platform::kErrorAccessDenied));
    EXPECT_TRUE(backend_.initialized());
    EXPECT_EQ(backend_.GetStatus(&status), 0u);
    const auto recorded = server_->take();
    ASSERT_EQ(commands(recorded), (std::vector<uint32_t>{1, 1, 13}));
    EXPECT_EQ(recorded[2].header.session, 0u);
}

TEST_F(ServiceBackendTest, ForcedSessionWithoutAPipeStaysUninitialised) {
    server_.reset();
    STATUS_RECORD status{};
    // Unlike a refusal by the server, a pipe that cannot be opened does not count as initialised,
    // so each later request tries for a session again.
    EXPECT_EQ(backend_.GetStatus(&status), vdlan::hostStatus(platform::kErrorFileNotFound));
    EXPECT_FALSE(backend_.initialized());
    Profiles p;
    EXPECT_EQ(backend_.ProfileRequest(ctl::kActivate, 1, 0, p.basics, p.exts),
              vdlan::hostStatus(platform::kErrorFileNotFound));
    EXPECT_FALSE(backend_.initialized());

    // The service is back: the next request forces a session and carries it.
    server_ = std::make_unique<RecordingServer>(journal_);
    EXPECT_EQ(backend_.GetStatus(&status), 0u);
    EXPECT_TRUE(backend_.initialized());
    const auto recorded = server_->take();
    ASSERT_EQ(commands(recorded), (std::vector<uint32_t>{1, 13}));
    EXPECT_EQ(recorded[1].header.session, RecordingServer::kSession);
}

TEST_F(ServiceBackendTest, UnreadReplyAnswersThree) {
    initialize();
    server_->hangUp(ctl::kStatus);
    STATUS_RECORD status{};
    status.securityState = 77;
    // One hang-up covers one request, and a second try would have been answered with 0. The 3
    // therefore also shows that the request is not repeated.
    EXPECT_EQ(backend_.GetStatus(&status), 3u);
    EXPECT_EQ(status.securityState, 77u);
    Profiles p;
    server_->hangUp(ctl::kActivate);
    EXPECT_EQ(backend_.ProfileRequest(ctl::kActivate, 1, 0, p.basics, p.exts), 3u);
    server_->hangUp(ctl::kSession);
    // A fresh back-end is used because backend_ already has its session.
    EXPECT_EQ(Backend(env_).Initialize(kAdapter, 3, 0), 3u);
}

TEST_F(ServiceBackendTest, RequestsThatNeedNoSession) {
    SVC_ADAPTER_ENABLE enable{};
    EXPECT_EQ(backend_.EnableAdapter(&enable), 0u);
    EXPECT_EQ(backend_.Release(), 0u);  // not initialised: nothing sent
    // These types answer 0 without sending anything, as the recorded commands show: 18, from
    // EnableAdapter, is the only one.
    for (uint32_t type : {0u, 1u, 2u, 6u}) EXPECT_EQ(backend_.ChangeConfig(type, 4, &enable), 0u);
    PAC_ENTRY pac;
    std::memset(&pac, 0x77, sizeof pac);
    const auto recorded = server_->take();
    ASSERT_EQ(commands(recorded), (std::vector<uint32_t>{18}));
    // EnableAdapter goes out with session 0 and does not force a session first.
    EXPECT_EQ(recorded[0].header.session, 0u);
    EXPECT_FALSE(backend_.initialized());

    initialize();
    EXPECT_EQ(backend_.Release(), 0u);
    EXPECT_TRUE(backend_.initialized());  // told once, still initialised
    EXPECT_EQ(commands(server_->take()), (std::vector<uint32_t>{2}));
}

TEST_F(ServiceBackendTest, ReadinessNeedsWzcToControlTheAdapter) {
    initialize();
    Profiles p;
    setWzcFlags(0);
    EXPECT_EQ(backend_.ProfileRequest(ctl::kActivate, 1, 0, p.basics, p.exts), kErrWzcNotControlling);
    // The flag alone is not enough: with layout 8 the adapter still counts as not controlled,
    // while the same flag with layout 7 is accepted.
    setWzcFlags(0x8000, 8);
    EXPECT_EQ(backend_.ProfileRequest(ctl::kActivate, 1, 0, p.basics, p.exts), kErrWzcNotControlling);
    setWzcFlags(0x8000, 7);
    EXPECT_EQ(backend_.ProfileRequest(ctl::kActivate, 1, 0, p.basics, p.exts), 0u);
    // Of the three activations only the last reached the server; the refused ones were stopped
    // before anything was sent.
    EXPECT_EQ(commands(server_->take()), (std::vector<uint32_t>{7}));
    env_.scm.managerReachable = false;
    // Even a write without profiles passes the readiness check first. An unreachable manager shows
    // here as kErrWzcNotRunning, whereas EnsureService called directly answers kErrServiceManager.
    EXPECT_EQ(backend_.ProfileRequest(ctl::kWriteProfiles, 0, 0, nullptr, nullptr), kErrWzcNotRunning);
    EXPECT_TRUE(server_->take().empty());
}

TEST_F(ServiceBackendTest, ControlModeChangeClosesConvertsTellsAndRestarts) {
    initialize();
    VEN_ADAPTER_CONFIG config{};
    config.value1 = 0;
    config.value2 = 2;
    env_.convertResult = kErrRegWrite;  // logged, the change goes on
    EXPECT_EQ(backend_.ChangeConfig(5, sizeof config, &config), 0u);
    // The agent is closed before the profiles are converted under the lock, the service is told
    // after the lock is released, and the agent starts last.
    EXPECT_EQ(journal_.take(),
              (std::vector<std::string>{"close agent", "lock", "convert 0 2", "unlock", "request 16", "start agent"}));

    // The agent comes back also when the service cannot be told.
    server_->answer(ctl::kConfigControlMode, kErrWzcQuery);
    EXPECT_EQ(backend_.ChangeConfig(5, sizeof config, &config), kErrWzcQuery);
    // Taking the journal here also clears it, so the comparison below covers only the change made
    // without a server.
    EXPECT_EQ(journal_.take().back(), "start agent");
    server_.reset();
    env_.startResult = platform::kErrorFileNotFound;
    EXPECT_EQ(backend_.ChangeConfig(5, sizeof config, &config), vdlan::hostStatus(platform::kErrorFileNotFound));
    EXPECT_EQ(journal_.take(),
              (std::vector<std::string>{"close agent", "lock", "convert 0 2", "unlock", "start agent"}));
}

TEST_F(ServiceBackendTest, NothingGoesToAServerOfAnotherAccount) {
    // Any account other than the one running this process makes the owner of the pipe differ from
    // the expected service account.
    env_.scm.serverAccount = ::geteuid() + 1;
    Profiles p;
    EXPECT_EQ(backend_.Initialize(kAdapter, 3, 0), vdlan::hostStatus(platform::kErrorAccessDenied));
    // The back-end checks the account before it writes: a complete request would have been
    // recorded even if its client had left without reading the reply.
    EXPECT_TRUE(server_->take().empty());
    EXPECT_GE(env_.scm.managerOpens, 5u);  // ensured again after each of the four attempts
}

TEST_F(ServiceBackendTest, NoPipeGivesTheOpenError) {
    server_.reset();
    EXPECT_EQ(backend_.Initialize(kAdapter, 3, 0), vdlan::hostStatus(platform::kErrorFileNotFound));
    EXPECT_FALSE(backend_.initialized());
}

// Ensuring the service, over the scripted manager; the waits show on the manual clock.
class EnsureServiceTest : public vdtest::MachineTest {
protected:
    Journal journal_;
    FakeEnvironment env_{journal_};
    Backend backend_{env_};
    // The total since the clock began, so a test with several cases has to take the difference
    // around each call.
    uint64_t slept() const { return clock_.slept(); }
};

TEST_F(EnsureServiceTest, Paths) {
    struct Case {
        const char* name;
        std::deque<uint32_t> states;
        bool allAccess;
        platform::HostError startResult;
        uint32_t expected;
        uint32_t starts;
        uint64_t slept;
    };
    // Each wait for a new state takes 1000 and a further 2000 follows a pending or started
    // service. {2, 2, 2, 4} waits three times: 3000 + 2000 = 5000. {2} never changes, so after ten
    // waits a start is tried: 10000 + 2000 = 12000. "Already running" counts as started, any other
    // start error fails at once, and without full access no start is tried and the call gives up
    // after 9000.
    const Case cases[] = {
        {"running", {4}, true, platform::kErrorSuccess, 0, 0, 0},
        {"start pending then running", {2, 2, 2, 4}, true, platform::kErrorSuccess, 0, 0, 3 * 1000 + 2000},
        {"start pending for good, then started", {2}, true, platform::kErrorSuccess, 0, 1, 10 * 1000 + 2000},
        {"stopped and startable", {1}, true, platform::kErrorSuccess, 0, 1, 2000},
        {"stopped, started meanwhile", {1}, true, platform::kErrorServiceAlreadyRunning, 0, 1, 2000},
        {"stopped, start fails", {1}, true, platform::kErrorBadExeFormat, kErrServiceUnreachable, 1, 0},
        {"stopped, not an administrator", {1}, false, platform::kErrorSuccess, kErrServiceUnreachable, 0, 9 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case starts the counters at 0 and the script unused. The
        // clock is shared by all cases, hence the subtraction of before.
        Journal journal;
        FakeEnvironment env(journal);
        env.scm.states = c.states;
        env.scm.allAccess = c.allAccess;
        env.scm.startResult = c.startResult;
        Backend backend(env);
        const uint64_t before = slept();
        EXPECT_EQ(backend.EnsureService(), c.expected);
        EXPECT_EQ(env.scm.starts, c.starts);
        EXPECT_EQ(slept() - before, c.slept);
    }
}

TEST_F(EnsureServiceTest, UnreachableManagerOrService) {
    env_.scm.managerReachable = false;
    EXPECT_EQ(backend_.EnsureService(), kErrServiceManager);
    // The manager has to be reachable again, since its error would otherwise come before that of
    // the missing service.
    env_.scm.managerReachable = true;
    env_.scm.serviceExists = false;
    EXPECT_EQ(backend_.EnsureService(), kErrServiceUnreachable);
}

TEST_F(EnsureServiceTest, NonAdministratorFindsServiceStartedByOthers) {
    env_.scm.allAccess = false;
    env_.scm.states = {1, 1, 1, 4};  // someone else starts it while this user waits
    EXPECT_EQ(backend_.EnsureService(), 0u);
    // Three stopped answers cost 1000 each. The extra 2000 seen after a pending start is not added
    // here, since the service went from stopped straight to running.
    EXPECT_EQ(slept(), 3 * 1000u);
}

}  // namespace
