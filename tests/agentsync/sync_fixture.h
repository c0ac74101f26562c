/*
 * Lets a CWzcSync work on the real profile store of a freshly made simulated machine, while the
 * rights, the host and the log around it can be set and read. A test saves networks with store(),
 * packs the list to apply with listBody() and hands it to sync_. It then reads the result from the
 * store through stored() or find(), from the notices in host_ and from the lines in log_. Both
 * sides are built from Net by makeRecords(), so equal networks give equal records. The machine
 * must exist before the library starts, and the library must end before the machine goes.
 */
#pragma once
// The agent's synchronisation on a fixture store: a machine from vdsim, the common library
// started, the store's own functions, and a child host and log that the test reads.
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "agent/sync/store_calls.h"
#include "agent/sync/wzc_sync.h"
#include "common/vdlancmn.h"
#include "platform/text/text.h"
#include "tests/support/machine.h"
#include "tests/support/profiles.h"
#include "tests/support/sim_machine.h"

namespace synctest {

// A log that keeps its lines, from any thread.
class KeptLog : public CLogFile {
public:
    KeptLog() { LogLevel = 5; }
    int WriteLog(CMsg& msg) override {
        std::lock_guard guard(lock_);
        // The text is copied into a string of its own, so the line outlives the message.
        lines_.emplace_back(msg.GetText());
        return 1;
    }
    // Returns a copy, so the caller can go through the lines while other threads go on writing.
    std::vector<std::string> lines() const {
        std::lock_guard guard(lock_);
        return lines_;
    }
    size_t count(const std::string& line) const {
        std::lock_guard guard(lock_);
        // Counts whole lines that are equal; a part of a line does not match.
        return size_t(std::count(lines_.begin(), lines_.end(), line));
    }
    bool has(const std::string& line) const { return count(line) > 0; }
    bool hasPrefix(const std::string& prefix) const {
        std::lock_guard guard(lock_);
        // rfind() from position 0 can match only at the very start, so this tests the beginning of
        // the line and does not search the rest.
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

private:
    // Mutable because the const readers have to take the lock too.
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// The store's functions as they are; the rights, the control-mode check and the calls of the
// logon update as the test sets them.
class TestStore : public vdagent::CLibraryStoreCalls {
public:
    uint32_t administrator = 1;
    uint32_t invalidFlags = 0;  // a profile with any of these flags cannot be carried
    uint32_t installStamp = 0, machineMode = 0, machineStatus = 0, userMode = 0, userStatus = 0, writeStatus = 0;
    std::vector<std::pair<uint32_t, uint32_t>> conversions;
    int writes = 0, deletedVersions = 0, locks = 0, unlocks = 0;

    // The call is counted and then passed on, so the real lock is still taken. The tests compare
    // locks with unlocks to see that they pair up.
    void LockProfiles(uint32_t milliseconds) override {
        ++locks;
        CLibraryStoreCalls::LockProfiles(milliseconds);
    }
    void UnlockProfiles() override {
        ++unlocks;
        CLibraryStoreCalls::UnlockProfiles();
    }
    uint32_t IsAdministrator() override { return administrator; }
    // One shared bit is enough. With invalidFlags at 0x0800, a profile with that bit is reported
    // as invalid whatever its other flags are.
    uint32_t IsInvalidProfile(uint32_t flags) override { return (flags & invalidFlags) != 0 ? 1 : 0; }
    uint32_t CheckInstallTimeStamp() override { return installStamp; }
    uint32_t DeleteProgVerReg(uint32_t) override { return ++deletedVersions, 0; }
    // Writes the mode even when machineStatus reports a failure, unlike the next method.
    uint32_t GetControlMode(uint32_t* mode) override { return *mode = machineMode, machineStatus; }
    uint32_t GetUserControlMode(uint32_t* mode) override {
        // On failure the caller's variable keeps its old value, so a caller that ignores the
        // status shows up in the test.
        if (userStatus == 0) *mode = userMode;
        return userStatus;
    }
    uint32_t ConvertAllUserProfiles(uint32_t mode, uint32_t vendor) override {
        // Only the arguments are recorded; no profile is converted.
        conversions.emplace_back(mode, vendor);
        return 0;
    }
    // Counts the write and returns the status the test has set, without passing the call to the
    // library.
    uint32_t WriteProfile() override { return ++writes, writeStatus; }
};

class FakeHost : public vdagent::ISyncHost {
public:
    // With these defaults an event is let through. Setting protectedFlag, or clearing poll, makes
    // the sync refuse it.
    bool protectedFlag = false, poll = true, answerYes = true;
    // The limit on the number of profiles, at which the sync stops adding new networks.
    int32_t items = 20;
    std::vector<vdkit::AGENT_NOTIFY> notices;
    std::vector<std::pair<uint32_t, uint32_t>> questions;

    bool isProtected() const override { return protectedFlag; }
    bool pollRunning() const override { return poll; }
    int32_t maxItems() const override { return items; }
    uint32_t vendorNumber() const override { return 3; }
    void sendSyncToMain(const vdkit::AGENT_NOTIFY& record) override { notices.push_back(record); }
    bool askYesNo(uint32_t text, uint32_t caption) override {
        questions.emplace_back(text, caption);
        return answerYes;
    }
};

// A network as the tests store it or list it in WZC.
struct Net {
    // The defaults describe a personal WPA2-PSK network that is not ad hoc, so an SSID alone is
    // enough for a complete Net.
    std::string ssid;
    uint32_t kind = vdlan::kKindPersonal;
    uint32_t adhoc = 0;
    std::string key = "meridian-2-secret";
    uint32_t authentication = vdlan::kAuthWpa2Psk;
};

inline void makeRecords(const Net& net, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    // The SSID is passed twice, since it also serves as the profile's name.
    vdtest::makePskProfile(net.ssid.c_str(), net.ssid.c_str(), net.key.c_str(), basic, ext);
    basic.kind = net.kind;
    basic.adhoc = net.adhoc;
    basic.icon = net.adhoc;
    basic.authentication = net.authentication;
    // The flags are worked out from the two records, so this comes after all the fields above are
    // set.
    basic.modeChkFlags = SelectModeChkFlg(&basic, &ext);
}

// The body of a list-changed message.
inline std::vector<uint8_t> listBody(const std::vector<std::pair<BASICPROFILE_INFO, EAP_INFO>>& entries) {
    const uint32_t n = uint32_t(entries.size());
    // The count is widened before the product, so the size is not computed in 32 bits.
    std::vector<uint8_t> body(4 + size_t(n) * 1080);
    std::memcpy(body.data(), &n, 4);
    for (uint32_t i = 0; i < n; ++i) {
        // All the basic records come first, then all the extended ones, not pairs. With two
        // entries the basic records are at 4 and 124 and the extended ones at 244 and 1204, in
        // 2164 bytes.
        std::memcpy(body.data() + 4 + i * 120, &entries[i].first, 120);
        std::memcpy(body.data() + 4 + n * 120 + i * 960, &entries[i].second, 960);
    }
    return body;
}
// No networks give a body of 4 bytes with a count of 0, which is not the same as a body of no
// bytes.
inline std::vector<uint8_t> listBody(const std::vector<Net>& nets) {
    std::vector<std::pair<BASICPROFILE_INFO, EAP_INFO>> entries(nets.size());
    for (size_t i = 0; i < nets.size(); ++i) makeRecords(nets[i], entries[i].first, entries[i].second);
    return listBody(entries);
}

// A stored profile as (kind, SSID, ad hoc), in a form that compares.
using Seen = std::tuple<uint32_t, std::string, uint32_t>;

class StoreTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_EQ(vdtest::vdsim({"init", machine().string()}), 0);
        vdlan::setProgramPath(std::filesystem::path(VDTEST_PROGRAM_DIR) / "Veradyn");
        ASSERT_EQ(VdlanCmnStart(), 1u);
        // Set only after the start has succeeded. If an assertion above ends SetUp() early,
        // TearDown() does not end a library that was never started.
        started_ = true;
    }
    void TearDown() override {
        if (started_) VdlanCmnEnd();
        vdlan::setProgramPath({});
        MachineTest::TearDown();
    }

    void store(const Net& net) {
        BASICPROFILE_INFO basic;
        EAP_INFO ext;
        makeRecords(net, basic, ext);
        // A failed assertion leaves only this helper. Callers that must stop as well wrap the call
        // in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(SetAllProfileInfo2(0, 1, 1, net.kind, &basic, &ext), 0u) << net.ssid;
    }
    // Every committed profile, shared ones first.
    std::vector<Seen> stored() {
        std::vector<Seen> out;
        for (uint32_t kind : {vdlan::kKindShared, vdlan::kKindPersonal}) {
            BASICPROFILE_INFO basic{};
            // The number of profiles is not asked for; the index runs up until the store returns
            // an error.
            for (uint32_t i = 0; GetProfileInfo(0, kind, 0, i, &basic) == 0; ++i)
                out.emplace_back(basic.kind, std::string(platform::fieldText(basic.ssid)), basic.adhoc);
        }
        // Sorted by kind, SSID and ad hoc, so that expected lists do not depend on the order in
        // the store.
        std::sort(out.begin(), out.end());
        return out;
    }
    // The stored profile of this SSID.
    bool find(const std::string& ssid, BASICPROFILE_INFO& basic, EAP_INFO& ext) {
        // Returns the first match, shared profiles before personal ones, and ignores ad hoc. The
        // caller's basic record is used for reading, so after a false result it may hold some
        // other profile.
        for (uint32_t kind : {vdlan::kKindShared, vdlan::kKindPersonal})
            for (uint32_t i = 0; GetProfileInfo(0, kind, 0, i, &basic) == 0; ++i)
                if (platform::fieldText(basic.ssid) == ssid) return GetProfileEapInfo(0, basic.profileId, &ext) == 0;
        return false;
    }

    TestStore store_;
    FakeHost host_;
    KeptLog log_;
    // Declared after the store, the host and the log, which it is handed when it is built.
    vdagent::CWzcSync sync_{store_, host_, log_};

private:
    bool started_ = false;
};

}  // namespace synctest
