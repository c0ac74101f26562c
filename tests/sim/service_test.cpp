// The maker's service: requests as they arrive on its control pipe, rights by the peer's uid,
// applying profiles on the simulated air, and the agent pipe.
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "chips/service/control_pipe.h"
#include "common/status_codes.h"
#include "netmgmt/ven_contract.h"
#include "platform/core/error.h"
#include "platform/ipc/pipe.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/wzc/wzcsapi.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"
#include "sim/service/control_service.h"
#include "sim/service/preferred_store.h"
#include "tests/support/machine.h"
#include "tests/support/sim_machine.h"

namespace {

namespace ctl = vdlan::ctl;
using xveradyn::ControlService;

// The simulated machine has an adapter of this name. Sessions open on it, and linked() looks it up
// in the world.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";
// One result stands for every kind of badly formed request, so these tests tell a refused shape
// from a refused right, which is answered with access denied.
constexpr uint32_t kMalformed = vdlan::kErrBadArgument;

// Appends the object's bytes as they lie in memory, in host order and with any padding, so T must
// be a plain record.
template <class T>
void append(std::vector<uint8_t>& out, const T& value) {
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), p, p + sizeof value);
}

// The two halves are kept apart because a body carries all the basic records first and then all
// the ext records. Together they make 1080 bytes, 120 and 960.
struct Profile {
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
};

// The SSID also serves as the profile's name, so a test can find a profile again by either. The
// default kind is personal, which a user without administrator rights may add.
Profile pskProfile(const char* ssid, const char* passphrase, uint32_t kind = vdlan::kKindPersonal) {
    Profile p;
    p.basic.recordSize = 1080;
    p.basic.kind = kind;
    platform::copyToField(p.basic.name, ssid);
    platform::copyToField(p.basic.ssid, ssid);
    p.basic.authentication = vdlan::kAuthWpa2Psk;
    p.basic.encryption = vdlan::kEncAes;
    p.basic.securitySize = 960;
    // The length counts the characters without a terminator. An empty passphrase gives 0, which
    // leaves slot 0 unused for a caller that fills another slot.
    p.ext.keys[0].length = uint32_t(std::strlen(passphrase));
    platform::copyToField(p.ext.keys[0].key, passphrase);
    return p;
}

// A profile body as the back-end sends it: the last four bytes cut off.
std::vector<uint8_t> profileBody(const std::vector<Profile>& profiles, uint32_t value = 0) {
    // The layout is the count, the value, every basic record, then every ext record less its last
    // four bytes. One profile gives 4 + 4 + 120 + 960 - 4 = 1084 bytes, and two give 2164.
    std::vector<uint8_t> body;
    append(body, uint32_t(profiles.size()));
    append(body, value);
    for (const auto& p : profiles) append(body, p.basic);
    for (const auto& p : profiles) append(body, p.ext);
    // Without profiles there is no ext record to cut. Cutting anyway would take the value word and
    // leave four bytes, which the service refuses as only part of the head.
    if (!profiles.empty()) body.resize(body.size() - 4);
    return body;
}

// Frames a record as the settings commands expect it: eight zero bytes before it and three after.
// A record of n bytes becomes n + 11, so a body of 10 cannot even hold the frame.
std::vector<uint8_t> dataBody(const void* data, size_t size) {
    std::vector<uint8_t> body(8, 0);
    const auto* p = static_cast<const uint8_t*>(data);
    body.insert(body.end(), p, p + size);
    body.insert(body.end(), 3, 0);
    return body;
}

// The tests call the service's handler directly with a peer uid of their choice, so rights can be
// tried for several users from one process. Only tests about the pipes or the agent's messages
// start the service.
class ServiceTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        // The base goes first because machine() is used on the next line. A fatal failure in SetUp
        // keeps the test body from running on a machine that was not set up.
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
    }
    // The header's length is taken from the body, so the two always agree here. A test of a
    // mismatch has to call handle() itself. Session 0 is enough for commands whose body names the
    // adapter.
    ctl::CTLPIPE_REPLY send(uint32_t command, const std::vector<uint8_t>& body, uid_t peer = 0, uint32_t session = 0) {
        return service_.handle({ctl::kVersion, command, session, uint32_t(body.size())}, body, peer);
    }
    // Returns the new session's number, or 0 with a recorded failure. The checks do not stop the
    // test, since a function that returns a value cannot use the ASSERT forms.
    uint32_t openSession(uid_t peer = 0) {
        ctl::SESSION_BODY body{};
        body.one = 1;
        body.administrator = 1;  // claimed, not believed
        // The name has 38 characters, so it fits the 40 units with its terminator, and the zeroed
        // rest is copied along with it.
        char16_t adapter[40] = {};
        platform::copyToField(adapter, platform::toUtf16(kAdapter));
        std::memcpy(body.adapter, adapter, sizeof adapter);
        std::vector<uint8_t> bytes;
        append(bytes, body);
        const auto reply = send(ctl::kSession, bytes, peer);
        EXPECT_EQ(reply.result, 0u);
        EXPECT_NE(reply.value, 0u);
        return reply.value;
    }
    // Reads the world anew on each call, so the answer reflects what the service has stored by
    // then and not an earlier state.
    bool linked() {
        sim::World world;
        EXPECT_EQ(sim::readWorld(world), platform::kErrorSuccess);
        return sim::linkOf(world, *world.hardware.adapter(kAdapter)).connected();
    }
    ControlService service_;
};

// Each case breaks one rule of an otherwise usable request. The session is a real one, so the
// refusal comes from the body and not from a missing session.
TEST_F(ServiceTest, MalformedRequestsAreAnsweredWithAnError) {
    const uint32_t session = openSession();
    const Profile p = pskProfile("Meridian", "meridian-2-secret");
    std::vector<uint8_t> one = profileBody({p});
    std::vector<uint8_t> huge;
    // At 1080 bytes each, this count needs 0x4380000000 bytes, more than 32 bits hold, while the
    // body has eight. A size worked out in 32 bits would come out wrong.
    append(huge, uint32_t(0x10000000));  // a count that no body could hold
    append(huge, uint32_t(0));
    // This body is well formed, 2164 bytes for two profiles. It is refused only because activation
    // takes exactly one.
    std::vector<uint8_t> twoForOne = profileBody({p, p});
    // 1083 bytes where one profile needs 1084.
    std::vector<uint8_t> shortBody(one.begin(), one.end() - 1);
    // The first four bytes hold the count of 1, but the value word that completes the head is
    // absent.
    std::vector<uint8_t> head(one.begin(), one.begin() + 4);
    SVC_ADAPTER_PARAM param{};
    // Added to the size of the fixed part in 32 bits, this length wraps round to a small number,
    // so a check that adds before it compares would let it through.
    param.valueLength = 0xFFFFFFF0;  // more than arrived
    struct Case {
        const char* name;
        uint32_t command;
        std::vector<uint8_t> body;
    };
    const std::vector<Case> cases = {
        {"session body too short", ctl::kSession, std::vector<uint8_t>(90)},
        {"session without a known adapter", ctl::kSession, std::vector<uint8_t>(91)},
        {"count beyond the body", ctl::kWriteProfiles, huge},
        {"body a byte short", ctl::kWriteProfiles, shortBody},
        {"only part of the head", ctl::kWriteProfiles, head},
        {"two profiles for one", ctl::kActivate, twoForOne},
        {"no profile to add", ctl::kAddProfile, {}},
        {"data body shorter than its frame", ctl::kAdapterEnable, std::vector<uint8_t>(10)},
        {"enable record of the wrong size", ctl::kAdapterEnable, dataBody("x", 1)},
        {"parameter value longer than the body", ctl::kAdapterParam, dataBody(&param, vdlan::kAdapterParamFixed)},
        {"configuration of the wrong size", ctl::kConfigControlMode, dataBody("abcd", 4)},
    };
    // All cases share one session, so a refused request must also leave that session usable for
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.command, c.body, 0, session).result, kMalformed);
    }
    // A header whose length does not match what arrived, and another version.
    EXPECT_EQ(service_.handle({ctl::kVersion, ctl::kWriteProfiles, session, 1084}, head, 0).result, kMalformed);
    // Everything but the version is right here: a status request with a valid session and no body.
    // The refusal can only come from the version.
    EXPECT_EQ(service_.handle({2, ctl::kStatus, session, 0}, {}, 0).result, kMalformed);
    // Nothing of it reached the list.
    xveradyn::PreferredList list;
    // The list is loaded from the machine's store and not asked of the service, so a partly
    // applied write would show even if its reply was an error.
    EXPECT_EQ(xveradyn::loadList(kAdapter, list), platform::kErrorSuccess);
    EXPECT_EQ(list.size(), 0u);
}

// The header announces 0xFFFFFFFF bytes and none follow. A service that first waited for the whole
// body could not give this answer, so the length has to be judged from the header alone.
TEST_F(ServiceTest, OversizedAnnouncementOnThePipeGetsAnErrorWithoutTheBody) {
    ASSERT_EQ(service_.start(), platform::kErrorSuccess);
    platform::ipc::Pipe pipe;
    ASSERT_EQ(platform::ipc::Pipe::connect(ctl::kControlPipe, 0, pipe), platform::kErrorSuccess);
    const ctl::CTLPIPE_REQUEST header{ctl::kVersion, ctl::kWriteProfiles, 0, 0xFFFFFFFF};
    ASSERT_EQ(pipe.write(std::span(reinterpret_cast<const uint8_t*>(&header), sizeof header)), platform::kErrorSuccess);
    ctl::CTLPIPE_REPLY reply{};
    ASSERT_EQ(pipe.read(std::span(reinterpret_cast<uint8_t*>(&reply), sizeof reply)), platform::kErrorSuccess);
    EXPECT_EQ(reply.result, kMalformed);
}

// Two clients hold the service at different points: one has sent no header, the other a whole
// header whose 1084 bytes of body are still awaited. Nothing is checked after stop(), because its
// return is the result; a service still waiting for either client would hang the test.
TEST_F(ServiceTest, StopsWhileAClientSendsNothing) {
    ASSERT_EQ(service_.start(), platform::kErrorSuccess);
    platform::ipc::Pipe silent, half;
    ASSERT_EQ(platform::ipc::Pipe::connect(ctl::kControlPipe, 0, silent), platform::kErrorSuccess);
    ASSERT_EQ(platform::ipc::Pipe::connect(ctl::kControlPipe, 0, half), platform::kErrorSuccess);
    const ctl::CTLPIPE_REQUEST header{ctl::kVersion, ctl::kWriteProfiles, 0, 1084};  // the body never comes
    ASSERT_EQ(half.write(std::span(reinterpret_cast<const uint8_t*>(&header), sizeof header)), platform::kErrorSuccess);
    service_.stop();  // returns: the connections being answered are closed
}

// Both sessions claim to be an administrator's, so any difference between them comes from the
// peer's uid. The refused requests have well-formed bodies, which makes access denied the only
// reason left to refuse them.
TEST_F(ServiceTest, RightsFollowThePeerNotTheClaim) {
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody == uid_t(-1)) GTEST_SKIP() << "no user nobody";
    const uint32_t user = openSession(nobody);
    const uint32_t admin = openSession(0);
    // Adding, removing or leaving out a shared profile takes an administrator. The personal one
    // below is the user's own to add and remove.
    const Profile shared = pskProfile("Meridian", "meridian-2-secret", vdlan::kKindShared);
    const Profile own = pskProfile("Quayside", "quayside-passphrase");
    VEN_ADAPTER_CONFIG mode{};
    platform::copyToField(mode.adapter, platform::toUtf16(kAdapter));
    // The same record serves both configuration commands. Its value fields stay zero, since only
    // the right to send it matters here.
    const auto modeBody = dataBody(&mode, sizeof mode);

    EXPECT_EQ(send(ctl::kAddProfile, profileBody({shared}), nobody, user).result, platform::kErrorAccessDenied.code());
    EXPECT_EQ(send(ctl::kConfigControlMode, modeBody, nobody, user).result, platform::kErrorAccessDenied.code());
    EXPECT_EQ(send(ctl::kConfigWzcControl, modeBody, nobody, user).result, platform::kErrorAccessDenied.code());
    EXPECT_EQ(send(ctl::kAddProfile, profileBody({own}), nobody, user).result, 0u);
    // A session is its opener's only.
    EXPECT_EQ(send(ctl::kStatus, {}, nobody, admin).result, vdlan::kErrNoAdapter);

    // The shared profile has to be in the list before the next steps, which try to drop it as the
    // user. The user's own profile is there already.
    EXPECT_EQ(send(ctl::kAddProfile, profileBody({shared}), 0, admin).result, 0u);
    EXPECT_EQ(send(ctl::kConfigControlMode, modeBody, 0, admin).result, 0u);
    // The user may rewrite the list as long as the shared profiles stay as they are.
    EXPECT_EQ(send(ctl::kWriteProfiles, profileBody({own}), nobody, user).result, platform::kErrorAccessDenied.code());
    // The body names the shared profile unchanged, so nothing of it is lost. The write just before
    // left it out, which amounts to removing it and is refused.
    EXPECT_EQ(send(ctl::kWriteProfiles, profileBody({shared, own}), nobody, user).result, 0u);
    EXPECT_EQ(send(ctl::kRemoveProfile, profileBody({shared}), nobody, user).result,
              platform::kErrorAccessDenied.code());
    EXPECT_EQ(send(ctl::kRemoveProfile, profileBody({own}), nobody, user).result, 0u);
    // The profile is gone after the first removal. The second is answered as a wrong parameter,
    // not as access denied, because the user's right to it is not in question.
    EXPECT_EQ(send(ctl::kRemoveProfile, profileBody({own}), nobody, user).result,
              platform::kErrorInvalidParameter.code());
}

// Activation answers 0 even with the wrong passphrase: the result says that the profile was
// applied, not that a link came up. The link and the status value have to be checked apart from
// it.
TEST_F(ServiceTest, ActivationLinksOnlyWithTheRightKey) {
    const uint32_t session = openSession();
    EXPECT_EQ(send(ctl::kActivate, profileBody({pskProfile("Meridian", "not-the-secret")}), 0, session).result, 0u);
    EXPECT_FALSE(linked());
    EXPECT_EQ(send(ctl::kStatus, {}, 0, session).value, uint32_t(vdlan::kSecurityNone));
    EXPECT_EQ(send(ctl::kActivate, profileBody({pskProfile("Meridian", "meridian-2-secret")}), 0, session).result, 0u);
    EXPECT_TRUE(linked());
    EXPECT_EQ(send(ctl::kStatus, {}, 0, session).value, uint32_t(vdlan::kSecurityEncrypted));
    // The applied profile heads the list, once.
    xveradyn::PreferredList list;
    ASSERT_EQ(xveradyn::loadList(kAdapter, list), platform::kErrorSuccess);
    ASSERT_EQ(list.size(), 1u);
    // The first activation stored the 14 characters of the wrong passphrase under the same SSID. A
    // length of 17 shows that the second replaced that entry and did not merely keep it.
    EXPECT_EQ(list.exts[0].keys[0].length, std::strlen("meridian-2-secret"));

    // The record is zeroed and only the adapter is filled in, which asks for the adapter to be
    // switched off. No session is passed below, since the record names the adapter.
    SVC_ADAPTER_ENABLE off{};
    platform::copyToField(off.adapter, platform::toUtf16(kAdapter));
    EXPECT_EQ(send(ctl::kAdapterEnable, dataBody(&off, sizeof off)).result, 0u);
    EXPECT_FALSE(linked());
}

// The adapter's WZC preferred list through the machine's WZC library, as raw configurations.
void readWzcList(std::vector<wzc::ConfigHead>& configs) {
    // The sizes and offsets of WZC's records depend on its version, so the version is read from
    // the machine first and picks the layout. The function returns nothing so that it can use the
    // ASSERT forms.
    sim::World world;
    ASSERT_EQ(sim::readWorld(world), platform::kErrorSuccess);
    const sim::Version& v = world.hardware.wzc.version;
    const wzc::Layout* version = &wzc::kLayouts[wzc::interfaceVersion(v.major, v.minor, v.build, v.revision)];
    platform::Module module;
    ASSERT_EQ(platform::Module::load("wzcsapi.dll", module), platform::kErrorSuccess);
    const auto query = module.function<wzc::QueryInterfaceFn>("WZCQueryInterface");
    const auto release = module.function<wzc::DeleteIntfObjFn>("WZCDeleteIntfObj");
    ASSERT_TRUE(query && release);
    // The entry is a plain byte buffer because its size is known only at run time. Fields are
    // therefore copied in and out by offset, not through a struct.
    std::vector<uint8_t> entry(version->entrySize);
    const std::u16string key = platform::toUtf16(kAdapter);
    const char16_t* k = key.c_str();
    // The entry holds a pointer to the name, not the name itself, so the string has to live until
    // the query has returned.
    std::memcpy(entry.data() + wzc::kEntryKey, &k, sizeof k);
    ASSERT_EQ(query(nullptr, wzc::kFieldPreferred, entry.data(), nullptr), 0u);
    const uint8_t* list = nullptr;
    uint32_t size = 0;
    // The list lies in memory that the query handed out and release() gives back. Everything
    // wanted from it is copied into configs before that call.
    std::memcpy(&list, entry.data() + version->listOffset, sizeof list);
    std::memcpy(&size, entry.data() + version->listOffset + wzc::kListPointerSize, sizeof size);
    wzc::ListHead head{};
    ASSERT_GE(size, sizeof head);
    std::memcpy(&head, list, sizeof head);
    // The size must match exactly: the head plus one configuration of this version's size per
    // entry. A wrong layout would be caught here, before the loop steps through the list with it.
    ASSERT_EQ(size, sizeof head + head.count * version->configSize);
    configs.resize(head.count);
    // The step is the version's full configuration size, but only the leading part described by
    // ConfigHead is copied out.
    for (uint32_t i = 0; i < head.count; ++i)
        std::memcpy(&configs[i], list + sizeof head + i * version->configSize, sizeof configs[i]);
    release(entry.data());
}

// Gives two lower-case digits per byte, high half first, so 0x0a becomes "0a" and leading zeros
// stay. The same form is compared with key text that the service writes.
std::string hexOf(const sim::Bytes& bytes) {
    std::string out;
    for (const uint8_t b : bytes) {
        static constexpr char kDigits[] = "0123456789abcdef";
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

TEST_F(ServiceTest, TheProfilesGivenAreTheAdaptersWzcList) {
    // A WZC that carries WPA2 (the machine's own reads a 32-byte key as WPA).
    ASSERT_EQ(sim::updateWorld([](sim::World& w) {
                  w.hardware.wzc.version = {5, 1, 2600, 2600};
                  return platform::kErrorSuccess;
              }),
              platform::kErrorSuccess);
    // The version is set before this service starts, and readWzcList picks its layout from the
    // same stored version.
    vdtest::WzcService wzcService;
    wzcService.start();
    const uint32_t session = openSession();
    // pskProfile fills in WPA2 and AES, which the next lines turn into open authentication with
    // WEP. The empty passphrase leaves slot 0 without a key.
    Profile wep = pskProfile("Harbour", "", vdlan::kKindShared);
    wep.basic.authentication = vdlan::kAuthOpen;
    wep.basic.encryption = vdlan::kEncWep;
    // The key index counts from zero: 1 selects keys[1], and the WZC entry must show the same
    // index further down.
    wep.ext.defaultKey = 1;
    platform::copyToField(wep.ext.keys[1].key, "0123456789");
    // Ten hexadecimal digits stand for a key of five bytes, 01 23 45 67 89. The WZC list carries
    // those bytes, so printing them in hex gives the digits back.
    wep.ext.keys[1].length = 10;
    ASSERT_EQ(send(ctl::kWriteProfiles, profileBody({wep}), 0, session).result, 0u);
    // Harbour is already in the list when Meridian is applied, so finding Meridian first shows
    // that activation moves a profile to the head.
    ASSERT_EQ(send(ctl::kActivate, profileBody({pskProfile("Meridian", "meridian-2-secret")}), 0, session).result, 0u);

    std::vector<wzc::ConfigHead> configs;
    readWzcList(configs);
    ASSERT_EQ(configs.size(), 2u);
    // The SSID is a counted run of bytes, so its length has to be passed and no terminator may be
    // relied on.
    const auto ssidOf = [](const wzc::ConfigHead& c) {
        return std::string(reinterpret_cast<const char*>(c.ssid), c.ssidLength);
    };
    const auto keyOf = [](const wzc::ConfigHead& c) { return sim::Bytes(c.keyMaterial, c.keyMaterial + c.keyLength); };
    EXPECT_EQ(ssidOf(configs[0]), "Meridian");  // the applied one first
    EXPECT_EQ(configs[0].authenticationMode, uint32_t(vdlan::kAuthWpa2Psk));
    EXPECT_EQ(configs[0].privacy, uint32_t(vdlan::kEncAes));
    EXPECT_EQ(configs[0].infrastructureMode, 1u);
    EXPECT_EQ(configs[0].controlFlags, 0u);
    // WZC gets the key derived from passphrase and SSID together, not the passphrase. The same
    // passphrase under another SSID would give other bytes.
    EXPECT_EQ(hexOf(keyOf(configs[0])), hexOf(*sim::pskOf("meridian-2-secret", "Meridian")));
    EXPECT_EQ(ssidOf(configs[1]), "Harbour");
    EXPECT_EQ(configs[1].privacy, uint32_t(vdlan::kEncWep));
    EXPECT_EQ(configs[1].keyIndex, 1u);
    EXPECT_EQ(configs[1].controlFlags, uint32_t(wzc::kConfigHexKey));
    EXPECT_EQ(hexOf(keyOf(configs[1])), "0123456789");

    // The service reads its list back as it was given, with what WZC does not carry.
    xveradyn::PreferredList list;
    ASSERT_EQ(xveradyn::loadList(kAdapter, list), platform::kErrorSuccess);
    ASSERT_EQ(list.size(), 2u);
    // The whole record is compared, including the name and the kind, so it also covers the fields
    // that the WZC list does not hold.
    EXPECT_EQ(std::memcmp(&list.basics[1], &wep.basic, sizeof wep.basic), 0);
    EXPECT_EQ(list.exts[0].keys[0].length, std::strlen("meridian-2-secret"));
}

// A parameter is accepted only if the driver declares it in the registry, so the test declares one
// name and uses another to see it refused.
TEST_F(ServiceTest, AdapterSettingsOnlyWhereTheMachineHasThem) {
    using platform::registry::Hive;
    using platform::registry::Key;
    sim::World world;
    ASSERT_EQ(sim::readWorld(world), platform::kErrorSuccess);
    const std::string driverKey = "SYSTEM\\CurrentControlSet\\Control\\Class\\" +
                                  world.hardware.adapter(kAdapter)->driverKey();
    Key declared;
    ASSERT_EQ(Key::create(Hive::LocalMachine, driverKey + "\\Ndi\\Params\\RoamTendency", declared),
              platform::kErrorSuccess);

    // A parameter record: the value's bytes, then three more as the back-end sends it.
    const auto param = [](const char* adapter, const char* name, uint32_t type, std::string_view value) {
        // The value follows the fixed part directly, so the record is as long as both together.
        // The head is then copied only up to the value field, and the value's bytes go in after
        // it.
        std::vector<uint8_t> record(vdlan::kAdapterParamFixed + value.size(), 0);
        SVC_ADAPTER_PARAM head{};
        platform::copyToField(head.adapter, platform::toUtf16(adapter));
        platform::copyToField(head.name, platform::toUtf16(name));
        head.valueType = type;
        head.valueLength = uint32_t(value.size());
        std::memcpy(record.data(), &head, offsetof(SVC_ADAPTER_PARAM, value));
        std::memcpy(record.data() + offsetof(SVC_ADAPTER_PARAM, value), value.data(), value.size());
        return dataBody(record.data(), record.size());
    };
    const uint32_t four = 4;
    const std::string_view number(reinterpret_cast<const char*>(&four), 4);
    // Type 1 is the registry's string type and type 4 its 32-bit number. The text is sent without
    // a terminator, since its length is given.
    EXPECT_EQ(send(ctl::kAdapterParam, param(kAdapter, "RoamTendency", 1, "Aggressive")).result, 0u);
    EXPECT_EQ(send(ctl::kAdapterParam, param(kAdapter, "NotDeclared", 1, "x")).result,
              platform::kErrorNotSupported.code());
    // A number takes exactly four bytes, and this one has three.
    EXPECT_EQ(send(ctl::kAdapterParam, param(kAdapter, "RoamTendency", 4, "abc")).result, kMalformed);
    EXPECT_EQ(
        send(ctl::kAdapterParam, param("{00000000-0000-0000-0000-000000000000}", "RoamTendency", 4, number)).result,
        kMalformed);
    // The name becomes part of a registry path, so one that contains a backslash could lead out of
    // the driver's key. It is refused as malformed before the question of a declaration comes up.
    EXPECT_EQ(send(ctl::kAdapterParam, param(kAdapter, "..\\Enum", 4, number)).result, kMalformed);
    const uid_t nobody = vdtest::nobodyUid();
    if (nobody != uid_t(-1)) {
        EXPECT_EQ(send(ctl::kAdapterParam, param(kAdapter, "RoamTendency", 4, number), nobody).result,
                  platform::kErrorAccessDenied.code());
    }
    Key driver;
    // Reading the value from the driver's key shows where the setting is stored. That it is still
    // "Aggressive" shows that none of the refused requests after it changed anything.
    ASSERT_EQ(Key::open(Hive::LocalMachine, driverKey, platform::registry::Access::Read, driver),
              platform::kErrorSuccess);
    std::string text;
    ASSERT_EQ(driver.readString("RoamTendency", text), platform::kErrorSuccess);
    EXPECT_EQ(text, "Aggressive");

    // WZC control of the adapter: bit 15 of its interface flags, the other bits kept.
    VEN_ADAPTER_CONFIG config{};
    platform::copyToField(config.adapter, platform::toUtf16(kAdapter));
    Key wzc;
    ASSERT_EQ(Key::create(Hive::LocalMachine,
                          std::string("SOFTWARE\\Microsoft\\WZCSVC\\Parameters\\Interfaces\\") + kAdapter, wzc),
              platform::kErrorSuccess);
    // 0x8003 is bit 15 together with bits 0 and 1. Value 0 clears only bit 15 and leaves 0x0003,
    // and value 1 sets it again for 0x8003.
    ASSERT_EQ(wzc.setDword("ControlFlags", 0x8003), platform::kErrorSuccess);
    uint32_t flags = 0;
    EXPECT_EQ(send(ctl::kConfigWzcControl, dataBody(&config, sizeof config)).result, 0u);
    ASSERT_EQ(wzc.readDword("ControlFlags", flags), platform::kErrorSuccess);
    EXPECT_EQ(flags, 0x0003u);
    config.value1 = 1;
    EXPECT_EQ(send(ctl::kConfigWzcControl, dataBody(&config, sizeof config)).result, 0u);
    ASSERT_EQ(wzc.readDword("ControlFlags", flags), platform::kErrorSuccess);
    EXPECT_EQ(flags, 0x8003u);
}

// Reads the next message of the agent pipe.
ctl::PIPE_MESSAGE readMessage(std::vector<uint8_t>& body) {
    // Each message takes a connection of its own: the header comes first, then as many bytes as it
    // announces. If the connection fails, the header stays zero and the body empty.
    platform::ipc::Pipe pipe;
    EXPECT_EQ(platform::ipc::Pipe::connect(ctl::kAgentPipe, 0, pipe), platform::kErrorSuccess);
    ctl::PIPE_MESSAGE header{};
    EXPECT_EQ(pipe.read(std::span(reinterpret_cast<uint8_t*>(&header), sizeof header)), platform::kErrorSuccess);
    body.assign(header.bodySize, 0);
    EXPECT_EQ(pipe.read(body), platform::kErrorSuccess);
    return header;
}

TEST_F(ServiceTest, AgentHearsListChangesAndLogons) {
    ASSERT_EQ(service_.start(), platform::kErrorSuccess);
    const uint32_t session = openSession();
    const Profile a = pskProfile("Meridian", "meridian-2-secret"), b = pskProfile("Quayside", "quayside-passphrase");
    ASSERT_EQ(send(ctl::kWriteProfiles, profileBody({a, b}), 0, session).result, 0u);
    std::vector<uint8_t> body;
    ctl::PIPE_MESSAGE m = readMessage(body);
    EXPECT_EQ(m.version, 1u);
    EXPECT_EQ(m.command, uint32_t(ctl::kListChanged));
    // A list message has one count word and then complete records. For two profiles that is 4 +
    // 2160 = 2164 bytes, the length of a request body for two, but without the value word and with
    // nothing cut off.
    ASSERT_EQ(body.size(), 4 + 2 * 1080u);
    uint32_t n = 0;
    std::memcpy(&n, body.data(), 4);
    EXPECT_EQ(n, 2u);
    // The second basic record starts right after the first, at 4 + 120, since all basic records
    // come before the ext ones.
    EXPECT_EQ(std::memcmp(body.data() + 4 + 120, &b.basic, 120), 0);

    // A change by another program of the machine shows as well.
    xveradyn::PreferredList list;
    ASSERT_EQ(xveradyn::loadList(kAdapter, list), platform::kErrorSuccess);
    // The list is changed and saved past the service, which has to notice the change in the store
    // by itself.
    list.erase(list.size() - 1);
    ASSERT_EQ(xveradyn::saveList(kAdapter, list), platform::kErrorSuccess);
    m = readMessage(body);
    EXPECT_EQ(m.command, uint32_t(ctl::kListChanged));
    EXPECT_EQ(body.size(), 4 + 1080u);

    ASSERT_EQ(vdtest::vdsim({"logon"}), 0);
    m = readMessage(body);
    // A logon asks the agent to renew and carries no list, so its body is empty.
    EXPECT_EQ(m.command, uint32_t(ctl::kRenew));
    EXPECT_TRUE(body.empty());
}

TEST_F(ServiceTest, AgentHearsChangesOfTheWzcListFromOutside) {
    // The number has to differ from 0, so that the owner check below can tell the writer's entry
    // from the machine's, whose owner is 0.
    constexpr uid_t kWriter = 4242;  // any user but an administrator
    ASSERT_EQ(service_.start(), platform::kErrorSuccess);
    const uint32_t session = openSession(kWriter);
    const Profile a = pskProfile("Meridian", "meridian-2-secret");
    ASSERT_EQ(send(ctl::kWriteProfiles, profileBody({a}), kWriter, session).result, 0u);
    std::vector<uint8_t> body;
    // Takes the message about the test's own write, so that the next one read belongs to the
    // change from outside.
    ASSERT_EQ(readMessage(body).command, uint32_t(ctl::kListChanged));

    ASSERT_EQ(vdtest::vdsim({"wzc-add", kAdapter, "Quayside", "quayside-passphrase"}), 0);
    ctl::PIPE_MESSAGE m = readMessage(body);
    EXPECT_EQ(m.command, uint32_t(ctl::kListChanged));
    ASSERT_EQ(body.size(), 4 + 2 * 1080u);
    BASICPROFILE_INFO basics[2];
    EAP_INFO added{};
    std::memcpy(basics, body.data() + 4, sizeof basics);
    // The second ext record follows both basic records and the first ext record, at 4 + 240 + 960
    // = 1204.
    std::memcpy(&added, body.data() + 4 + sizeof basics + sizeof(EAP_INFO), sizeof added);
    // The service's own entry is untouched and keeps its writer; the new one is the machine's.
    EXPECT_EQ(std::memcmp(&basics[0], &a.basic, sizeof a.basic), 0);
    EXPECT_STREQ(basics[1].ssid, "Quayside");
    EXPECT_STREQ(basics[1].name, "Quayside");
    EXPECT_EQ(basics[1].kind, uint32_t(vdlan::kKindShared));
    EXPECT_EQ(basics[1].authentication, uint32_t(vdlan::kAuthWpaPsk));  // this WZC reads a 32-byte key as WPA
    EXPECT_EQ(basics[1].encryption, uint32_t(vdlan::kEncAes));
    // WZC holds only the derived key, from which the passphrase cannot be recovered. The profile
    // made from it therefore carries the 32 bytes as 64 hexadecimal digits.
    EXPECT_EQ(std::string(platform::fieldText(added.keys[0].key)),
              hexOf(*sim::pskOf("quayside-passphrase", "Quayside")));
    xveradyn::PreferredList list;
    ASSERT_EQ(xveradyn::loadList(kAdapter, list), platform::kErrorSuccess);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.owners[0], kWriter);
    EXPECT_EQ(list.owners[1], 0u);

    ASSERT_EQ(vdtest::vdsim({"wzc-remove", kAdapter, "Meridian"}), 0);
    m = readMessage(body);
    EXPECT_EQ(m.command, uint32_t(ctl::kListChanged));
    ASSERT_EQ(body.size(), 4 + 1080u);
    EXPECT_STREQ(reinterpret_cast<const BASICPROFILE_INFO*>(body.data() + 4)->ssid, "Quayside");
    // A second removal finds nothing. The entry is thus gone from WZC's list as well, and the
    // service has not put it back from its own copy.
    EXPECT_NE(vdtest::vdsim({"wzc-remove", kAdapter, "Meridian"}), 0);
}

// The profiles of the visibility test; a viewer's child answers which of them it was told.
struct Seen {
    // The five profiles take bits 0 to 4, so the fault bits lie above them and the whole answer
    // still fits the eight bits of an exit status.
    static constexpr uint32_t kLeak = 0x40;       // key bytes of a profile it may not see
    static constexpr uint32_t kMalformed = 0x80;  // not a well-formed list message
};

// What a viewer's child reads with, made before the fork: the service's threads run, and one of
// them may hold the allocator's or the clock's lock when the test forks.
struct ViewerRoom {
    sockaddr_un address{};
    // The room is fixed at 64 KiB before the fork, because the child cannot safely allocate. A
    // longer message counts as malformed.
    std::vector<uint8_t> body = std::vector<uint8_t>(64 * 1024);
};

bool receiveAll(int fd, void* to, size_t size) {
    auto* bytes = static_cast<uint8_t*>(to);
    // A stream may deliver a message in pieces, so the loop goes on until the full size is there.
    // An interrupted call is repeated; a closed connection or another error gives false, with the
    // buffer possibly part filled.
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::recv(fd, bytes + done, size - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Run under the viewer's uid, with system calls and plain reads of memory only: reads one agent
// message and answers the bit of each profile it carries by SSID, plus the fault bits above.
int viewerChild(const std::vector<Profile>& profiles, uint32_t mayNotSee, ViewerRoom& room) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&room.address), sizeof room.address) != 0)
        return Seen::kMalformed;
    ctl::PIPE_MESSAGE header{};
    if (!receiveAll(fd, &header, sizeof header)) return Seen::kMalformed;
    // The size is checked against the buffer before anything is read into it, and must at least
    // cover the count.
    const size_t size = header.bodySize;
    if (header.command != ctl::kListChanged || size < 4 || size > room.body.size() ||
        !receiveAll(fd, room.body.data(), size))
        return Seen::kMalformed;
    const uint8_t* body = room.body.data();
    uint32_t n = 0;
    std::memcpy(&n, body, 4);
    // The product is formed in size_t, so a huge count cannot wrap round to a matching size. A
    // count of 0 with four bytes is a well-formed empty list.
    if (size != 4 + size_t(n) * 1080) return Seen::kMalformed;
    uint32_t seen = 0;
    for (uint32_t i = 0; i < n; ++i) {
        BASICPROFILE_INFO basic{};
        std::memcpy(&basic, body + 4 + i * sizeof basic, sizeof basic);
        for (size_t k = 0; k < profiles.size(); ++k)
            if (platform::sameText(basic.ssid, profiles[k].basic.ssid)) seen |= 1u << k;
    }
    // The search runs over the raw bytes of the whole message, not just the key fields, so a
    // hidden profile's key is found wherever it may have ended up.
    const std::string_view bytes(reinterpret_cast<const char*>(body), size);
    for (size_t k = 0; k < profiles.size(); ++k) {
        const KEY_SLOT& key = profiles[k].ext.keys[0];
        // The bit of profile k is picked out first: with a mask of 16, only k = 4 gives 1.
        // Profiles that the viewer may see are skipped, as their keys belong in the message.
        if ((mayNotSee >> k & 1) && bytes.find(std::string_view(key.key, key.length)) != std::string_view::npos)
            seen |= Seen::kLeak;
    }
    return int(seen);
}

TEST_F(ServiceTest, AgentIsToldOnlyWhatItsUserMaySee) {
    const uid_t nobody = vdtest::nobodyUid();
    const passwd* other = ::getpwnam("daemon");
    if (nobody == uid_t(-1) || !other) GTEST_SKIP() << "needs the users nobody and daemon";
    // The uid is copied out at once because getpwnam returns storage that a later call may
    // overwrite.
    const uid_t daemon = other->pw_uid;
    ASSERT_EQ(service_.start(), platform::kErrorSuccess);
    const uint32_t rootSession = openSession(0), nobodySession = openSession(nobody),
                   daemonSession = openSession(daemon);

    // Each value is 1 shifted by the profile's place in the list below, as viewerChild computes
    // it. Reordering the profiles means reordering these too.
    enum : uint32_t { kShared = 1, kLocal = 2, kNobodys = 4, kDaemons = 8, kRoots = 16, kAll = 31 };
    const std::vector<Profile> profiles = {
        pskProfile("Atrium", "atrium-shared-key", vdlan::kKindShared),
        pskProfile("Basement", "basement-local-key", vdlan::kKindLocal),
        pskProfile("Cellar", "cellar-nobody-key"),
        pskProfile("Dockyard", "dockyard-daemon-key"),
        pskProfile("Estate", "estate-root-key"),
    };
    const auto add = [&](size_t k, uid_t peer, uint32_t session) {
        EXPECT_EQ(send(ctl::kAddProfile, profileBody({profiles[k]}, 99), peer, session).result, 0u);
    };
    ViewerRoom room;
    std::filesystem::path pipe;
    ASSERT_EQ(platform::ipc::pipePath(ctl::kAgentPipe, pipe), platform::kErrorSuccess);
    room.address.sun_family = AF_UNIX;
    ASSERT_LT(pipe.native().size(), sizeof room.address.sun_path);
    std::memcpy(room.address.sun_path, pipe.c_str(), pipe.native().size());
    // Runs the viewer in a child under its own uid, because the agent pipe judges the reader by
    // the connection's peer. The mask names the profiles whose keys must not appear.
    const auto told = [&](uid_t viewer, uint32_t mayNotSee) {
        return vdtest::runChild([&] { return viewerChild(profiles, mayNotSee, room); }, viewer);
    };

    // Only another user's personal profile: a well-formed empty list.
    add(4, 0, rootSession);
    // 0 means that no profile was seen, no key leaked and the message was well formed. The agent
    // is still told of a change, but not what it was.
    EXPECT_EQ(told(nobody, kRoots), 0);

    add(0, 0, rootSession);
    add(1, 0, rootSession);
    add(2, nobody, nobodySession);
    add(3, daemon, daemonSession);
    // Four additions came before this read, yet one message shows all that the viewer may see. It
    // carries the list as it now stands, not one change after the other.
    EXPECT_EQ(told(nobody, kDaemons | kRoots), int(kShared | kLocal | kNobodys));

    // Each viewer takes the waiting change: make the next one.
    const auto touch = [&] {
        // Removing and adding the same profile leaves the same set behind but still counts as a
        // change, so the next viewer has a message to read.
        EXPECT_EQ(send(ctl::kRemoveProfile, profileBody({profiles[0]}), 0, rootSession).result, 0u);
        add(0, 0, rootSession);
    };
    touch();
    EXPECT_EQ(told(daemon, kNobodys | kRoots), int(kShared | kLocal | kDaemons));
    touch();
    // Root is told of everyone's personal profiles too. With an empty mask there is no key to
    // search for, so only the profile bits count.
    EXPECT_EQ(told(0, 0), int(kAll));

    // An administrator writing the list again, reordered, does not take the entries over.
    xveradyn::PreferredList list;
    ASSERT_EQ(xveradyn::loadList(kAdapter, list), platform::kErrorSuccess);
    std::vector<Profile> again;
    // The index is tested before it is lowered, so the loop runs from the last entry down to 0 and
    // does nothing for an empty list.
    for (size_t i = list.size(); i-- > 0;) again.push_back({list.basics[i], list.exts[i]});
    ASSERT_EQ(send(ctl::kWriteProfiles, profileBody(again), 0, rootSession).result, 0u);
    // Had the rewrite made root the owner, Cellar would now be hidden from the user nobody and its
    // bit would be missing.
    EXPECT_EQ(told(nobody, kDaemons | kRoots), int(kShared | kLocal | kNobodys));
}

}  // namespace
