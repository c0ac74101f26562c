/*
 * Gives the network management tests their surroundings: a device and a common library that answer
 * from plain fields, and a machine folder that holds the chips, their answers and their log.
 * Set-up hands both fakes to the library before starting it and keeps bare pointers, through which
 * a test changes the answers while the library runs. The scripted back-ends are reached only
 * through files: a test writes the answers, the chips log their calls, and reading the log also
 * empties it. Tear-down ends the library before it takes the fakes away.
 */
#include "tests/netmgmt/fixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/log_file.h"
#include "netmgmt/ip_settings.h"
#include "netmgmt/library_state.h"
#include "platform/text/text.h"

namespace nettest {

namespace fs = std::filesystem;

// The count goes in as the room and comes out as the full number. With three adapters and room for
// two, two entries are filled and the count says 3. A null list asks for the number only.
uint32_t FakeDevice::GetAdapterList(uint32_t type, uint32_t* count, ADAPTER_ENTRY* entries) {
    calls.push_back("GetAdapterList " + std::to_string(type) + " " + std::to_string(*count));
    if (listResult) return listResult;
    // Saved first, because the next line overwrites the caller's room.
    const uint32_t asked = *count;
    *count = uint32_t(adapters.size());
    for (uint32_t i = 0; entries && i < asked && i < adapters.size(); ++i) entries[i] = adapters[i];
    return 0;
}

uint32_t FakeDevice::GetAdapterDetail(const char*, ADAPTER_DETAIL* out) {
    if (detailResult) return detailResult;
    *out = detail;
    return 0;
}

uint32_t FakeDevice::SetAdapterEnable(const char* adapter, uint32_t enable) {
    calls.push_back("SetAdapterEnable " + std::string(adapter) + " " + std::to_string(enable));
    // enableResult applies only to switching on; switching off answers 5 whatever the test has
    // set.
    return enable ? enableResult : 0x5;
}

// The version is filled in even when versionResult reports a failure.
uint32_t FakeDevice::GetVerInfoByGuid(const char*, VERSION_INFO* info) {
    *info = driverVersion;
    return versionResult;
}

uint32_t FakeDevice::GetVerInfoByFile(const char* path, VERSION_INFO* info) {
    // Only the file's name is noted, because the folder in front of it can differ from machine to
    // machine.
    calls.push_back("GetVerInfoByFile " + fs::path(path).filename().string());
    if (wzcVersionResult) return wzcVersionResult;
    *info = wzcVersion;
    return 0;
}

uint32_t FakeDevice::SetAdapterIndicator(const char* adapter, uint32_t show) {
    calls.push_back("SetAdapterIndicator " + std::string(adapter) + " " + std::to_string(show));
    return indicatorResult;
}

uint32_t FakeDevice::GetVendoerInfo(const char*, uint32_t* type, uint32_t* flags) {
    // On failure neither the type nor the flags are touched.
    if (vendorResult) return vendorResult;
    *type = vendorType;
    *flags = vendorFlags;
    return 0;
}

uint32_t FakeDevice::ReloadDriver(const char* adapter) {
    calls.push_back("ReloadDriver " + std::string(adapter));
    return reloadResult;
}

uint32_t FakeCommon::GetProtectInfo(uint32_t (&record)[16]) {
    std::memcpy(record, protect, sizeof protect);
    return 0;
}

uint32_t FakeCommon::GetCiscoCompatiExt(uint32_t (&record)[3]) {
    if (ccxResult) return ccxResult;
    std::memcpy(record, ccx, sizeof ccx);
    return 0;
}

uint32_t FakeCommon::GetAppliedProfile(BASICPROFILE_INFO* out) {
    // The record is written only on success, which a test has to ask for, since the default result
    // is an error.
    if (appliedResult == 0) *out = applied;
    return appliedResult;
}

int32_t FakeCommon::GetProfileNum(uint32_t, uint32_t kind) {
    // The set total replaces only the count of both kinds together. The counts of one kind still
    // follow their lists, so a test can make the two disagree.
    if (kind == 0 && total) return *total;
    const size_t n = kind == 1 ? shared.size() : kind == 2 ? personal.size() : shared.size() + personal.size();
    return int32_t(n);
}

uint32_t FakeCommon::GetProfileInfo(uint32_t, uint32_t kind, uint32_t, uint32_t position, BASICPROFILE_INFO* out) {
    const auto& list = kind == 1 ? shared : personal;
    // Positions start at 0, so one equal to the size is already past the end.
    if (position >= list.size()) return 0xD0080001;
    *out = list[position];
    return 0;
}

uint32_t FakeCommon::GetProfileEapInfo(uint32_t, uint32_t id, EAP_INFO* out) {
    // An id listed as unreadable fails even if a record is stored for it. An id found in neither
    // place succeeds with a record of zeros.
    for (const uint32_t bad : unreadableEaps)
        if (bad == id) return 0xD0080013;
    const auto found = eaps.find(id);
    *out = found == eaps.end() ? EAP_INFO{} : found->second;
    return 0;
}

void NetTest::SetUp() {
    MachineTest::SetUp();
    // These folders must exist before a test installs chips or writes the ini file and the
    // answers.
    for (const char* folder : {"system", "chips", "bin"}) fs::create_directories(machine() / folder);
    vdlan::setProgramPath(machine() / "bin" / "netmgmt_tests");
    auto device = std::make_unique<FakeDevice>();
    auto common = std::make_unique<FakeCommon>();
    // Taken before ownership moves to the library, and valid until tear-down replaces the two
    // libraries.
    device_ = device.get();
    common_ = common.get();
    vdlan::setDeviceLibrary(std::move(device));
    vdlan::setCommonLibrary(std::move(common));
    // The reader always succeeds with an address that begins with 192, so the tests do not depend
    // on the host's own settings.
    vdlan::setIpSettingsReader([](const char*, IP_INFO& out, bool&) {
        out.address[0] = 192;
        return 0u;
    });
    // Comes after the fakes, the reader and the program path, so that starting already uses them.
    // The device calls that it makes are then cleared and do not count in a test.
    vdlan::startLibrary();
    device_->calls.clear();
}

void NetTest::TearDown() {
    // The library ends while both fakes still exist; only then are they and the other settings
    // reset, and the machine goes last.
    vdlan::endLibrary();
    vdlan::setIpSettingsReader({});
    vdlan::setCommonLibrary(nullptr);
    vdlan::setDeviceLibrary(nullptr);
    vdlan::setProgramPath({});
    MachineTest::TearDown();
}

// The fakes and their answers stay in place, so a test can change them or the ini file and see
// what a new start makes of it.
void NetTest::restartLibrary() { vdlan::startLibrary(); }

// The file is replaced as a whole, and it is closed by the end of the statement, so the library
// can read it straight away.
void NetTest::writeIni(const std::string& text) { std::ofstream(machine() / "bin" / "Veradyn.ini") << text; }

void NetTest::installChip(const std::string& chip, const std::string& variant) {
    // Overwriting lets a test put another variant in place of a chip that is already installed.
    fs::copy_file(fs::path(VDTEST_CHIPS) / variant / ("lib" + chip + ".so"),
                  machine() / "system" / ("lib" + chip + ".so"), fs::copy_options::overwrite_existing);
}

void NetTest::installAllChips() {
    for (const char* chip : {"vdchip00", "vdchip01", "vdchip02"}) installChip(chip);
}

void NetTest::writeAnswers(const std::string& text) { std::ofstream(machine() / "chips" / "answers.ini") << text; }

std::vector<std::string> NetTest::takeCalls() {
    const auto file = machine() / "chips" / "calls.log";
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // Closed before the removal, since some systems refuse to remove an open file. If no call was
    // logged there is no file, and the result is simply empty.
    in.close();
    fs::remove(file);
    return lines;
}

}  // namespace nettest
