/*
 * Forwards the back-end's calls to a service over a pipe. A request opens its own pipe, starting
 * the service if the connection fails, then writes a header with an optional body and reads one
 * fixed-size reply. InitSession obtains the session number that later requests carry, and
 * initialized_ records that a session was set up or at least attempted with force. Profile
 * requests also check first that WZC controls the adapter. Initialize stores the adapter name that
 * the session and that check use, so it belongs before the other calls.
 */
#include "chips/service/backend.h"

#include <cstring>
#include <vector>

#include "common/secret_bytes.h"
#include "common/status_codes.h"
#include "platform/core/error.h"
#include "platform/ipc/pipe.h"
#include "platform/registry/registry.h"
#include "platform/service/service.h"
#include "platform/text/text.h"
#include "platform/time/clock.h"
#include "platform/wzc/wzcsapi.h"

namespace vdchip00 {

namespace {

using namespace vdlan;

constexpr uint32_t kStateStartPending = platform::service::SERVICE_START_PENDING;
constexpr uint32_t kStateRunning = platform::service::SERVICE_RUNNING;
constexpr uint32_t kPipeAttempts = 4;
// With the 1000 ms sleep before each poll, a pending start gets about ten seconds.
constexpr uint32_t kPendingPolls = 10;
constexpr uint32_t kUserRetries = 10;
constexpr uint32_t kWzcControls = wzc::kControlsAdapter;
constexpr uint32_t kReplyNotRead = 3;  // what a request answers when its reply cannot be read

// A view of the value's own memory, not a copy: the value must outlive the span, and its type must
// be plain data, since the raw bytes go to the pipe.
template <class T>
std::span<const uint8_t> bytesOf(const T& value) {
    return std::span(reinterpret_cast<const uint8_t*>(&value), sizeof value);
}

// A request body that wipes itself: profile bodies carry keys.
class Body {
public:
    // The bytes start as zero, so whatever a caller does not fill is sent as zero.
    explicit Body(size_t size) : bytes_(size) {}
    // Runs before the vector frees its memory and covers the whole buffer, including bytes that
    // were laid out but not sent.
    ~Body() { wipeMemory(bytes_.data(), bytes_.size()); }
    uint8_t* data() { return bytes_.data(); }
    // n must not exceed the size. The span points into this object, which must live until the
    // request is done.
    std::span<const uint8_t> first(size_t n) const { return std::span(bytes_).first(n); }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

ServiceManager::~ServiceManager() = default;
Environment::~Environment() = default;

Backend::Backend(Environment& environment) : env_(environment) { log_.Configure("vdchip00", nullptr); }

// Looks at the service with ordinary rights first and returns at once if it runs. Otherwise it
// waits out a pending start, then tries to start the service with full access. If that access is
// refused, it sleeps and looks again, in case the service comes up by other means. It can
// therefore block for many seconds.
uint32_t Backend::EnsureService() {
    ServiceManager& scm = env_.services();
    uint32_t result = kErrServiceUnreachable;
    // Every return inside or before the loop goes through here, so the manager is closed on each
    // way out.
    const auto done = [&](uint32_t r) {
        scm.close();
        return r;
    };
    if (const platform::HostError err = scm.openManager(false)) {
        log_.Error("failed to Open SCManager. [%d]", err.code());
        return done(kErrServiceManager);
    }
    // The loop has no condition of its own; it ends through the returns, with kUserRetries
    // limiting the rounds.
    for (uint32_t retry = 0;; ++retry) {
        if (const platform::HostError err = scm.openService(ctl::kServiceName, false)) {
            log_.Error("failed to Open MyService. [%d]", err.code());
            return done(kErrServiceUnreachable);
        }
        uint32_t state = 0;
        if (const platform::HostError err = scm.queryState(state)) {
            log_.Error("failed to Query Service Status. [%d]", err.code());
            return done(kErrServiceManager);
        }
        if (state == kStateRunning) return done(kSuccess);
        if (state == kStateStartPending) {
            log_.Error("My service is start pending.");
            for (uint32_t i = 0; i < kPendingPolls; ++i) {
                platform::clock().sleep(1000);
                if (const platform::HostError err = scm.queryState(state)) {
                    log_.Error("failed to Query Service Status. [%d]", err.code());
                    // Leaves only the polling; the attempt to start the service below still
                    // follows.
                    break;
                }
                if (state == kStateRunning) {
                    // The same two seconds are allowed after a start made below. A service found
                    // running on the first look is used without delay.
                    platform::clock().sleep(2000);
                    return done(kSuccess);
                }
            }
        } else {
            log_.Error("My service is NOT starting. [%d]", state);
        }
        // Not running by now: start it, which only an administrator's manager may.
        scm.close();
        // The ordinary manager was closed just before, because this opens the same object again
        // with more rights.
        if (scm.openManager(true) == platform::kErrorSuccess) {
            if (const platform::HostError err = scm.openService(ctl::kServiceName, true)) {
                log_.Error("failed to Open MyService with all access. [%d]", err.code());
                return done(result);
            }
            const platform::HostError err = scm.start();
            // Already running is success too: someone else may have started the service since the
            // state was read.
            if (err == platform::kErrorSuccess || err == platform::kErrorServiceAlreadyRunning) {
                platform::clock().sleep(2000);
                return done(kSuccess);
            }
            log_.Error("start my serive error. [%d]", err.code());
            return done(result);
        }
        log_.Error("failed to Open SCManager with all access. [%d]", platform::kErrorAccessDenied.code());
        // Retry counts from 0, so the tenth refusal (retry 9) gives up, after nine sleeps of one
        // second between the rounds.
        if (retry + 1 >= kUserRetries) return done(result);
        platform::clock().sleep(1000);
        log_.Warn("waiting for Service starting. retry=%d", retry);
        // The next round begins with openService, which needs an open manager with ordinary
        // rights.
        if (const platform::HostError err = scm.openManager(false)) {
            log_.Error("failed to Open SCManager. [%d]", err.code());
            return done(kErrServiceManager);
        }
    }
}

uint32_t Backend::OpenPipe(platform::ipc::Pipe& pipe) {
    platform::HostError openStatus = platform::kErrorFileNotFound;
    // Connecting comes first; EnsureService, which can sleep for seconds, runs only after an
    // attempt has failed.
    for (uint32_t attempt = 0; attempt < kPipeAttempts; ++attempt) {
        // Only the service's own account may receive what follows.
        uid_t account = 0;
        // Looked up anew for each attempt, and without it no connection is tried. The account goes
        // to connect as the one expected at the other end.
        openStatus = env_.services().account(ctl::kServiceName, account);
        if (openStatus == platform::kErrorSuccess)
            openStatus = platform::ipc::Pipe::connect(ctl::kControlPipe, 0, pipe, account);
        if (openStatus == platform::kErrorSuccess) break;
        // The next attempt (or the open's error) tells whether the service came up.
        static_cast<void>(EnsureService());
    }
    // Callers take a nonzero answer as failure; it is the last attempt's error in the form of a
    // status.
    return vdlan::hostStatus(openStatus);
}

uint32_t Backend::Exchange(platform::ipc::Pipe& pipe, uint32_t command, uint32_t session, std::span<const uint8_t> body,
                           ctl::CTLPIPE_REPLY& reply) {
    // The header announces the body's length, so it must go first and match the span that follows.
    const ctl::CTLPIPE_REQUEST header{ctl::kVersion, command, session, uint32_t(body.size())};
    if (pipe.write(bytesOf(header))) return kErrPipeWrite;
    // An empty body is not written at all; the header with length 0 is then the whole request.
    if (!body.empty() && pipe.write(body)) return kErrPipeWrite;
    // Cleared before the read, so a value left from an earlier exchange cannot pass for this
    // one's.
    reply = {};
    if (pipe.read(std::span(reinterpret_cast<uint8_t*>(&reply), sizeof reply))) return kReplyNotRead;
    // The service's own result, handed on as it is. Failures of the pipe itself have returned
    // above with codes of this side.
    return reply.result;
}

uint32_t Backend::Request(uint32_t command, uint32_t session, std::span<const uint8_t> body,
                          ctl::CTLPIPE_REPLY& reply) {
    // The pipe is local to one request, so it is the session number that links one request to the
    // next.
    platform::ipc::Pipe pipe;
    if (const uint32_t err = OpenPipe(pipe)) return err;
    return Exchange(pipe, command, session, body, reply);
}

// With force, the session counts as initialised once the pipe has opened, whatever the exchange
// answered, and that answer is returned. Without force only success counts.
uint32_t Backend::InitSession(bool force) {
    if (const uint32_t err = EnsureService()) return err;
    ctl::SESSION_BODY body{};
    body.one = 1;
    body.administrator = env_.isAdministrator();
    char16_t adapter[40] = {};
    platform::copyToField(adapter, platform::toUtf16(platform::fieldText(adapter_)));
    // The local field is zeroed first and copied whole, so the characters behind a short name are
    // sent as zeros.
    std::memcpy(body.adapter, adapter, sizeof adapter);
    // A pipe that never opened leaves the library as it was, so the next request tries again.
    platform::ipc::Pipe pipe;
    if (const uint32_t err = OpenPipe(pipe)) return err;
    ctl::CTLPIPE_REPLY reply{};
    const uint32_t result = Exchange(pipe, ctl::kSession, 0, bytesOf(body), reply);
    // Any other result leaves the earlier session number in place.
    if (result == kSuccess) session_ = reply.value;
    if (result == kSuccess || force) {
        initialized_ = 1;
        return result;
    }
    // Reached only without force. Initialize then reports success although initialized_ stays
    // unset, so the next call that needs a session runs InitSession(true) and gets the real
    // answer.
    if (result == kErrWzcNotRunning || result == kErrWzcNotControlling) return kSuccess;
    return result;
}

uint32_t Backend::CheckReady() {
    if (!initialized_)
        if (const uint32_t err = InitSession(true)) return err;
    ServiceManager& scm = env_.services();
    uint32_t state = 0;
    // The chain stops at the first step that fails; the close below runs in either case.
    const bool reachable = scm.openManager(false) == platform::kErrorSuccess &&
                           scm.openService("WZCSVC", false) == platform::kErrorSuccess &&
                           scm.queryState(state) == platform::kErrorSuccess;
    scm.close();
    if (!reachable) return kErrWzcNotRunning;

    // Also the value assumed when the registry cannot tell: the adapter counts as controlled
    // unless a stored flag says otherwise.
    uint32_t flags = kWzcControls;
    platform::registry::Key key;
    const std::string path = std::string(wzc::kInterfacesKey) + "\\" + std::string(platform::fieldText(adapter_));
    platform::HostError err = platform::registry::Key::open(platform::registry::Hive::LocalMachine, path,
                                                            platform::registry::Access::Read, key);
    // A key that cannot be opened is created. A new key has no ControlFlags, so the default above
    // applies.
    if (err) err = platform::registry::Key::create(platform::registry::Hive::LocalMachine, path, key);
    uint32_t layout = 0;
    // A layout above 7 settles the answer before the flags are read; 7 itself, or no such value,
    // goes on to them.
    if (!err && key.readDword("LayoutVersion", layout) == platform::kErrorSuccess && layout > 7)
        return kErrWzcNotControlling;
    if (err || key.readDword("ControlFlags", flags)) flags = kWzcControls;
    return (flags & kWzcControls) ? kSuccess : kErrWzcNotControlling;
}

uint32_t Backend::Initialize(const char* adapter, uint32_t vendor, uint32_t mode) {
    // Cleared as a whole, so a shorter name leaves no tail of an earlier one. A null adapter gives
    // an empty name.
    std::memset(adapter_, 0, sizeof adapter_);
    // Copies at most one byte less than the field, which keeps the terminator; a longer name is
    // cut.
    if (adapter) std::memcpy(adapter_, adapter, strnlen(adapter, sizeof adapter_ - 1));
    vendor_ = vendor;
    mode_ = mode;
    return InitSession(false);
}

uint32_t Backend::Release() {
    // Without a session there is nothing to release, and the service is not started just to be
    // told so.
    if (!initialized_) return kSuccess;
    ctl::CTLPIPE_REPLY reply{};
    return Request(ctl::kRelease, session_, {}, reply);
}

uint32_t Backend::GetStatus(STATUS_RECORD* status) {
    if (!initialized_)
        if (const uint32_t err = InitSession(true)) return err;
    ctl::CTLPIPE_REPLY reply{};
    const uint32_t result = Request(ctl::kStatus, session_, {}, reply);
    // The record is written only on success; a null pointer merely drops the state.
    if (result == kSuccess && status) status->securityState = reply.value;
    // No adapter is reported as success, but the caller's record keeps what it held before, so
    // callers should preset it.
    if (result == kErrNoAdapter) return kSuccess;
    return result;
}

uint32_t Backend::ProfileRequest(uint32_t command, uint32_t count, uint32_t value, const BASICPROFILE_INFO* basics,
                                 const EAP_INFO* exts) {
    if (const uint32_t err = CheckReady()) return err;
    // With a count of 0 both arrays may be null.
    if (count && (!basics || !exts)) return kErrBadArgument;
    const uint32_t length = ctl::profileBodyLength(count);
    uint32_t result = kSuccess;
    ctl::CTLPIPE_REPLY reply{};
    if (count == 0) {
        // No body is sent at all, so value does not reach the service in this case.
        result = Request(command, session_, {}, reply);
    } else {
        // The whole body is laid out; the header announces, and the pipe carries, four bytes less.
        const size_t full = ctl::kProfileBodyHead + size_t(count) * kRecordPairSize;
        Body body(full);
        // Layout: count at 0, value at 4, then all basic records from 8, then all ext records.
        // With count 2 the first ext record starts at 8 + 2 * sizeof(BASICPROFILE_INFO); the
        // records are not interleaved in pairs.
        std::memcpy(body.data(), &count, 4);
        std::memcpy(body.data() + 4, &value, 4);
        std::memcpy(body.data() + 8, basics, count * sizeof(BASICPROFILE_INFO));
        std::memcpy(body.data() + 8 + count * sizeof(BASICPROFILE_INFO), exts, count * sizeof(EAP_INFO));
        result = Request(command, session_, body.first(length), reply);
    }
    // Outside kWriteProfiles an invalid-parameter answer is turned into kErrBackEndStale; for
    // kWriteProfiles it reaches the caller unchanged.
    if (command != ctl::kWriteProfiles && result == hostStatus(platform::kErrorInvalidParameter))
        return kErrBackEndStale;
    return result;
}

uint32_t Backend::DataRequest(uint32_t command, const void* data, uint32_t length) {
    Body body(ctl::dataBodyLength(length));
    // The data goes behind the head, which stays zero from the Body's construction. With length 0
    // nothing is copied, so data may be null.
    if (length) std::memcpy(body.data() + ctl::kDataBodyHead, data, length);
    ctl::CTLPIPE_REPLY reply{};
    return Request(command, session_, body.first(ctl::dataBodyLength(length)), reply);
}

uint32_t Backend::ChangeConfig(uint32_t type, uint32_t size, const void* data) {
    uint32_t command = 0;
    switch (type) {
    case 3: command = ctl::kConfigWzcControl; break;
    case 4: command = ctl::kConfigType4; break;
    case 5: command = ctl::kConfigControlMode; break;
    // Other types succeed without contacting the service.
    default: return kSuccess;
    }
    if (size && !data) return kErrBadArgument;
    // Type 5 closes the agent and converts the user profiles before the service hears of the
    // change. The agent is started again at the end, whether or not the request succeeded.
    if (type == 5) {
        env_.closeAgent();
        VEN_ADAPTER_CONFIG config{};
        // A shorter input leaves the remaining fields 0, and a longer one is cut: 4 bytes fill
        // only the first four of config. The service still receives the data at its full size.
        std::memcpy(&config, data, std::min<size_t>(size, sizeof config));
        env_.withProfileLock([&] {
            log_.Debug("ConvertAllUserProfiles. [%d] [%d]", config.value1, config.value2);
            // A failed conversion is only logged; the request goes ahead.
            if (const uint32_t err = env_.convertUserProfiles(config.value1, config.value2))
                log_.Error("failed to ConvertAllUserProfiles. [0x%x]", err);
        });
    }
    // If no session can be set up, the request is skipped, but execution still reaches the agent's
    // restart below.
    uint32_t result = initialized_ ? kSuccess : InitSession(true);
    if (result == kSuccess) result = DataRequest(command, data, size);
    // A failed start is logged and does not change the result, which speaks for the request alone.
    if (type == 5)
        if (const platform::HostError err = env_.startAgent()) log_.Error("failed to start vdlanrun. [%d]", err.code());
    return result;
}

uint32_t Backend::EnableAdapter(const SVC_ADAPTER_ENABLE* record) {
    if (!record) return kErrBadArgument;
    // This record has a fixed size and is sent whole, unlike the one in ParamAdapter.
    return DataRequest(ctl::kAdapterEnable, record, sizeof *record);
}

uint32_t Backend::ParamAdapter(const SVC_ADAPTER_PARAM* record) {
    if (!record) return kErrBadArgument;
    if (!initialized_)
        if (const uint32_t err = InitSession(true)) return err;
    // The length is the fixed part plus the value: a valueLength of 6 sends kAdapterParamFixed + 6
    // bytes. The caller must supply that many readable bytes from the start of the record.
    return DataRequest(ctl::kAdapterParam, record, record->valueLength + vdlan::kAdapterParamFixed);
}

}  // namespace vdchip00
