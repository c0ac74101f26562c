// The cost of a scan through the export that the programs call, on a simulated machine of its
// own whose adapter hears 100 networks.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "netmgmt/library_state.h"
#include "netmgmt/scan_records.h"
#include "platform/ndis/records.h"
#include "sim/machine/air.h"
#include "sim/machine/machine.h"

// Declared by hand, with C linkage. The linker compares only the name, so a change to the export's
// parameters must be repeated here.
extern "C" uint32_t ScanNetwork(const char*, uint32_t, uint32_t*, NETWORK_ENTRY**);

namespace {

// The same id names the adapter in the hardware file, in the scan call and in the linked state;
// they must agree.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// Networks in the three bands, every fourth one a WPA2-PSK network, some sharing an SSID.
std::string hardware(int networks) {
    std::string json = R"({"adapters": [{"guid": ")" + std::string(kAdapter) +
                       R"(", "pci": {"vendor": "8086", "device": "4222", "subsystem": "10058086"},
        "mac": "00:1B:77:00:00:01", "bands": ["b", "g", "a"], "driver": {"service": "w", "file": "w.sys"}}],
        "networks": [)";
    for (int i = 0; i < networks; ++i) {
        static constexpr const char* kTypes[] = {"b", "g", "a"};
        const char* type = kTypes[i % 3];
        // Every third network is in the 5 GHz band, on channels 36 to 64 in steps of 4: i = 5
        // gives 36 + 4 * 5 = 56. The others use 1 to 11: i = 12 gives 2.
        const int channel = i % 3 == 2 ? 36 + 4 * (i % 8) : 1 + i % 11;
        char entry[512];
        // Names repeat after 70, so of 100 networks the last 30 share the SSIDs 00 to 29, while
        // the BSSID carries the whole index and stays distinct. Networks of one name can differ in
        // security: 0 is WPA2-PSK, 70 is open.
        std::snprintf(
            entry, sizeof entry,
            R"(%s{"ssid": "Network-%02d", "bssid": "02:00:00:00:%02X:%02X", "channel": %d, "type": "%s", "signal": %d%s})",
            i ? "," : "", i % 70, i / 256, i % 256, channel, type, -40 - i % 50,
            i % 4 == 0 ? R"(, "auth": "wpa2-psk", "cipher": "ccmp", "passphrase": "harbour-passphrase")" : "");
        json += entry;
    }
    return json + "]}";
}

class Machine : public benchmark::Fixture {
public:
    void SetUp(benchmark::State& state) override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdbench.XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so pattern holds the real folder
        // name afterwards.
        if (!::mkdtemp(pattern.data())) state.SkipWithError("no machine folder");
        folder_ = pattern;
        ::setenv("VERADYN_MACHINE", folder_.c_str(), 1);
        // Both calls answer non-zero on failure; when the hardware file cannot be written, the air
        // is not created.
        if (sim::replaceFile(sim::hardwarePath(), hardware(int(state.range(0))), 0644) || sim::createAir())
            state.SkipWithError("no machine");
        vdlan::setCurrentAdapter(kAdapter);
    }
    void TearDown(benchmark::State&) override {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

private:
    std::filesystem::path folder_;
};

void scans(benchmark::State& state) {
    for (auto _ : state) {
        uint32_t count = 0;
        NETWORK_ENTRY* list = nullptr;
        // An empty list counts as a failure, so that a scan which found nothing is not reported as
        // a fast one.
        if (ScanNetwork(kAdapter, 0, &count, &list) != 0 || count == 0) state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(list);
        // The caller owns the list. Freeing it is inside the timed loop and so part of the
        // measured cost.
        std::free(list);
    }
}

BENCHMARK_DEFINE_F(Machine, ScanNetwork)(benchmark::State& state) { scans(state); }
// The argument reaches SetUp as state.range(0), the number of networks written to the hardware
// file.
BENCHMARK_REGISTER_F(Machine, ScanNetwork)->Arg(100)->Unit(benchmark::kMicrosecond);

// Joined to a WPA2-PSK network: the link's queries are answered beside the list.
BENCHMARK_DEFINE_F(Machine, ScanNetworkWhileLinked)(benchmark::State& state) {
    // Done before the timed loop. The SSID and pass phrase are those of network 0 in the hardware
    // file, and the key is derived from both, so a change there must be made here too.
    const platform::HostError done = sim::updateWorld([](sim::World& w) {
        sim::AdapterState& s = w.state.adapter(kAdapter);
        s.ssid = "Network-00";
        s.applied.auth = sim::AuthMode::Wpa2Psk;
        s.applied.encryption = sim::Encryption::Aes;
        const auto psk = sim::pskOf("harbour-passphrase", "Network-00");
        if (psk) s.applied.pmk = sim::digestOf(*psk);
        return platform::kErrorSuccess;
    });
    if (done) state.SkipWithError("no link");
    scans(state);
}
BENCHMARK_REGISTER_F(Machine, ScanNetworkWhileLinked)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
