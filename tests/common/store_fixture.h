/*
 * Lets tests drive the profile store and then look at the result from outside. SetUp prepares the
 * machine and installs a fake whose find hands out plain function pointers; what those functions
 * receive is copied into a list of calls, and their answers come from a map. Plain functions carry
 * no object, so they reach the fake through one static pointer that SetUp sets and TearDown
 * clears, which allows one fake at a time. The write helpers go through the exported call, while
 * the readers look straight at the registry keys or through the store, so a test can compare both
 * views.
 */
#pragma once
// A machine with the cipher's pass phrase, the library log on at Debug level in the
// test's program folder, and a network library stand-in whose answers the test sets.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/library.h"
#include "common/network_binding.h"
#include "common/profile_records.h"
#include "common/profile_registry.h"
#include "common/profile_store.h"
#include "platform/core/error.h"
#include "platform/registry/registry.h"
#include "tests/common/program_fixture.h"

namespace vdtest {

// The entry points of the network management library, answered by the test.
class FakeNetwork final : public vdlan::NetworkBinding {
public:
    // The records are copies taken during the call, so a test can still check them when the
    // caller's buffers are gone. For the entry points that take no position it stays 0.
    struct Call {
        std::string name;
        uint32_t position = 0;
        BASICPROFILE_INFO basic{};
        EAP_INFO ext{};
    };
    std::map<std::string, ERROR_CODE> answers;  // missing: 0
    std::set<std::string> missing;              // entry points the library lacks
    std::vector<Call> calls;

    // A name in missing wins over an entry in answers. The last error is set along with the null
    // result because the library logs that code: the tests look for error.code=7f, which is 127.
    void* find(const char* name) override {
        if (missing.count(name)) {
            platform::setLastError(platform::kErrorProcNotFound);
            return nullptr;
        }
        const std::string n = name;
        // Each through the type the library calls it by, so a signature that drifts fails here.
        if (n == vdlan::kAddProfile) return reinterpret_cast<void*>(vdlan::AddProfileProc{&add});
        if (n == vdlan::kWriteProfile) return reinterpret_cast<void*>(vdlan::WriteProfileProc{&write});
        if (n == vdlan::kRemoveProfile) return reinterpret_cast<void*>(vdlan::ProfilePairProc{&remove});
        if (n == vdlan::kActiveProfile) return reinterpret_cast<void*>(vdlan::ProfilePairProc{&active});
        if (n == vdlan::kReActiveProfile) return reinterpret_cast<void*>(vdlan::ProfilePairProc{&reactive});
        platform::setLastError(platform::kErrorProcNotFound);
        return nullptr;
    }

    static FakeNetwork* current;

private:
    // Shared end of the five entry points. The call is recorded even when the answer is an error,
    // and the null checks let write pass no records, which then stay zeroed.
    static ERROR_CODE record(const char* name, uint32_t position, const BASICPROFILE_INFO* b, const EAP_INFO* e) {
        Call call;
        call.name = name;
        call.position = position;
        if (b) call.basic = *b;
        if (e) call.ext = *e;
        current->calls.push_back(call);
        const auto it = current->answers.find(name);
        return it == current->answers.end() ? vdlan::kSuccess : it->second;
    }
    static ERROR_CODE add(uint32_t position, const BASICPROFILE_INFO* b, const EAP_INFO* e) {
        return record(vdlan::kAddProfile, position, b, e);
    }
    static ERROR_CODE remove(const BASICPROFILE_INFO* b, const EAP_INFO* e) {
        return record(vdlan::kRemoveProfile, 0, b, e);
    }
    static ERROR_CODE active(const BASICPROFILE_INFO* b, const EAP_INFO* e) {
        return record(vdlan::kActiveProfile, 0, b, e);
    }
    static ERROR_CODE reactive(const BASICPROFILE_INFO* b, const EAP_INFO* e) {
        return record(vdlan::kReActiveProfile, 0, b, e);
    }
    static ERROR_CODE write() { return record(vdlan::kWriteProfile, 0, nullptr, nullptr); }
};

struct Profile {
    BASICPROFILE_INFO basic{};
    EAP_INFO ext{};
};

// Copies at most size - 1 characters into zeroed records, so name and SSID stay terminated even
// when they are cut. Tests count on the 5-byte key in slot 0: a length of 5 read back later shows
// that the security record travelled with the profile. With id 0 an append hands out the next
// number.
inline Profile makeProfile(const char* name, const char* ssid, uint32_t kind, uint32_t adhoc = 0, uint32_t id = 0) {
    Profile p;
    p.basic.recordSize = vdlan::kRecordPairSize;
    p.basic.profileId = id;
    std::strncpy(p.basic.name, name, sizeof p.basic.name - 1);
    std::strncpy(p.basic.ssid, ssid, sizeof p.basic.ssid - 1);
    p.basic.kind = kind;
    p.basic.adhoc = adhoc;
    p.basic.encryption = vdlan::kEncWep;
    p.basic.securitySize = vdlan::kSecurityRecordSize;
    p.ext.ip.dhcp = p.ext.ip.dnsAuto = p.ext.ip.winsAuto = 1;
    p.ext.keys[0].length = 5;
    std::memcpy(p.ext.keys[0].key, "abcde", 5);
    return p;
}

// An 802.1X profile of the EAP type with the credential source.
inline Profile makeEapProfile(const char* name, const char* ssid, uint32_t kind, uint32_t type, uint32_t source,
                              uint32_t auth = vdlan::kAuthWpa, uint32_t enc = vdlan::kEncTkip) {
    Profile p = makeProfile(name, ssid, kind);
    p.basic.authentication = auth;
    p.basic.encryption = enc;
    p.ext.eap.ieee8021x = 1;
    p.ext.eap.eapType = type;
    p.ext.eap.typeDataLength = vdlan::kEapTypeDataSize;
    p.ext.eap.typeData.tls.source = source;
    return p;
}

class StoreTest : public ProgramTest {
protected:
    using Key = platform::registry::Key;
    using Hive = platform::registry::Hive;
    using Access = platform::registry::Access;

    void SetUp() override {
        ProgramTest::SetUp();
        writePhrase("Store test phrase 0123456789ab");
        writeIni("[vdlancmnLog]\nLogLevel=4\n");
        vdlan::configureLibraryLog();
        vdlan::openProfileMutex();
        FakeNetwork::current = &network_;
        // Comes after current is set, because record follows that pointer without a check as soon
        // as the library calls an entry point.
        vdlan::setNetworkBinding(&network_);
    }
    void TearDown() override {
        // The binding goes before current and before network_ is destroyed with the fixture, so
        // the library is not left pointing at a fake that no longer exists.
        vdlan::setNetworkBinding(nullptr);
        FakeNetwork::current = nullptr;
        ProgramTest::TearDown();
    }

    void writePhrase(const std::string& text) const {
        std::filesystem::create_directories(machine() / "etc");
        std::ofstream(machine() / "etc" / "cipher.phrase", std::ios::binary | std::ios::trunc) << text;
    }
    void removePhrase() const { std::filesystem::remove(machine() / "etc" / "cipher.phrase"); }

    // Personal profiles lie in the current user's hive; any other kind, shared or local, is looked
    // up in the machine's.
    static Hive hiveOf(uint32_t kind) { return kind == vdlan::kKindPersonal ? Hive::CurrentUser : Hive::LocalMachine; }
    static std::string listPath(const char* list = vdlan::kProfilesList) {
        return std::string(vdlan::kStoreRootPath) + "\\" + list;
    }

    // Appends one profile without the back-end; answers the status, the id lands in p.
    static ERROR_CODE append(uint32_t kind, Profile& p, uint32_t bSaved = 0) {
        // The second argument is the number of profiles and the third is 1 for an append, 0 for a
        // replacement of the list.
        return SetAllProfileInfo2(bSaved, 1, 1, kind, &p.basic, &p.ext);
    }
    // Replaces a list with these profiles (ids kept where their store bits match).
    static ERROR_CODE replace(uint32_t kind, std::vector<Profile>& profiles, uint32_t bSaved = 0) {
        // The exported call takes two parallel arrays, so the pairs are split here; index i in
        // both belongs to the same profile.
        std::vector<BASICPROFILE_INFO> basics;
        std::vector<EAP_INFO> exts;
        for (const Profile& p : profiles) {
            basics.push_back(p.basic);
            exts.push_back(p.ext);
        }
        const ERROR_CODE st = SetAllProfileInfo2(bSaved, uint32_t(profiles.size()), 0, kind, basics.data(),
                                                 exts.data());
        for (size_t i = 0; i < profiles.size(); ++i) profiles[i].basic.profileId = basics[i].profileId;
        return st;
    }

    // The profile key names of a list, in order.
    static std::vector<std::string> keyNames(uint32_t kind, const char* list = vdlan::kProfilesList) {
        std::vector<std::string> names;
        Key key;
        // A list that cannot be opened gives the same empty result as a list without profiles.
        if (Key::open(hiveOf(kind), listPath(list), Access::Read, key) != platform::kErrorSuccess) return names;
        std::string name;
        for (uint32_t i = 0; key.enumSubKey(i, name) == platform::kErrorSuccess; ++i) names.push_back(name);
        return names;
    }
    static Key profileKey(uint32_t kind, const std::string& name, const char* list = vdlan::kProfilesList) {
        Key key;
        static_cast<void>(Key::open(hiveOf(kind), listPath(list) + "\\" + name, Access::All, key));  // no key: invalid
        return key;
    }
    // Holds the last id handed out: after ids 0x2001 to 0x2003 the tests expect 0x2003. A list
    // that does not open gives 0.
    static uint32_t idControl(uint32_t kind, const char* list = vdlan::kProfilesList) {
        Key key;
        uint32_t value = 0;
        if (Key::open(hiveOf(kind), listPath(list), Access::Read, key) == platform::kErrorSuccess)
            key.readDword("IdControl", value);
        return value;
    }
    static void setIdControl(uint32_t kind, uint32_t value) {
        Key key;
        ASSERT_EQ(Key::create(hiveOf(kind), listPath(), key), platform::kErrorSuccess);
        ASSERT_EQ(key.setDword("IdControl", value), platform::kErrorSuccess);
    }

    // Every readable basic record of a list by position, read through the store
    // opened for reading (so that nothing is deleted on the way).
    static std::vector<BASICPROFILE_INFO> records(uint32_t kind, uint32_t bSaved = 0) {
        std::vector<BASICPROFILE_INFO> out;
        CProfileRegistry store;
        if (store.Open(bSaved, kind, 0) != 0) return out;
        for (uint32_t p = 0;; ++p) {
            BASICPROFILE_INFO b{};
            const ERROR_CODE st = store.ReadProfile(0, p, &b, nullptr);
            // A broken profile keeps its key in a store opened for reading, so it uses up position
            // p and the walk goes on at p + 1. Any other error ends the walk, the end of the list
            // included.
            if (st == vdlan::kErrBrokenDelete) continue;
            if (st != 0) break;
            out.push_back(b);
        }
        return out;
    }
    static std::vector<std::string> names(uint32_t kind, uint32_t bSaved = 0) {
        std::vector<std::string> out;
        for (const auto& b : records(kind, bSaved)) out.emplace_back(b.name);
        return out;
    }
    static std::vector<uint32_t> ids(uint32_t kind, uint32_t bSaved = 0) {
        std::vector<uint32_t> out;
        for (const auto& b : records(kind, bSaved)) out.push_back(b.profileId);
        return out;
    }

    std::string logText() const { return contents(logFile()); }
    bool logged(const std::string& text) const { return logText().find(text) != std::string::npos; }

    // Moves the manual clock forward to a FILETIME value.
    void moveClockTo(uint64_t fileTime) {
        const uint64_t now = platform::clock().now().value();
        ASSERT_GE(fileTime, now);
        // FILETIME counts units of 100 ns and the clock takes milliseconds, so the gap is divided
        // by 10000 and rounded up: a gap of 1 gives (1 + 9999) / 10000 = 1 ms. The clock thus
        // lands on the target or less than a millisecond after it, not before.
        clock_.advance((fileTime - now + 9999) / 10000);
    }

    FakeNetwork network_;
};

// Being inline, the definition can stand in a header that several sources include, and they still
// share one pointer.
inline FakeNetwork* FakeNetwork::current = nullptr;

}  // namespace vdtest
