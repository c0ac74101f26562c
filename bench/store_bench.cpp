// The store's reads as callers make them, on a machine folder made as the tests make
// one: 20 shared and 20 personal profiles.
//   ReadWholeList: two counts, then each profile by position (goal: under 4 ms).
//   LookupLastById: the last personal profile by id (goal: under 1.5 ms).
//   ReadEverySecurityRecord: each profile's security record by id.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "common/log_file.h"
#include "common/profile_records.h"
#include "common/profile_store.h"
#include "platform/time/clock.h"

namespace {

// Sets both the number of profiles made in each list and the counts that the reads expect.
constexpr uint32_t kEach = 20;

// Wall time as the host gives it; the stamp waits of the set-up are not slept.
class NoWaitClock final : public platform::Clock {
public:
    platform::FileTime now() override {
        // A FileTime counts units of 100 nanoseconds, so the nanoseconds since 1970 are divided by
        // 100 and added to the offset of that epoch: one second, 1,000,000,000 ns, becomes
        // 10,000,000 units.
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        return platform::FileTime::from(
            platform::kUnixEpochAsFileTime +
            uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100));
    }
    uint64_t tickCount() override {
        // The steady clock does not go back when the host's time is set, so differences between
        // ticks stay valid.
        return uint64_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    }
    void sleep(uint32_t) override {}
};

BASICPROFILE_INFO basicRecord(const std::string& name, uint32_t kind) {
    // The zeroed record and the limit of one byte less than the field keep both texts terminated;
    // a longer name would be cut.
    BASICPROFILE_INFO b{};
    b.recordSize = vdlan::kRecordPairSize;
    std::strncpy(b.name, name.c_str(), sizeof b.name - 1);
    std::strncpy(b.ssid, name.c_str(), sizeof b.ssid - 1);
    b.kind = kind;
    b.encryption = vdlan::kEncWep;
    b.securitySize = vdlan::kSecurityRecordSize;
    return b;
}

// A fresh machine folder with the pass phrase and the two lists.
class Machine {
public:
    Machine() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdbench.XXXXXX").string();
        // There is no benchmark state to report to at this point, so a failed set-up ends the
        // process.
        if (!::mkdtemp(pattern.data())) std::abort();
        folder_ = pattern;
        ::setenv("VERADYN_MACHINE", folder_.c_str(), 1);
        std::filesystem::create_directories(folder_ / "etc");
        std::ofstream(folder_ / "etc" / "cipher.phrase") << "Bench store phrase 0123456789a";
        std::filesystem::create_directories(folder_ / "Program");
        vdlan::setProgramPath(folder_ / "Program" / "Veradyn.exe");
        // The clock is in place before the first profile is saved, so the saves below do not
        // sleep.
        platform::setClock(&clock_);
        for (uint32_t kind : {vdlan::kKindShared, vdlan::kKindPersonal}) {
            for (uint32_t i = 0; i < kEach; ++i) {
                BASICPROFILE_INFO basic = basicRecord((kind == vdlan::kKindShared ? "S" : "P") + std::to_string(i),
                                                      kind);
                EAP_INFO ext{};
                ext.ip.dhcp = 1;
                // The length matches the five bytes copied next, the size of a 40-bit WEP key, in
                // keeping with the encryption set in basicRecord.
                ext.keys[0].length = 5;
                std::memcpy(ext.keys[0].key, "abcde", 5);
                if (SetAllProfileInfo2(0, 1, 1, kind, &basic, &ext) != vdlan::kSuccess) std::abort();
                // Read after the save, which fills in the id; the record went in with 0. Each
                // personal profile overwrites the value, so the id of P19 remains.
                if (kind == vdlan::kKindPersonal) lastPersonal_ = basic.profileId;
            }
        }
    }
    ~Machine() {
        // Takes the clock back before clock_ is destroyed, or the platform would keep a pointer to
        // a dead object.
        platform::setClock(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    uint32_t lastPersonal() const { return lastPersonal_; }

private:
    std::filesystem::path folder_;
    NoWaitClock clock_;
    uint32_t lastPersonal_ = 0;
};

// Built at the first call and shared by the benchmarks, which only read from it. They call this
// before their timed loop, so the 40 saves are not measured.
Machine& machine() {
    static Machine made;
    return made;
}

void ReadWholeList(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        const uint32_t shared = GetProfileNum(0, vdlan::kKindShared);
        const uint32_t personal = GetProfileNum(0, vdlan::kKindPersonal);
        // Guards the measurement: with fewer profiles the loops below would do less work and look
        // faster.
        if (shared != kEach || personal != kEach) state.SkipWithError("wrong count");
        BASICPROFILE_INFO out{};
        for (uint32_t p = 0; p < shared; ++p)
            benchmark::DoNotOptimize(GetProfileInfo(0, vdlan::kKindShared, 0, p, &out));
        for (uint32_t p = 0; p < personal; ++p)
            benchmark::DoNotOptimize(GetProfileInfo(0, vdlan::kKindPersonal, 0, p, &out));
    }
}
BENCHMARK(ReadWholeList)->Unit(benchmark::kMillisecond);

void LookupLastById(benchmark::State& state) {
    const uint32_t id = machine().lastPersonal();
    for (auto _ : state) {
        BASICPROFILE_INFO out{};
        // The id selects the profile here, with kind and position left at 0. The id that comes
        // back is compared too, so a wrong record does not pass as a successful lookup.
        if (GetProfileInfo(0, 0, id, 0, &out) != vdlan::kSuccess || out.profileId != id)
            state.SkipWithError("lookup failed");
    }
}
BENCHMARK(LookupLastById)->Unit(benchmark::kMillisecond);

void ReadEverySecurityRecord(benchmark::State& state) {
    machine();
    for (auto _ : state) {
        EAP_INFO ext{};
        for (uint32_t i = 0; i < kEach; ++i) {
            // Relies on the ids that a fresh store gives out: with 20 profiles in each list they
            // run from 0x1001 to 0x1014 and from 0x2001 to 0x2014. If the set-up saved profiles in
            // another way, these numbers would have to follow.
            benchmark::DoNotOptimize(GetProfileEapInfo(0, 0x1001 + i, &ext));
            benchmark::DoNotOptimize(GetProfileEapInfo(0, 0x2001 + i, &ext));
        }
    }
}
BENCHMARK(ReadEverySecurityRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
