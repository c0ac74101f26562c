// A chip back-end for the tests: it writes every call to $VERADYN_MACHINE/chips/calls.log and
// answers as $VERADYN_MACHINE/chips/answers.ini tells it, in the section of its own name:
//   VenInitialize=0xD0040004        every call answers this
//   VenActiveProfile=0xD001000A,0   the n-th call the n-th value, the last one repeated
//   VenGetStatus.security=4         a value the call writes back
// Built once per chip name and once per entry point left out (VDTEST_LACK).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "netmgmt/ven_contract.h"
#include "platform/core/machine.h"
#include "platform/ini/ini.h"
#include "platform/text/text.h"

// C linkage keeps the plain names, so an entry point can be looked up by name in the loaded
// library. The visibility attribute exports it even when the build hides symbols by default.
#define CHIP_API extern "C" __attribute__((visibility("default")))
#define STR2(x) #x
// The extra step expands the argument before it is turned into text. STR2 used directly would give
// the macro's own name, not its value.
#define STR(x) STR2(x)

namespace {

// The build must define VDTEST_CHIP. The name is both the section read from answers.ini and the
// first word of each log line, which tells several back-ends apart in one log.
constexpr const char* kChip = STR(VDTEST_CHIP);

void record(const std::string& line) {
    const auto folder = platform::machineFolder() / "chips";
    // The file is opened for appending and closed again for each line, so several libraries can
    // write in turn and a line is on file when the call returns. If it cannot be opened, the line
    // is dropped silently.
    if (FILE* f = std::fopen((folder / "calls.log").c_str(), "a")) {
        std::fprintf(f, "%s %s\n", kChip, line.c_str());
        std::fclose(f);
    }
}

std::string answerText(const std::string& key) {
    // The empty default makes a missing key and an empty value look the same to the callers.
    return platform::ini::getPrivateProfileString(kChip, key, "", platform::machineFolder() / "chips" / "answers.ini");
}

// The answer of the call's n-th use.
uint32_t answer(const std::string& key, uint32_t fallback = 0) {
    // Uses are counted per key, so a call's return value and the values it writes back advance
    // separately. The counts last as long as the library stays loaded.
    static std::map<std::string, size_t> uses;
    const std::string text = answerText(key);
    // Without a scripted text the use is not counted.
    if (text.empty()) return fallback;
    std::vector<std::string> values;
    std::stringstream in(text);
    for (std::string v; std::getline(in, v, ',');) values.push_back(v);
    // For 0xD001000A,0 the first call has n = 0 and gets 0xD001000A, the second has n = 1 and gets
    // 0, and the third is held at index 1 and gets 0 again. The text is not empty here, so there
    // is at least one value and size() - 1 cannot wrap.
    const size_t n = uses[key]++;
    // Base 0 accepts both decimal and 0x numbers; text that is not a number reads as 0.
    return uint32_t(std::strtoul(values[std::min(n, values.size() - 1)].c_str(), nullptr, 0));
}

// The size is the field's width in 16-bit units, not in bytes.
std::string wide(const char16_t* text, size_t size) {
    return platform::toUtf8(platform::fieldText(std::span<const char16_t>(text, size)));
}

// Runs when the library is loaded, before an entry point can be called, so the log shows a load
// even if nothing is called afterwards. The machine folder must be in place by then.
__attribute__((constructor)) void loaded() { record("load"); }
__attribute__((destructor)) void unloaded() { record("unload"); }

}  // namespace

CHIP_API uint32_t VenInitialize(const char* adapter, uint32_t vendor, uint32_t mode) {
    // The adapter name goes straight into a string, so it must not be null.
    record("VenInitialize " + std::string(adapter) + " " + std::to_string(vendor) + " " + std::to_string(mode));
    return answer("VenInitialize");
}
CHIP_API uint32_t VenRelease() {
    record("VenRelease");
    // Release is logged but has a fixed answer; answers.ini cannot make it fail.
    return 0;
}
CHIP_API uint32_t VenGetStatus(STATUS_RECORD* status) {
    record("VenGetStatus");
    // The present value is the fallback, so the caller's record stays as it was unless a test
    // scripts this key.
    status->securityState = answer("VenGetStatus.security", status->securityState);
    return answer("VenGetStatus");
}
CHIP_API uint32_t VenWriteProfile(uint32_t count, const BASICPROFILE_INFO*, const EAP_INFO*) {
    record("VenWriteProfile " + std::to_string(count));
    return answer("VenWriteProfile");
}
CHIP_API uint32_t VenActiveProfile(const BASICPROFILE_INFO*, const EAP_INFO*) {
    record("VenActiveProfile");
    return answer("VenActiveProfile");
}
CHIP_API uint32_t VenReActiveProfile(const BASICPROFILE_INFO*, const EAP_INFO*) {
    record("VenReActiveProfile");
    return answer("VenReActiveProfile");
}
CHIP_API uint32_t VenAddProfile(uint32_t position, const BASICPROFILE_INFO*, const EAP_INFO*) {
    record("VenAddProfile " + std::to_string(position));
    return answer("VenAddProfile");
}
CHIP_API uint32_t VenRemoveProfile(const BASICPROFILE_INFO*, const EAP_INFO*) {
    record("VenRemoveProfile");
    return answer("VenRemoveProfile");
}
CHIP_API uint32_t VenIsSsoInstall() { return 0; }
#if !defined(VDTEST_LACK_VenIsSimInstall)
// Built with VDTEST_LACK_VenIsSimInstall defined, the library has no such symbol, and a lookup by
// name fails as it would for a chip without it.
CHIP_API uint32_t VenIsSimInstall() { return 0; }
#endif
CHIP_API uint32_t VenChangeConfig(uint32_t command, uint32_t size, void* data) {
    std::string line = "VenChangeConfig " + std::to_string(command) + " " + std::to_string(size);
    // The data is read only when the command and the size both fit a known layout. Anything else
    // is logged by its command and size alone, so a wrong size does not lead to a read past the
    // caller's buffer.
    if ((command == 3 || command == 5) && size == sizeof(VEN_ADAPTER_CONFIG)) {
        const auto& config = *static_cast<const VEN_ADAPTER_CONFIG*>(data);
        line += " " + wide(config.adapter, 40) + " " + std::to_string(config.value1) + " " +
                std::to_string(config.value2);
    } else if (command == 0 && size == 12) {
        // Twelve bytes are three 32-bit words, logged in decimal.
        const auto* words = static_cast<const uint32_t*>(data);
        line += " " + std::to_string(words[0]) + " " + std::to_string(words[1]) + " " + std::to_string(words[2]);
    }
    record(line);
    return answer("VenChangeConfig");
}
CHIP_API uint32_t VenGetPacList(uint32_t* count, PAC_ENTRY*) {
    record("VenGetPacList");
    *count = 0;
    // The count is set to 0 whatever the answer, and the entries are left untouched.
    return answer("VenGetPacList");
}
#if !defined(VDTEST_LACK_VenWriteInfolog)
CHIP_API uint32_t VenWriteInfolog() { return 0; }
#endif

// The Intel extras.
CHIP_API uint32_t IntelFuncInitialize(const char* adapter) {
    record("IntelFuncInitialize " + std::string(adapter));
    return answer("IntelFuncInitialize");
}
CHIP_API uint32_t IntelGetRadioStatus(uint32_t* on) {
    *on = answer("IntelGetRadioStatus.on", 1);
    // This query leaves no line in the log, unlike IntelGetRadioHwStatus. The radio counts as on
    // unless the .on key says otherwise.
    return answer("IntelGetRadioStatus");
}
CHIP_API uint32_t IntelGetRadioHwStatus(uint32_t* on, uint32_t flag) {
    record("IntelGetRadioHwStatus " + std::to_string(flag));
    *on = answer("IntelGetRadioHwStatus.on", 1);
    return answer("IntelGetRadioHwStatus");
}
CHIP_API uint32_t IntelChangeRf(uint32_t on) {
    record("IntelChangeRf " + std::to_string(on));
    return answer("IntelChangeRf");
}
// IntelGetDetailInfo writes the security state and the power when told.
CHIP_API uint32_t IntelGetDetailInfo(CONNECTION_DETAILS* details) {
    record("IntelGetDetailInfo");
    details->securityState = answer("IntelGetDetailInfo.security", details->securityState);
    // The power is signed while answers are unsigned. The casts there and back keep the bits, so a
    // negative power survives when no key is set.
    details->txPower = int32_t(answer("IntelGetDetailInfo.power", uint32_t(details->txPower)));
    return answer("IntelGetDetailInfo");
}
CHIP_API uint32_t IntelSetRadioBand(uint32_t mode) {
    record("IntelSetRadioBand " + std::to_string(mode));
    return answer("IntelSetRadioBand");
}
CHIP_API uint32_t IntelGetRadioBand(uint32_t* mode) {
    *mode = answer("IntelGetRadioBand.mode", 0x110);
    return answer("IntelGetRadioBand");
}
CHIP_API uint32_t IntelGetAssociate(uint32_t*) { return 0; }
CHIP_API uint32_t IntelAddExcludeList(const BASICPROFILE_INFO*) { return 0; }
CHIP_API uint32_t IntelGet5gSupport(uint32_t* answerOut) {
    *answerOut = answer("IntelGet5gSupport.answer", 1);
    return answer("IntelGet5gSupport");
}
CHIP_API uint32_t IntelGetSignalParam(int32_t* rssi) {
    *rssi = int32_t(answer("IntelGetSignalParam.rssi", uint32_t(-50)));
    // The -50 passes through as 4294967246 and becomes -50 again. A negative number in answers.ini
    // works too, since strtoul accepts the sign and wraps in the same way.
    return answer("IntelGetSignalParam");
}
CHIP_API uint32_t IntelGetAPI() { return 7; }

// The Atheros extras.
// AtherosGetDetailInfo writes the encryption when told.
CHIP_API uint32_t AtherosGetDetailInfo(CONNECTION_DETAILS* details) {
    record("AtherosGetDetailInfo");
    details->encryption = answer("AtherosGetDetailInfo.encryption", details->encryption);
    return answer("AtherosGetDetailInfo");
}
CHIP_API uint32_t AtherosGetActiveProfileName(char* name) {
    record("AtherosGetActiveProfileName");
    // At most 32 characters and the closing zero are written, so the caller's buffer needs 33
    // bytes. The text is taken whole: commas do not split it and repeated calls get the same name.
    std::snprintf(name, 33, "%s", answerText("AtherosGetActiveProfileName.name").c_str());
    return answer("AtherosGetActiveProfileName");
}
CHIP_API uint32_t AtherosActiveDefaultProfile(uint32_t on) {
    record("AtherosActiveDefaultProfile " + std::to_string(on));
    return answer("AtherosActiveDefaultProfile");
}

// The service back-end's extras.
CHIP_API uint32_t SvcEnableAdapter(const SVC_ADAPTER_ENABLE* r) {
    record("SvcEnableAdapter " + wide(r->adapter, 40) + " " + std::to_string(r->on));
    return answer("SvcEnableAdapter");
}
// The value follows the fixed part: a number, or wide text of valueLength bytes.
CHIP_API uint32_t SvcParamAdapter(const SVC_ADAPTER_PARAM* r) {
    uint32_t number = 0;
    // Copying avoids reading a number from an address that may not be aligned for it. The four
    // bytes are read for text values as well, so the record must have at least four bytes behind
    // its fixed part.
    std::memcpy(&number, r->value, sizeof number);
    // Type 4 is logged as a decimal number. For text, valueLength is in bytes and is halved to get
    // 16-bit units, so 12 bytes are 6 units.
    const std::string value = r->valueType == 4 ? std::to_string(number)
                                                : wide(reinterpret_cast<const char16_t*>(r->value), r->valueLength / 2);
    record("SvcParamAdapter " + wide(r->adapter, 40) + " " + std::to_string(r->word1) + " " + std::to_string(r->word2) +
           " " + wide(r->name, 130) + " " + std::to_string(r->valueType) + " " + std::to_string(r->valueLength) + " " +
           value);
    return answer("SvcParamAdapter");
}
