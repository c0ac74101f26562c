/*
 * Answers requests on a control pipe and sends events on an agent pipe for the simulated machine.
 * One thread accepts control connections and hands those within the limits to detached threads,
 * which read one request, pass it to handle() and write one reply; a second thread gives a
 * connected agent one message from nextMessage(). Both paths meet under lock_: profileCommand()
 * saves a list and calls listChanged(), which leaves changedAdapter_ for nextMessage() to report.
 * Status and profile commands need an open session, while data commands name their adapter
 * themselves. stop() joins both accepting threads before it closes the remaining connections.
 */
#include "sim/service/control_service.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <random>
#include <utility>

#include "common/status_codes.h"
#include "netmgmt/ven_contract.h"
#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/device/guid.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"
#include "sim/service/preferred_store.h"

namespace xveradyn {

namespace ctl = vdlan::ctl;
using platform::registry::Hive;
using platform::registry::Key;

namespace {

constexpr uint32_t kMalformed = vdlan::kErrBadArgument;
constexpr uint32_t kDenied = platform::kErrorAccessDenied.code();
// Bounds how long the agent thread goes without looking at stopping_, the stored lists and the
// logon mark: the accept in serveAgent() and the wait in nextMessage() both use it.
constexpr uint32_t kPollMs = 500;

// A field filled to its last character has no terminator and is refused as a whole rather than
// used as it stands. The empty result then fails the GUID check in knownAdapter() or the name
// check in dataCommand().
std::string adapterText(std::span<const char16_t> field) {
    const auto text = platform::fieldText(field);
    if (text.size() == field.size()) return {};  // not NUL-terminated
    return platform::toUtf8(text);
}

// The adapter GUID of a request, when the machine has such a wireless adapter.
std::optional<std::string> knownAdapter(std::span<const char16_t> field) {
    const std::string guid = adapterText(field);
    if (!platform::isBracedGuid(guid)) return std::nullopt;
    sim::World world;
    if (sim::readWorld(world)) return std::nullopt;
    const sim::Adapter* a = world.hardware.adapter(guid);
    if (!a || !a->wireless) return std::nullopt;
    // The machine's own spelling goes back, not the client's, so that sessions, stamps_ and
    // controlModes_ use one key for an adapter.
    return a->guid;
}

// The SSID and the ad hoc mode identify a network; its name, kind and security settings do not
// count. Flags of 1 and 2 compare equal, as both are nonzero.
bool sameNetwork(const BASICPROFILE_INFO& a, const BASICPROFILE_INFO& b) {
    return platform::sameText(a.ssid, b.ssid) && (a.adhoc != 0) == (b.adhoc != 0);
}

// Compares whole records byte for byte, so kind, name and keys all count. Bytes that do not travel
// must be equal too, which is why profileCommand() clears eap.trailing first.
bool samePair(const PreferredList& a, size_t i, const PreferredList& b, size_t j) {
    return std::memcmp(&a.basics[i], &b.basics[j], sizeof(BASICPROFILE_INFO)) == 0 &&
           std::memcmp(&a.exts[i], &b.exts[j], sizeof(EAP_INFO)) == 0;
}

// The shared profiles of a list, which only administrators may change.
std::vector<size_t> sharedOf(const PreferredList& list) {
    // Holds positions in list order. profileCommand() pairs the k-th shared entry of the stored
    // list with the k-th of the new one: shared entries at 0 and 2 may move to 1 and 3 around
    // personal ones, but two different ones may not change places.
    std::vector<size_t> out;
    for (size_t i = 0; i < list.size(); ++i)
        if (list.basics[i].kind == vdlan::kKindShared) out.push_back(i);
    return out;
}

std::optional<uint8_t> hexDigit(char c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    return std::nullopt;
}

// A WEP key as typed: 10 or 26 hex digits, else the characters themselves.
sim::Bytes wepKeyBytes(std::string_view text) {
    sim::Bytes out;
    if (text.size() == 10 || text.size() == 26) {
        // Two digits make one byte: the text 0A1b2C3d4E gives the five bytes 0A 1B 2C 3D 4E.
        for (size_t i = 0; i + 1 < text.size(); i += 2) {
            const auto hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
            // One character that is no hex digit makes the whole text a plain key, so ten
            // characters then give ten bytes instead of five.
            if (!hi || !lo) return sim::Bytes(text.begin(), text.end());
            out.push_back(uint8_t(*hi << 4 | *lo));
        }
        return out;
    }
    return sim::Bytes(text.begin(), text.end());
}

std::string keyText(const KEY_SLOT& slot) {
    // The stated length may exceed the field, so it is capped at the field's size, and a NUL
    // before that ends the text earlier. A length of 5 over "abc" and a NUL gives three
    // characters.
    const size_t length = std::min<size_t>(slot.length, sizeof slot.key);
    return std::string(slot.key, strnlen(slot.key, length));
}

// The pointers lead into the EAP_INFO given to credentialsOf() and are good only as long as it is.
// A null method means an EAP type not handled there; a null password means the method presents
// none.
struct Credentials {
    const char* method;
    const char* user;
    const char* password;
};

Credentials credentialsOf(const EAP_INFO& ext) {
    const auto& d = ext.eap.typeData;
    // eapType tells which member of typeData is filled, so the user name must be read through the
    // matching one. Three PEAP types share one method name and differ in where their credentials
    // lie.
    switch (ext.eap.eapType) {
    case vdlan::kEapTls: return {"tls", d.tls.userName, nullptr};
    case vdlan::kEapPeapMschapv2: return {"peap", d.peapMschapv2.userName, d.peapMschapv2.password};
    case vdlan::kEapPeapTls: return {"peap", d.peapTls.userName, nullptr};
    case vdlan::kEapTtls: return {"ttls", d.ttls.userName, d.ttls.password};
    case vdlan::kEapLeap: return {"leap", d.leap.userName, d.leap.password};
    case vdlan::kEapFast: return {"fast", d.fast.userName, d.fast.password};
    case vdlan::kEapPeapGtc: return {"peap", d.peapGtc.userName, d.peapGtc.password};
    case vdlan::kEapSim: return {"sim", d.sim.userName, nullptr};
    default: return {nullptr, nullptr, nullptr};
    }
}

// What the adapter presents when WZC applies this profile. The automatic modes take what
// the network of that name announces.
sim::Applied appliedOf(const sim::World& world, const BASICPROFILE_INFO& basic, const EAP_INFO& ext) {
    const std::string ssid(platform::fieldText(basic.ssid));
    const sim::Network* network = nullptr;
    // The mode must match as well as the name. The loop goes on after a match, so the last of
    // several such networks decides.
    for (const auto& n : world.hardware.networks)
        if (n.ssid == ssid && n.adhoc == (basic.adhoc != 0)) network = &n;
    sim::Applied a;
    a.infrastructure = basic.adhoc ? 0 : 1;
    // An automatic mode takes WPA only when the matching network announces it. With no match, or a
    // network of another kind, it becomes WPA2.
    switch (basic.authentication) {
    case vdlan::kAuthWpaAuto:
        a.auth = network && network->auth == sim::Auth::Wpa ? sim::AuthMode::Wpa : sim::AuthMode::Wpa2;
        break;
    case vdlan::kAuthWpaPskAuto:
        a.auth = network && network->auth == sim::Auth::WpaPsk ? sim::AuthMode::WpaPsk : sim::AuthMode::Wpa2Psk;
        break;
    // Values up to 7 convert to the AuthMode of the same number; larger ones that no case took
    // become Open.
    default: a.auth = basic.authentication <= 7 ? sim::AuthMode(basic.authentication) : sim::AuthMode::Open;
    }
    switch (basic.encryption) {
    case vdlan::kEncWep:
    case vdlan::kEncCkip: a.encryption = sim::Encryption::Wep; break;
    case vdlan::kEncTkip: a.encryption = sim::Encryption::Tkip; break;
    case vdlan::kEncAes: a.encryption = sim::Encryption::Aes; break;
    case vdlan::kEncTkipAesAuto:
        a.encryption = network && network->cipher == sim::Cipher::Tkip ? sim::Encryption::Tkip : sim::Encryption::Aes;
        break;
    default: a.encryption = sim::Encryption::Disabled;
    }
    // The mode worked out above, not the profile's own value, decides which secrets are kept. A
    // pre-shared key mode takes key slot 0 and leaves the WEP slots alone, even when the
    // encryption is WEP.
    const bool psk = a.auth == sim::AuthMode::WpaPsk || a.auth == sim::AuthMode::Wpa2Psk ||
                     a.auth == sim::AuthMode::WpaNone;
    if (psk) {
        // The SSID is needed besides the text because WPA derives the key of a passphrase from
        // both. When no key results, pmk stays unset and the profile is still applied.
        if (const auto key = sim::pskOf(keyText(ext.keys[0]), ssid)) a.pmk = sim::digestOf(*key);
    } else if (a.encryption == sim::Encryption::Wep) {
        for (size_t i = 0; i < 4; ++i)
            if (ext.keys[i].length) a.wepKeys[i] = sim::digestOf(wepKeyBytes(keyText(ext.keys[i])));
        // Keeps the index within the four slots: a defaultKey of 5 gives 1.
        a.wepTransmit = ext.defaultKey & 3;
    }
    // WPA and WPA2 without a pre-shared key use 802.1X whatever the profile's flag says; the flag
    // adds it to the other modes.
    const bool eap = ext.eap.ieee8021x || a.auth == sim::AuthMode::Wpa || a.auth == sim::AuthMode::Wpa2;
    if (eap) {
        const Credentials c = credentialsOf(ext);
        // An EAP type that credentialsOf() does not handle leaves eapMethod empty, and
        // securityStateOf() then goes by the encryption alone.
        if (c.method) {
            a.eapMethod = c.method;
            a.eapIdentity = std::string(c.user, strnlen(c.user, 64));
            if (c.password) a.eapPassword = sim::digestOf(std::string_view(c.password, strnlen(c.password, 64)));
        }
    }
    return a;
}

std::string hiveOwnerFile() { return (platform::machineFolder() / "registry" / "HKLM.db").string(); }

}  // namespace

bool isAdministrator(uid_t uid) {
    if (uid == 0) return true;
    struct stat st {};
    // Besides root, the uid must own the machine hive and its owner's write bit must be set. When
    // the file cannot be looked up, only root passes.
    return ::stat(hiveOwnerFile().c_str(), &st) == 0 && st.st_uid == uid && (st.st_mode & S_IWUSR);
}

uint32_t securityStateOf(std::string_view guid) {
    sim::World world;
    if (sim::readWorld(world)) return vdlan::kSecurityUnknown;
    const sim::Adapter* adapter = world.hardware.adapter(guid);
    if (!adapter) return vdlan::kSecurityUnknown;
    const sim::Link link = sim::linkOf(world, *adapter);
    if (!link.connected()) return vdlan::kSecurityNone;
    // as_const picks the overload that returns a pointer; the one for a mutable state, used in
    // profileCommand(), returns a reference.
    const sim::Applied& applied = std::as_const(world.state).adapter(guid)->applied;
    // EAP is tested before the encryption, so a link set up with it counts as authenticated even
    // when encryption is disabled.
    if (!applied.eapMethod.empty()) return vdlan::kSecurityAuthenticated;
    return applied.encryption == sim::Encryption::Disabled ? vdlan::kSecurityNone : vdlan::kSecurityEncrypted;
}

ControlService::ControlService(Limits limits) : limits_(limits) {}

ControlService::~ControlService() { stop(); }

platform::HostError ControlService::start() {
    if (const platform::HostError err = platform::ensurePrivateFolder(serviceFolder())) return err;
    {
        sim::World world;
        sim::readWorld(world);
        std::lock_guard guard(lock_);
        // The present stamps are the starting point, so nextMessage() reports changes made from
        // here on and not the lists as they were found.
        for (const auto& a : world.hardware.adapters) stamps_[a.guid] = listStamp(a.guid);
    }
    // Both pipes are created before either thread starts, so a failure returns with no thread
    // running. stop() allows for that by asking joinable().
    if (const platform::HostError err = platform::ipc::PipeServer::create(ctl::kControlPipe, control_)) return err;
    if (const platform::HostError err = platform::ipc::PipeServer::create(ctl::kAgentPipe, agent_)) return err;
    controlThread_ = std::thread([this] { serveControl(); });
    agentThread_ = std::thread([this] { serveAgent(); });
    return platform::kErrorSuccess;
}

void ControlService::stop() {
    // Set before the pipes close, so that an accept() that fails because of the closing finds the
    // flag and ends its loop.
    stopping_ = true;
    wake_.notify_all();
    control_.close();
    agent_.close();
    // serveControl() is what adds to connections_. Once it has been joined the set can only
    // shrink, so the wait below cannot miss a late connection.
    if (controlThread_.joinable()) controlThread_.join();
    if (agentThread_.joinable()) agentThread_.join();
    // A client that sends nothing would hold its connection for good: close them all.
    std::unique_lock guard(connectionsLock_);
    for (platform::ipc::Pipe* pipe : connections_) pipe->close();
    // The detached threads use this object's members, so it must not be destroyed before the last
    // of them has taken its connection out. The wait releases connectionsLock_, which they need
    // for that.
    connectionsDone_.wait(guard, [&] { return connections_.empty(); });
}

uint32_t ControlService::serveControl() {
    while (!stopping_) {
        platform::ipc::Pipe pipe;
        const platform::HostError err = control_.accept(pipe);
        if (err) {
            if (stopping_ || err == platform::kErrorOperationAborted) break;
            continue;
        }
        // Registered here, before its thread runs, so that stop() sees every connection.
        auto owned = std::make_unique<platform::ipc::Pipe>(std::move(pipe));
        const uid_t peer = owned->peer().uid;
        {
            std::lock_guard guard(connectionsLock_);
            // Over either limit the connection is dropped: the client sees a failed read.
            const auto held = connectionsOf_.find(peer);
            // A uid that holds four connections gets its fifth dropped even while the total is
            // below sixteen, with the default limits. Check and registration share one hold of the
            // lock, so the counts cannot change between them.
            if (connections_.size() >= limits_.connections ||
                (held != connectionsOf_.end() && held->second >= limits_.connectionsPerUser))
                continue;
            // The set keeps the address of the heap object, which stays the same when the
            // unique_ptr moves into the thread's closure below.
            connections_.insert(owned.get());
            ++connectionsOf_[peer];
        }
        std::thread([this, peer, p = std::move(owned)]() mutable {
            serveConnection(*p);
            std::lock_guard guard(connectionsLock_);  // stop() may be closing it
            connections_.erase(p.get());
            // A count that reaches zero is taken out, so the map holds the uids with open
            // connections and does not grow with each uid ever seen.
            if (--connectionsOf_[peer] == 0) connectionsOf_.erase(peer);
            p.reset();
            // Told while the lock is still held: stop() cannot leave its wait, and the members
            // cannot go away, until this thread has finished with the condition variable.
            connectionsDone_.notify_all();
        }).detach();
    }
    return 0;
}

void ControlService::serveConnection(platform::ipc::Pipe& pipe) {
    // The whole request, header and body, must arrive within the time-out.
    using Steady = std::chrono::steady_clock;
    // One deadline covers both reads. With a limit of 2000 ms, a header that took 1500 leaves 500
    // for the body.
    const auto deadline = Steady::now() + std::chrono::milliseconds(limits_.requestTimeoutMs);
    const auto left = [&] {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now()).count();
        // Past the deadline the difference is negative. Converted to unsigned, -1 would be a wait
        // of more than 49 days, so it is held at 0.
        return uint32_t(std::max<int64_t>(ms, 0));
    };
    ctl::CTLPIPE_REQUEST header{};
    if (pipe.read(std::span(reinterpret_cast<uint8_t*>(&header), sizeof header), left())) return;
    ctl::CTLPIPE_REPLY reply{};
    // The announced length is checked before memory is set aside for it. A request refused here
    // gets its reply without its body being read.
    if (header.version != ctl::kVersion || header.bodyLength > kMaxBody) {
        reply.result = kMalformed;
    } else {
        std::vector<uint8_t> body(header.bodyLength);
        if (pipe.read(body, left())) return;
        reply = handle(header, body, pipe.peer().uid);
        // Profile bodies carry keys and passwords. A plain memset before the vector is freed could
        // be optimised away; explicit_bzero is not.
        if (!body.empty()) explicit_bzero(body.data(), body.size());
    }
    // A client that left takes no answer.
    static_cast<void>(pipe.write(std::span(reinterpret_cast<const uint8_t*>(&reply), sizeof reply)));
}

ctl::CTLPIPE_REPLY ControlService::handle(const ctl::CTLPIPE_REQUEST& header, std::span<const uint8_t> body,
                                          uid_t peer) {
    ctl::CTLPIPE_REPLY reply{};
    // handle() is public and can be called without serveConnection(), so it checks version and
    // length itself.
    if (header.version != ctl::kVersion || header.bodyLength != body.size()) {
        reply.result = kMalformed;
        return reply;
    }
    const bool admin = isAdministrator(peer);
    // Held until the reply is complete, so one command runs at a time and a pointer from
    // sessionOf() stays good while it is used.
    std::lock_guard guard(lock_);
    switch (header.command) {
    case ctl::kSession: reply.result = openSession(body, peer, reply.value); return reply;
    case ctl::kRelease:
        // A session that is unknown or was opened by another uid is left alone, and the reply
        // still carries the result 0.
        if (sessionOf(header.session, peer)) sessions_.erase(header.session);
        return reply;
    case ctl::kStatus: {
        const Session* s = sessionOf(header.session, peer);
        if (!s) reply.result = vdlan::kErrNoAdapter;
        else reply.value = securityStateOf(s->adapter);
        return reply;
    }
    case ctl::kWriteProfiles:
    case ctl::kAddProfile:
    case ctl::kRemoveProfile:
    case ctl::kActivate:
    case ctl::kReactivate: {
        const Session* s = sessionOf(header.session, peer);
        reply.result = s ? profileCommand(header.command, body, *s, admin) : vdlan::kErrBadArgument;
        return reply;
    }
    case ctl::kConfigWzcControl:
    case ctl::kConfigType4:
    case ctl::kConfigControlMode:
    case ctl::kAdapterParam:
    case ctl::kAdapterEnable:
        // dataBodyLength(0) is the length of a body without data, so whatever exceeds it is the
        // length of the data, which begins at kDataBodyHead. The check keeps that subtraction from
        // wrapping round.
        if (body.size() < ctl::dataBodyLength(0)) {
            reply.result = kMalformed;
            return reply;
        }
        reply.result = dataCommand(header.command,
                                   body.subspan(ctl::kDataBodyHead, body.size() - ctl::dataBodyLength(0)), admin);
        return reply;
    default: reply.result = platform::kErrorNotSupported.code(); return reply;
    }
}

uint32_t ControlService::openSession(std::span<const uint8_t> body, uid_t peer, uint32_t& session) {
    ctl::SESSION_BODY request{};
    if (body.size() != sizeof request) return kMalformed;
    std::memcpy(&request, body.data(), sizeof request);
    char16_t adapter[40];
    std::memcpy(adapter, request.adapter, sizeof adapter);
    const auto guid = knownAdapter(adapter);
    if (!guid) return kMalformed;
    static std::mt19937 numbers{std::random_device{}()};
    // Zero is skipped so that it can name no session. A number in use is drawn again, since
    // storing under it would overwrite another client's session.
    do session = uint32_t(numbers());
    while (session == 0 || sessions_.count(session));
    sessions_[session] = Session{*guid, peer};
    return 0;
}

const ControlService::Session* ControlService::sessionOf(uint32_t session, uid_t peer) const {
    const auto it = sessions_.find(session);
    // Another uid's session gives null just like an unknown number, so the caller cannot tell the
    // two apart. The pointer is good until that session is erased.
    return it != sessions_.end() && it->second.uid == peer ? &it->second : nullptr;
}

uint32_t ControlService::profileCommand(uint32_t command, std::span<const uint8_t> body, const Session& session,
                                        bool admin) {
    // n counts the records, and value is the position at which kAddProfile inserts; the other
    // commands do not use it. An empty body leaves both at 0 and still has to pass the length
    // check.
    uint32_t n = 0, value = 0;
    if (!body.empty()) {
        if (body.size() < ctl::kProfileBodyHead) return kMalformed;
        std::memcpy(&n, body.data(), 4);
        std::memcpy(&value, body.data() + 4, 4);
    }
    const bool one = command != ctl::kWriteProfiles;
    // The count is capped before a length is computed from it, and the exact match of that length
    // keeps the copies below within the body. Commands other than kWriteProfiles carry one record,
    // so given.basics[0] exists in their cases.
    if (n > kMaxProfiles || (one && n != 1) || body.size() != ctl::profileBodyLength(n)) return kMalformed;
    PreferredList given;
    given.basics.resize(n);
    given.exts.resize(n);  // zero-filled: the last record's final four bytes do not travel
    if (n) {
        // All basic records come first, then all EAP records. With two profiles the first EAP
        // record starts after 2 * sizeof(BASICPROFILE_INFO) bytes, not behind the first basic
        // record.
        const uint8_t* p = body.data() + ctl::kProfileBodyHead;
        std::memcpy(given.basics.data(), p, n * sizeof(BASICPROFILE_INFO));
        std::memcpy(given.exts.data(), p + n * sizeof(BASICPROFILE_INFO),
                    body.size() - 8 - n * sizeof(BASICPROFILE_INFO));
    }
    // The last record arrives without these bytes and samePair() compares them. Cleared in all
    // records, an unchanged entry compares equal wherever it stands in the list.
    for (auto& ext : given.exts) ext.eap.trailing = 0;
    // Entries belong to the session's uid unless a case below finds an earlier owner to keep.
    given.owners.assign(n, session.uid);

    PreferredList list;
    if (const platform::HostError err = loadList(session.adapter, list)) return err.code();
    const PreferredList before = list;
    const auto find = [&](const BASICPROFILE_INFO& b) -> std::optional<size_t> {
        for (size_t i = 0; i < list.size(); ++i)
            if (sameNetwork(list.basics[i], b)) return i;
        return std::nullopt;
    };

    switch (command) {
    case ctl::kWriteProfiles: {
        // The new list replaces the old one whole, so a shared entry that was added, altered or
        // left out shows only by comparison.
        if (!admin) {
            const auto was = sharedOf(list), now = sharedOf(given);
            if (was.size() != now.size()) return kDenied;
            for (size_t k = 0; k < was.size(); ++k)
                if (!samePair(list, was[k], given, now[k])) return kDenied;
        }
        // An entry written again unchanged stays its first writer's.
        std::vector<bool> taken(list.size());
        for (size_t j = 0; j < given.size(); ++j)
            for (size_t i = 0; i < list.size(); ++i)
                if (!taken[i] && samePair(list, i, given, j)) {
                    // A stored entry passes its owner to one new entry at most. Two identical
                    // entries owned by 1000 and 1001 thus keep both owners; without the mark both
                    // would go to 1000.
                    taken[i] = true;
                    given.owners[j] = list.owners[i];
                    break;
                }
        list = std::move(given);
        break;
    }
    case ctl::kAddProfile:
    case ctl::kRemoveProfile: {
        const auto at = find(given.basics[0]);
        // Both kinds are tested. The given one stops a user from adding a shared entry, the stored
        // one from replacing a shared entry with a personal one for the same network.
        if (!admin &&
            (given.basics[0].kind == vdlan::kKindShared || (at && list.basics[*at].kind == vdlan::kKindShared)))
            return kDenied;
        if (command == ctl::kRemoveProfile) {
            if (!at) return platform::kErrorInvalidParameter.code();  // not in the list: the client rewrites it
            list.erase(*at);
        } else {
            // The position counts after the old entry is gone: with A, B, C in the list, adding B
            // at 2 gives A, C, B. insert() turns a larger position into the end.
            if (at) list.erase(*at);
            list.insert(value, given.basics[0], given.exts[0], session.uid);
        }
        break;
    }
    case ctl::kActivate:
    case ctl::kReactivate: {
        // WZC tries the applied network first: it goes to the top of the list.
        uid_t owner = session.uid;
        if (const auto at = find(given.basics[0])) {
            // Any user may apply a shared profile as long as it comes unchanged, and moving it to
            // the top then keeps its owner. A changed personal entry passes to the session's uid.
            const bool unchanged = samePair(list, *at, given, 0);
            if (!admin && list.basics[*at].kind == vdlan::kKindShared && !unchanged) return kDenied;
            if (unchanged) owner = list.owners[*at];
            list.erase(*at);
        } else if (!admin && given.basics[0].kind == vdlan::kKindShared) {
            return kDenied;
        }
        list.insert(0, given.basics[0], given.exts[0], owner);
        const BASICPROFILE_INFO basic = given.basics[0];
        const EAP_INFO ext = given.exts[0];
        // Runs even when the list turns out unchanged, as applying the top entry again must still
        // reach the adapter. It comes before the save, so a failure here leaves the stored list as
        // it was.
        const platform::HostError err = sim::updateWorld([&](sim::World& w) {
            sim::AdapterState& s = w.state.adapter(session.adapter);
            s.applied = appliedOf(w, basic, ext);
            s.ssid = std::string(platform::fieldText(basic.ssid));
            // A BSSID from the network applied before must not stand beside the new SSID.
            s.bssid.reset();
            return platform::kErrorSuccess;
        });
        if (err) return err.code();
        break;
    }
    default: return platform::kErrorNotSupported.code();
    }
    // Owners are compared as well, because visibleTo() depends on them. A list that stayed the
    // same is neither written nor announced to the agent.
    bool same = list.size() == before.size() && list.owners == before.owners;
    for (size_t i = 0; same && i < list.size(); ++i) same = samePair(list, i, before, i);
    if (same) return 0;
    if (const platform::HostError err = saveList(session.adapter, list)) return err.code();
    listChanged(session.adapter);
    return 0;
}

uint32_t ControlService::dataCommand(uint32_t command, std::span<const uint8_t> data, bool admin) {
    // Answered from the uid alone: the data is not looked at and nothing is stored.
    if (command == ctl::kConfigType4) return admin ? 0 : kDenied;
    if (command == ctl::kAdapterEnable) {
        SVC_ADAPTER_ENABLE record{};
        if (data.size() != sizeof record) return kMalformed;
        std::memcpy(&record, data.data(), sizeof record);
        const auto guid = knownAdapter(record.adapter);
        if (!guid) return kMalformed;
        return sim::updateWorld([&](sim::World& w) {
                   w.state.adapter(*guid).radio = record.on != 0;
                   return platform::kErrorSuccess;
               })
            .code();
    }
    if (command == ctl::kAdapterParam) {
        SVC_ADAPTER_PARAM record{};
        if (data.size() < vdlan::kAdapterParamFixed) return kMalformed;
        // Copies the part before the value. The value varies in length and is read in place
        // through the pointer taken below.
        std::memcpy(&record, data.data(), offsetof(SVC_ADAPTER_PARAM, value));
        const uint32_t v = record.valueLength;
        if (v > data.size() || data.size() - vdlan::kAdapterParamFixed != v) return kMalformed;
        const auto guid = knownAdapter(record.adapter);
        const std::string name = adapterText(record.name);
        // The name becomes part of a registry path, where a backslash would lead on to a deeper
        // key.
        if (!guid || name.empty() || name.find('\\') != std::string::npos) return kMalformed;
        if (!admin) return kDenied;
        const uint8_t* value = data.data() + offsetof(SVC_ADAPTER_PARAM, value);
        // A number must have four bytes. A string's length leaves out its terminator: "abc" comes
        // with v = 3, and value[3] must be NUL. Other types are refused.
        if (record.valueType == platform::registry::REG_DWORD
                ? v != 4
                : record.valueType != platform::registry::REG_SZ || value[v] != 0)
            return kMalformed;
        sim::World world;
        if (const platform::HostError err = sim::readWorld(world)) return err.code();
        const std::string driverKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\" +
                                      world.hardware.adapter(*guid)->driverKey();
        // Only the parameters that the adapter's driver declares.
        Key declared, driver;
        // The key is opened just to learn whether it exists; the new value goes into the driver
        // key itself.
        if (Key::open(Hive::LocalMachine, driverKey + "\\Ndi\\Params\\" + name, platform::registry::Access::Read,
                      declared))
            return platform::kErrorNotSupported.code();
        if (const platform::HostError err = Key::open(Hive::LocalMachine, driverKey, platform::registry::Access::All,
                                                      driver))
            return err.code();
        if (record.valueType == platform::registry::REG_DWORD) {
            uint32_t number = 0;
            std::memcpy(&number, value, 4);
            return driver.setDword(name, number).code();
        }
        return driver.setString(name, std::string_view(reinterpret_cast<const char*>(value), v)).code();
    }
    // kConfigWzcControl and kConfigControlMode carry the adapter and a value.
    VEN_ADAPTER_CONFIG config{};
    if (data.size() != sizeof config) return kMalformed;
    std::memcpy(&config, data.data(), sizeof config);
    const auto guid = knownAdapter(config.adapter);
    if (!guid) return kMalformed;
    if (!admin) return kDenied;
    if (command == ctl::kConfigControlMode) {
        // Held in memory and gone when the service ends, unlike the WZC flag below, which goes to
        // the registry.
        controlModes_[*guid] = config.value1;
        return 0;
    }
    Key key;
    const std::string path = "SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\" + *guid;
    if (const platform::HostError err = Key::create(Hive::LocalMachine, path, key)) return err.code();
    uint32_t flags = 0;
    // A value that cannot be read counts as 0. The other bits are carried over: 0x3 becomes 0x8003
    // when value1 is nonzero and 0x3 again when it is zero.
    if (key.readDword("ControlFlags", flags)) flags = 0;
    flags = config.value1 ? flags | 0x8000u : flags & ~0x8000u;
    return key.setDword("ControlFlags", flags).code();
}

void ControlService::listChanged(const std::string& guid) {
    // The stamp must follow the service's own save. Otherwise nextMessage() would take that save
    // for another program's change and announce it a second time.
    stamps_[guid] = listStamp(guid);
    changedAdapter_ = guid;
    wake_.notify_all();
}

bool ControlService::nextMessage(std::vector<uint8_t>& out, Pending& sent, uid_t peer, bool admin) {
    sent = {};
    std::unique_lock guard(lock_);
    // Changes made by other programs show in the stored list's stamp.
    for (auto& [guid, stamp] : stamps_) {
        auto now = listStamp(guid);
        if (now != stamp) {
            stamp = std::move(now);
            changedAdapter_ = guid;
        }
    }
    // Reading the mark removes it, so serveAgent() has to set it again when the message cannot be
    // delivered.
    const bool logon = takeLogonMark();
    if (!changedAdapter_ && !logon) {
        // The wait gives up lock_, so requests are served meanwhile. The result is false even
        // after a wake-up: the caller looks at stopping_ and calls again, and that call finds the
        // change.
        wake_.wait_for(guard, std::chrono::milliseconds(kPollMs));
        return false;
    }
    // Starts as a renewal without a body; a list change puts in its own command and size below.
    ctl::PIPE_MESSAGE header{ctl::kVersion, ctl::kRenew, 0, 0};
    std::vector<uint8_t> body;
    sent.logon = logon;
    if (changedAdapter_ && !logon) {
        sent.changedAdapter = changedAdapter_;
        PreferredList list;
        loadList(*changedAdapter_, list);
        body = listBody(visibleTo(list, peer, admin));
        header.command = ctl::kListChanged;
        header.bodySize = uint32_t(body.size());
        // Cleared once the list is in the message. The copy in sent is what serveAgent() restores
        // from if the write fails.
        changedAdapter_.reset();
    }
    out.resize(sizeof header);
    std::memcpy(out.data(), &header, sizeof header);
    out.insert(out.end(), body.begin(), body.end());
    return true;  // with a logon and a change both waiting, the change goes on the next connection
}

// Serves one agent at a time and sends it one message. The pipe then goes out of scope, so the
// agent has to connect again for the next.
void ControlService::serveAgent() {
    while (!stopping_) {
        platform::ipc::Pipe pipe;
        const platform::HostError err = agent_.accept(pipe, kPollMs);
        if (err == platform::kErrorTimeout) continue;
        if (err) break;
        // The list holds keys: each agent hears only what its user may see.
        const uid_t peer = pipe.peer().uid;
        const bool admin = isAdministrator(peer);
        std::vector<uint8_t> message;
        Pending sent;
        while (!stopping_ && !nextMessage(message, sent, peer, admin)) {
        }
        if (stopping_) break;
        if (pipe.write(message)) {
            // The agent went away: the event waits for the next one.
            std::lock_guard guard(lock_);
            if (sent.logon) markLogon();
            if (sent.changedAdapter && !changedAdapter_) changedAdapter_ = sent.changedAdapter;
        }
        // A list message carries the keys of its entries, so it is wiped whether or not it was
        // delivered.
        explicit_bzero(message.data(), message.size());
    }
}

}  // namespace xveradyn
