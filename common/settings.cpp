// Settings values of the machine and the user, one export per value.
#include "common/settings.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "common/data_cipher.h"
#include "common/library_state.h"
#include "common/network_library.h"
#include "common/process_routines.h"
#include "common/profile_registry.h"
#include "platform/core/error.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

namespace vdlan {
namespace {

using platform::registry::Access;
using platform::registry::Hive;
using platform::registry::Key;

// The parent of the version keys: findOldVersion looks through its subkeys, and
// deleteVersionSettings opens V2.0 beneath it.
constexpr const char* kProductPath = "SOFTWARE\\KORVINE\\Veradynite";
// Whole arrays, terminator included. The password's size is the exact length of its plaintext in
// the store; the log file's size is a bound that the text read back must stay below.
constexpr std::size_t kPasswordField = sizeof(SILENT_IMPORT_PARAM::SIPwd);
constexpr std::size_t kLogFileField = sizeof(SILENT_IMPORT_PARAM::LogFile);

CLogFile& log() { return libraryLog(); }

// Reduces the host's code to yes or no. Callers answer kErrRegOpen for a no, so the host's own
// reason does not reach their log lines.
bool openBase(Hive hive, bool write, Key& out) { return openStoreRoot(hive, write, out) == platform::kErrorSuccess; }

// A missing value is an error here, unlike the user's value in takeUserMode, where absence starts
// the check for old data. The 1-41 lines are logged for that caller too, not just for
// GetControlMode.
ERROR_CODE readMachineMode(uint32_t& mode) {
    Key base;
    if (!openBase(Hive::LocalMachine, false, base)) {
        log().Error("1-41-1 Failed to initialize class.ret=%x.", kErrRegOpen);
        return kErrRegOpen;
    }
    if (const platform::HostError code = base.readDword("CtrlCode", mode); code != platform::kErrorSuccess) {
        log().Error("6-4-1 Failed to get control mode.code=%x.ret=%x.", code.code(), kErrRegRead);
        log().Error("1-41-2 error.ret=%x.", kErrRegRead);
        return kErrRegRead;
    }
    return kSuccess;
}

// A secret stored enciphered: exactly size bytes of plaintext into out.
ERROR_CODE readSecret(const Key& key, const char* name, void* out, std::size_t size) {
    uint32_t type = 0;
    std::vector<uint8_t> stored;
    if (key.readValue(name, type, stored) != platform::kErrorSuccess) return kErrRegRead;
    const CDataCipher cipher;
    if (!cipher.HasPhrase()) return kErrOutOfMemory;
    // SecretBytes wipes its buffer when it is freed, so the plaintext is cleared on each return
    // below, the refused length included.
    SecretBytes plain;
    if (const ERROR_CODE status = cipher.decipher(stored, plain); status != kSuccess) return status;
    // Only the exact length is taken. A shorter record would make the copy read past its end, and
    // a longer one has another layout than the caller's. As the copy is the last step, out is
    // untouched on every failure.
    if (plain.size() != size) return kErrRegRead;
    std::memcpy(out, plain.data(), size);
    return kSuccess;
}

// Enciphers the full size bytes, whatever the field holds after a terminator, because readSecret
// refuses any other length. A field must therefore be written and read with the same size:
// changing the size of PROTECT_INFO or SIPwd makes values already stored unreadable.
ERROR_CODE writeSecret(const Key& key, const char* name, const void* data, std::size_t size) {
    const CDataCipher cipher;
    if (!cipher.HasPhrase()) return kErrOutOfMemory;
    std::vector<uint8_t> stored;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (const ERROR_CODE status = cipher.encipher({bytes, size}, stored); status != kSuccess) return status;
    if (key.setValue(name, platform::registry::REG_BINARY, stored) != platform::kErrorSuccess) return kErrRegWrite;
    return kSuccess;
}

ERROR_CODE storeProtectInfo(const PROTECT_INFO& info) {
    Key base;
    if (!openBase(Hive::LocalMachine, true, base)) return kErrRegOpen;
    // sizeof applied to a reference gives the size of the record it refers to, the same size
    // readProtectInfo asks for.
    const ERROR_CODE status = writeSecret(base, "Context", &info, sizeof info);
    if (status != kSuccess) log().Error("6-9-1 Failed to set protect_info.ret=%x.", status);
    return status;
}

// An argument refused, logged with the export's tag.
ERROR_CODE refused(const char* tag) {
    log().Error(tag, kErrBadArgument);
    return kErrBadArgument;
}

// An adapter's name as one key name: a separator would address another key.
bool isKeyName(const char* name) { return name && *name && !std::strchr(name, '\\'); }

// A subkey of the machine's base key, opened or created for writing; a failed create is
// logged with the failure's format (code, status).
ERROR_CODE createMachineKey(const char* name, const char* failure, Key& out) {
    Key base;
    // Answered without a log line of its own; the exports that lead here log the status they get
    // back.
    if (!openBase(Hive::LocalMachine, true, base)) return kErrRegOpen;
    if (const platform::HostError code = base.createSubKey(name, out); code != platform::kErrorSuccess) {
        log().Error(failure, code.code(), kErrRegOpen);
        return kErrRegOpen;
    }
    return kSuccess;
}

// ---- control mode

ERROR_CODE writeMachineMode(uint32_t mode) {
    Key base;
    if (!openBase(Hive::LocalMachine, true, base)) {
        log().Error("1-42-1 error.ret=%x.", kErrRegOpen);
        return kErrRegOpen;
    }
    if (const platform::HostError code = base.setDword("CtrlCode", mode); code != platform::kErrorSuccess) {
        log().Error("6-6-1 Failed to set ctrlmode.code=%x.ret=%x.", code.code(), kErrRegWrite);
        log().Error("1-42-1 error.ret=%x.", kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

// The mode the user's profiles were converted for; then the machine's mode becomes the user's.
ERROR_CODE takeUserMode(uint32_t& mode) {
    // The order matters: the user's old mode is read before the machine's mode replaces it. With 1
    // stored for the user and 2 for the machine, this call answers 1 and stores 2; the next call
    // answers 2. A caller can thus see a change of mode only once.
    Key base;
    if (!openBase(Hive::CurrentUser, true, base)) {
        log().Error("1-43-1 Failed to initialize class.ret=%x.", kErrRegOpen);
        return kErrRegOpen;
    }
    uint32_t machine = 0;
    ERROR_CODE status = readMachineMode(machine);
    if (status != kSuccess) {
        log().Error("6-7-1 Failed to get ctrlmode.ret=%x.", status);
        // An unreadable machine mode counts as 0 and the work goes on: the user's mode is still
        // read and then replaced by 0. The failure stays in status and is returned at the end, so
        // mode may be filled although the call answers an error.
        machine = 0;
    } else {
        log().Info("6-7-2 Successed to get ctrlmode(%x).", machine);
    }
    const platform::HostError code = base.readDword("CtrlCode", mode);
    if (code == platform::kErrorSuccess) {
        log().Info("6-7-4 Successed to get user ctrlmode(%x).", mode);
    } else if (code == platform::kErrorFileNotFound) {
        log().Info("Before CheckConvert...");
        // Reached when the user has no stored mode yet. The check runs before the value is written
        // below; once that write succeeds, later calls find the value and skip the check. Its
        // result is only logged, and the user then counts as being in the machine's mode.
        const uint32_t converted = checkOldVersionData();
        log().Info("CheckConvert returned code(%x).", converted);
        mode = machine;
    } else {
        log().Error("6-7-3 Failed to get user ctrlmode.code=%x.", code.code());
        // Takes the place of an earlier failure to read the machine's mode. The user's value is
        // still overwritten below.
        status = kErrRegRead;
    }
    // A failed write is logged but does not change the answer. The old value then stays, and the
    // next call reads it again.
    if (const platform::HostError written = base.setDword("CtrlCode", machine); written != platform::kErrorSuccess)
        log().Error("6-7-5 Failed to set user ctrlmode in getting user ctrlmode.code=%x.", written.code());
    if (status != kSuccess) log().Error("1-43-2 error.ret=%x.", status);
    return status;
}

// Stores the mode without comparing it with the machine's and without the check for old data.
// Since the value exists afterwards, a later takeUserMode does not run that check either.
ERROR_CODE writeUserMode(uint32_t mode) {
    log().Info("1-44-2 Try to set user control mode(%x).", mode);
    Key base;
    if (!openBase(Hive::CurrentUser, true, base)) {
        log().Error("1-44-1 Failed to initialize class.ret=%x.", kErrRegOpen);
        return kErrRegOpen;
    }
    if (const platform::HostError code = base.setDword("CtrlCode", mode); code != platform::kErrorSuccess) {
        log().Error("6-8-1 Failed to set user ctrlmode.code=%x.ret=%x.", code.code(), kErrRegWrite);
        log().Error("1-44-3 error.ret=%x.", kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

// ---- settings protection

// A machine without the value reads as a cleared record.
ERROR_CODE readProtectInfo(PROTECT_INFO& out) {
    // Cleared before anything can fail, so a caller that gets an error finds zeros and not its old
    // contents.
    out = PROTECT_INFO{};
    Key base;
    if (!openBase(Hive::LocalMachine, false, base)) return kErrRegOpen;
    uint32_t size = 0;
    // Without buffers this only asks whether the value exists. Just file-not-found counts as
    // absence; any other failure goes on to readSecret, which turns it into an error instead of an
    // empty record.
    if (base.queryValue("Context", nullptr, nullptr, &size) == platform::kErrorFileNotFound) return kSuccess;
    PROTECT_INFO info{};
    const ERROR_CODE status = readSecret(base, "Context", &info, sizeof info);
    if (status != kSuccess) {
        log().Error("6-10-1 Failed to query protect_info.ret=%x.", status);
        log().Error("1-15-1 error.ret=%x.", status);
        return status;
    }
    out = info;
    // The local copy is no longer needed and is cleared. The caller's record keeps the plaintext,
    // and wiping that is up to the caller. On the failing return above, info still holds its
    // zeros, since readSecret fills it only on success.
    wipeMemory(&info, sizeof info);
    return kSuccess;
}

// ---- Cisco options

ERROR_CODE readCiscoOptions(CCX_OPTION& out) {
    Key base;
    if (!openBase(Hive::LocalMachine, true, base)) return kErrRegOpen;
    Key ccx;
    if (const platform::HostError code = base.openSubKey("CiscoOption", Access::All, ccx);
        code != platform::kErrorSuccess) {
        // The two cases differ only in the log level. Both answer kErrRegAbsent, which
        // GetCiscoCompatiExt passes on without another error line.
        if (code == platform::kErrorFileNotFound)
            log().Info("6-3-1 CCX key not found.code=%x.ret=%x.", code.code(), kErrRegAbsent);
        else log().Error("6-3-1 Failed to open CCX key.code=%x.ret=%x.", code.code(), kErrRegAbsent);
        return kErrRegAbsent;
    }
    struct Field {
        const char* name;
        uint32_t* value;
        const char* failure;
    };
    const Field fields[] = {
        {"EnableCcx", &out.EnableCcx, "6-3-2 CCX param not found.code=%x.ret=%x."},
        {"EnableRadioMgr", &out.EnableRadioMgr, "6-3-3 Failed to get CCX radiomgr status.code=%x.ret=%x."},
        {"EnableMixedCell", &out.EnableMixedCell, "6-3-4 Failed to get CCX mixedcell status.code=%x.ret=%x."},
    };
    // Each value goes straight into the caller's record, and the first failure ends the loop. If
    // EnableRadioMgr cannot be read, EnableCcx is already new while EnableMixedCell still holds
    // what the caller had there.
    for (const Field& field : fields) {
        if (const platform::HostError code = ccx.readDword(field.name, *field.value); code != platform::kErrorSuccess) {
            log().Error(field.failure, code.code(), kErrRegRead);
            return kErrRegRead;
        }
    }
    return kSuccess;
}

// The values are written one after another with no way back: when a later one fails, the earlier
// ones keep their new contents.
ERROR_CODE storeCiscoOptions(const CCX_OPTION& option) {
    Key ccx;
    if (const ERROR_CODE status = createMachineKey("CiscoOption", "6-5-1 error.code=%x.ret=%x.", ccx);
        status != kSuccess)
        return status;
    const std::pair<const char*, uint32_t> values[] = {{"EnableCcx", option.EnableCcx},
                                                       {"EnableRadioMgr", option.EnableRadioMgr},
                                                       {"EnableMixedCell", option.EnableMixedCell}};
    // Numbers the log tag by position, starting at 2 because 6-5-1 belongs to the create above. A
    // failure of EnableRadioMgr, the second entry, is logged as 6-5-3, so the order of the table
    // is part of the log's meaning.
    int point = 2;
    for (const auto& [name, value] : values) {
        if (const platform::HostError code = ccx.setDword(name, value); code != platform::kErrorSuccess) {
            log().Error("6-5-%d error.code=%x.ret=%x.", point, code.code(), kErrRegWrite);
            return kErrRegWrite;
        }
        ++point;
    }
    return kSuccess;
}

// Stores the options, then tells the network management library.
ERROR_CODE changeCiscoOptions(const CCX_OPTION& option) {
    // The registry comes first here, the reverse of changeSso. If the library's function is
    // missing or refuses, the call fails but the new options stay stored, and readCiscoOptions
    // will return them.
    if (const ERROR_CODE stored = storeCiscoOptions(option); stored != kSuccess) {
        log().Error("1-40-2 error.ret=%x.", stored);
        return stored;
    }
    platform::HostError code;
    const auto change = networkEntry<ChangeCcxOptionProc>(kChangeCcxOption, code);
    if (!change) {
        log().Error("1-40-3 error.code=%x.ret=%x.", code.code(), kErrMissingFunction);
        return kErrMissingFunction;
    }
    if (const uint32_t status = change(&option); status != kSuccess) {
        log().Error("1-40-4 Failed to change ccx option.code=%x.", status);
        // The library's own status is passed on unchanged, so callers may see values other than
        // the codes of this module.
        return status;
    }
    return kSuccess;
}

// ---- silent import

// The record is not cleared first.
ERROR_CODE readSilentImport(SILENT_IMPORT_PARAM& out) {
    // Fields are filled in the order they are read, and a failure leaves the earlier ones set.
    // When EnableLog or LogFile fails, SIPwd already holds the plain password, so a caller has to
    // wipe the record after an error too.
    Key base;
    if (!openBase(Hive::LocalMachine, true, base)) return kErrRegOpen;
    Key silent;
    if (const platform::HostError code = base.openSubKey("SilentImport", Access::All, silent);
        code != platform::kErrorSuccess) {
        log().Warn("2-34-1 auto-import key not found.code=%x.ret=%x.", code.code(), kErrRegAbsent);
        return kErrRegAbsent;
    }
    if (const platform::HostError code = silent.readDword("EnableSI", out.EnableSI); code != platform::kErrorSuccess) {
        log().Error("2-34-2 auto-import param error.code=%x.ret=%x.", code.code(), kErrRegRead);
        return kErrRegRead;
    }
    if (const platform::HostError code = silent.readDword("SIProtype", out.SIProtype);
        code != platform::kErrorSuccess) {
        log().Error("2-34-3 auto-import type error.code=%x.ret=%x.", code.code(), kErrRegRead);
        return kErrRegRead;
    }
    if (const ERROR_CODE read = readSecret(silent, "SIPwd", out.SIPwd, kPasswordField); read != kSuccess) {
        log().Error("2-34-4 error.ret=%x.", read);
        return read;
    }
    // The deciphered bytes fill the whole field and may come without a terminator. Forcing the
    // last byte limits the password to kPasswordField - 1 characters and keeps later string
    // functions inside the field.
    out.SIPwd[kPasswordField - 1] = '\0';
    if (const platform::HostError code = silent.readDword("EnableLog", out.EnableLog);
        code != platform::kErrorSuccess) {
        log().Error("2-34-5 error.code=%x.ret=%x.", code.code(), kErrRegRead);
        return kErrRegRead;
    }
    std::string file;
    const platform::HostError code = silent.readString("LogFile", file);
    // The text must be shorter than the field to leave room for its terminator: a length of
    // kLogFileField - 1 passes, kLogFileField does not. A text that is too long is logged with
    // host code 0, because the read itself succeeded.
    if (code != platform::kErrorSuccess || file.size() >= kLogFileField) {
        log().Error("2-34-6 error.code=%x.ret=%x.", code.code(), kErrRegRead);
        return kErrRegRead;
    }
    platform::copyToField(out.LogFile, file);
    return kSuccess;
}

// Writes in the order readSilentImport reads, stopping at the first failure and leaving the
// earlier values in place. The key is created when missing, so after one successful call the
// reader no longer answers kErrRegAbsent.
ERROR_CODE storeSilentImport(const SILENT_IMPORT_PARAM& param) {
    Key silent;
    if (const ERROR_CODE status = createMachineKey("SilentImport", "2-33-1 error.code=%x.ret=%x.", silent);
        status != kSuccess)
        return status;
    // Logs its own failure with the given point number and answers whether the value was written.
    // Through the || below, a failed EnableSI keeps SIProtype from being written at all.
    const auto dword = [&](const char* name, uint32_t value, int point) {
        const platform::HostError code = silent.setDword(name, value);
        if (code != platform::kErrorSuccess)
            log().Error("2-33-%d error.code=%x.ret=%x.", point, code.code(), kErrRegWrite);
        return code == platform::kErrorSuccess;
    };
    if (!dword("EnableSI", param.EnableSI, 2) || !dword("SIProtype", param.SIProtype, 3)) return kErrRegWrite;
    // writeSecret does not log; SetSilentImportParam reports the status in its 1-38-3 line.
    if (const ERROR_CODE written = writeSecret(silent, "SIPwd", param.SIPwd, kPasswordField); written != kSuccess)
        return written;
    if (!dword("EnableLog", param.EnableLog, 4)) return kErrRegWrite;
    const auto* file = reinterpret_cast<const uint8_t*>(param.LogFile);
    // The whole field is stored, so the data is kLogFileField bytes long whatever the length of
    // the text in it.
    if (const platform::HostError code = silent.setValue("LogFile", platform::registry::REG_SZ, {file, kLogFileField});
        code != platform::kErrorSuccess) {
        log().Error("2-33-5 error.code=%x.ret=%x.", code.code(), kErrRegWrite);
        return kErrRegWrite;
    }
    return kSuccess;
}

// ---- single sign-on

uint32_t readSsoState() {
    // 0 stands for a state that could not be read. It cannot be mistaken for a state written by
    // changeSso, which stores 1 for off and 2 for on.
    Key base;
    uint32_t state = 0;
    if (!openBase(Hive::LocalMachine, false, base)) {
        log().Error("1-62-1 Failed to get SSO status.ret=%x.", kErrRegOpen);
        return 0;
    }
    if (const platform::HostError code = base.readDword("SSO_Status", state); code != platform::kErrorSuccess) {
        log().Error("6-11-2 Failed to get SSO value.code=%x.ret=%x.", code.code(), kErrRegRead);
        log().Error("1-62-1 Failed to get SSO status.ret=%x.", kErrRegRead);
        return 0;
    }
    return state;
}

// The network management library first; the value only once it took the change.
bool changeSso(uint32_t on) {
    platform::HostError code;
    const auto change = networkEntry<ChangeSsoProc>(kChangeSso, code);
    if (!change) {
        log().Error("failed to change SSO ->%d .code=%x.ret=%x.", int(on), code.code(), kErrMissingFunction);
        return false;
    }
    // This function answers nonzero for success, the opposite of the one changeCiscoOptions calls.
    // On a refusal the registry is left alone, so SSO_Status keeps the state the library still
    // has.
    if (change(on) == 0) {
        log().Error("failed to change SSO ->%d .", int(on));
        return false;
    }
    Key base;
    // Starts as the open failure, so a base key that does not open goes straight to the shared
    // 1-61-1 line. By then the library has already switched: false from here on means that only
    // the stored state lags behind.
    ERROR_CODE status = kErrRegOpen;
    if (openBase(Hive::LocalMachine, true, base)) {
        // Any nonzero argument counts as on: 0 stores 1, while 1 and 7 both store 2. The argument
        // must not be stored as it is, since readSsoState would return 0 for off, its answer for
        // an unreadable state.
        const platform::HostError written = base.setDword("SSO_Status", on != 0 ? 2 : 1);
        status = written == platform::kErrorSuccess ? kSuccess : kErrRegWrite;
        if (status != kSuccess) log().Error("6-12-2 Failed to set SSO value.code=%x.ret=%x.", written.code(), status);
    }
    if (status != kSuccess) {
        log().Error("1-61-1 Failed to set SSO status.ret=%x.", status);
        return false;
    }
    return true;
}

// ---- switch setting

uint32_t readSwitchMode() {
    // Falls back to 1 both for a missing key and for an unreadable value, with a warning instead
    // of an error. In runSwitchTool, mode 1 is the one that passes "Disable".
    Key key;
    if (const platform::HostError code = Key::open(Hive::LocalMachine, std::string(kStoreRootPath) + "\\Switch",
                                                   Access::Read, key);
        code != platform::kErrorSuccess) {
        log().Warn("1-19-1 warn.code=%x.ret=%x.", code.code(), kErrRegOpen);
        return 1;
    }
    uint32_t mode = 1;
    if (const platform::HostError code = key.readDword("SwitchInfo", mode); code != platform::kErrorSuccess) {
        log().Warn("1-19-2 warnning.code=%x.ret=%x.", code.code(), kErrRegRead);
        return 1;
    }
    return mode;
}

// Runs the switch tool for the mode; true when it was started.
bool runSwitchTool(uint32_t mode) {
    // Indexed by the mode: 0 passes "Enable", 1 "Disable" and 2 "VenAPI". The order of the entries
    // is therefore fixed by the callers' numbers.
    const char* const arguments[] = {"Enable", "Disable", "VenAPI"};
    // For mode 1 the network library is told before the tool starts. If its function cannot be
    // found, the call ends here and no tool runs.
    if (mode == 1) {
        platform::HostError code;
        const auto change = networkEntry<ChangeUtySettingProc>(kChangeUtySetting, code);
        if (!change) {
            log().Error("1-20-1 Failed to get proc_address of changeconfig in set switch mode.code=%x", code.code());
            return false;
        }
        // 0 is success here, unlike the answer of the single sign-on function. A refusal is only
        // logged: the tool still starts, and the caller's answer depends on that start alone.
        if (const uint32_t answer = change(1); answer != 0)
            log().Error("1-20-2 Failed to WriteProfile in set switch mode.code=%x", answer);
    }
    bool started = false;
    // Keeps the index inside the table. Mode 3 or higher starts no tool and answers false, but
    // still reaches the call below.
    if (mode < std::size(arguments)) {
        const std::string args[] = {arguments[mode]};
        started = runTool("vdlanswt", args, true);
    }
    // Done whether or not the tool started, and without influence on the answer.
    if (mode != 1) terminateAcuProcess();
    return started;
}

// ---- agent icon per adapter

std::string interfaceKey(const char* adapter) { return std::string(kStoreRootPath) + "\\Interfaces\\" + adapter; }

// Shown (1) when the adapter's key is missing and when its value cannot be read.
uint32_t readShowAgent(const char* adapter) {
    Key key;
    if (Key::open(Hive::LocalMachine, interfaceKey(adapter), Access::Read, key) != platform::kErrorSuccess) return 1;
    // The stored number is returned as it is, not inverted: storeShowAgent writes the caller's
    // value unchanged, so 1 under DisableTray is the shown state. Anyone inverting one side must
    // invert the other and deal with the values already stored.
    uint32_t value = 1;
    if (const platform::HostError code = key.readDword("DisableTray", value); code != platform::kErrorSuccess) {
        log().Warn("1-21-2 warnning.code=%x.ret=%x.", code.code(), kErrRegRead);
        return 1;
    }
    return value;
}

// Goes down one level at a time so that each failure has its own log tag. The root key must
// already exist, as it is only opened; Interfaces and the adapter's key are created. The adapter
// must have passed isKeyName, or a backslash in it would lead to a deeper key.
bool storeShowAgent(const char* adapter, uint32_t value) {
    Key base;
    if (const platform::HostError code = Key::open(Hive::LocalMachine, kStoreRootPath, Access::All, base);
        code != platform::kErrorSuccess) {
        log().Error("1-22-1 error.code=%x.ret=%x.", code.code(), kErrRegOpen);
        return false;
    }
    Key interfaces;
    if (const platform::HostError code = base.createSubKey("Interfaces", interfaces); code != platform::kErrorSuccess) {
        log().Error("1-22-2 error.code=%x.ret=%x.", code.code(), kErrRegCreate);
        return false;
    }
    Key key;
    if (const platform::HostError code = interfaces.createSubKey(adapter, key); code != platform::kErrorSuccess) {
        log().Error("1-22-3 error.code=%x.ret=%x.", code.code(), kErrRegCreate);
        return false;
    }
    if (const platform::HostError code = key.setDword("DisableTray", value); code != platform::kErrorSuccess) {
        log().Error("1-22-4 error.code=%x.ret=%x.", code.code(), kErrRegWrite);
        return false;
    }
    return true;
}

// ---- logon user and install time

// 1 when sid is not the user recorded last (a machine that never recorded one, or whose
// record cannot be read, counts as another user's); sid is then recorded.
uint32_t checkLogonUser(const char* sid) {
    Key base;
    // An empty sid counts as another user and is not recorded, so the sid stored last survives
    // such a call.
    if (!*sid || !openBase(Hive::LocalMachine, true, base)) return 1;
    std::string stored;
    platform::HostError code = platform::kErrorSuccess;
    try {
        code = base.readString("LogonUserSid", stored);
    } catch (const std::bad_alloc&) {
        // The record is left alone on this path: the function returns before the write below.
        log().Error("6-2-2 error.ret=%x.", kErrOutOfMemory);
        return 1;
    }
    // Stays 1 unless a record was read and matches exactly, case included. With A recorded, a call
    // for B answers 1 and records B; the next call for B answers 0. The answer thus reports a
    // change of user once.
    uint32_t differs = 1;
    if (code == platform::kErrorSuccess) {
        differs = stored == sid ? 0 : 1;
        if (differs) log().Warn("another user=%s.", stored.c_str());
    } else {
        log().Error("6-2-1 error.code=%x.ret=%x.", code.code(), kErrRegRead);
        log().Warn("failed to Query username =%d.", int(code.code()));
    }
    // Written even when nothing differs. A failed write answers 1 even for the same user, so 0
    // means both that the sid matched and that it is recorded.
    if (const platform::HostError written = base.setString("LogonUserSid", sid); written != platform::kErrorSuccess) {
        log().Error("6-2-5 error.code=%x.ret=%x.", written.code(), kErrRegWrite);
        return 1;
    }
    return differs;
}

// Compares the recorded install time with the last write of the user's base key. Every failure on
// the way answers false, so true is given only when both times could be read.
bool installNewerThanUser() {
    Key machine;
    if (!openBase(Hive::LocalMachine, false, machine)) {
        log().Error("1-57-1 Failed to open HKLM Veradynite VX.X for read.");
        return false;
    }
    uint32_t type = 0;
    std::vector<uint8_t> stamp;
    // The length is checked first because the copy below reads bytes 4 to 7.
    if (machine.readValue("InstallTS", type, stamp) != platform::kErrorSuccess || stamp.size() != 8) {
        log().Error("2-52-1 Failed to get installed time_stamp.");
        return false;
    }
    uint32_t installHigh = 0;
    // Takes the upper half of the 64-bit stamp, which has its low half first. memcpy is used
    // because a byte buffer promises no alignment for a uint32_t.
    std::memcpy(&installHigh, stamp.data() + 4, 4);
    Key user;
    if (!openBase(Hive::CurrentUser, true, user)) {
        log().Warn("1-57-3 Not found or failed to open HKCU Veradynite VX.X for write.");
        return false;
    }
    platform::registry::KeyInfo info;
    if (const platform::HostError code = user.info(info); code != platform::kErrorSuccess) {
        log().Error("2-52-2 Failed to get time_stamp.code=%x.ret=%x.", code.code(), kErrRegRead);
        log().Error("1-57-4 Failed to get time_stamp of HKCU Veradynite VX.X.");
        return false;
    }
    // Only the upper halves are compared, and equality is not newer: 6 against 5 is true, 5
    // against 5 is false whatever the lower halves hold.
    return installHigh > info.lastWrite.high;
}

// Empties the V2.0 key but keeps the key itself and any value not named below. If the product key
// or V2.0 does not open, nothing is deleted and the answer is kErrRegOpen.
ERROR_CODE deleteVersionSettings(Hive hive) {
    Key product;
    if (Key::open(hive, kProductPath, Access::All, product) != platform::kErrorSuccess) return kErrRegOpen;
    Key base;
    if (product.openSubKey("V2.0", Access::All, base) != platform::kErrorSuccess) return kErrRegOpen;
    std::vector<std::string> subKeys;
    std::string name;
    // The names are collected before anything is deleted. Deleting inside this loop would shift
    // the index: once entry 0 is gone, the former entry 1 takes its place and the step to i = 1
    // would skip it.
    for (uint32_t i = 0; base.enumSubKey(i, name) == platform::kErrorSuccess; ++i) subKeys.push_back(name);
    // Best effort: what cannot be deleted stays, and the call still answers 0.
    for (const std::string& subKey : subKeys) static_cast<void>(base.deleteTree(subKey));
    // Context is deleted for the machine only, the hive where storeProtectInfo writes it. CtrlCode
    // exists in both hives and is deleted in either case.
    if (hive == Hive::LocalMachine) static_cast<void>(base.deleteValue("Context"));
    static_cast<void>(base.deleteValue("CtrlCode"));
    log().Write("1-58-1 Complete to delete old user profile info.");
    return kSuccess;
}

// 0, or the host error when the product key cannot be opened with all access.
platform::HostError findOldVersion(Hive hive, uint32_t& version) {
    Key product;
    if (const platform::HostError code = Key::open(hive, kProductPath, Access::All, product);
        code != platform::kErrorSuccess)
        return code;
    std::string name;
    // The first matching name ends the search, so with both versions present the order of
    // enumeration decides. With neither, the answer is still success and version keeps what the
    // caller put there; a caller must set it beforehand to tell the cases apart.
    for (uint32_t i = 0; product.enumSubKey(i, name) == platform::kErrorSuccess; ++i) {
        if (platform::equalNoCase(name, "V1.0")) {
            // The major number sits in the top byte: V1.0 gives 1 << 24, and V2.0 below gives 2 <<
            // 24.
            version = 0x1000000;
            return platform::kErrorSuccess;
        }
        if (platform::equalNoCase(name, "V2.0")) {
            version = 0x2000000;
            return platform::kErrorSuccess;
        }
    }
    return platform::kErrorSuccess;
}

}  // namespace
}  // namespace vdlan

// The doors: check the arguments, call the work above, answer.
using namespace vdlan;

extern "C" {

VDLANCMN_API ERROR_CODE GetControlMode(uint32_t* mode) {
    if (!mode) return kErrBadArgument;
    return readMachineMode(*mode);
}

VDLANCMN_API ERROR_CODE SetControlMode(uint32_t mode) { return writeMachineMode(mode); }

// Not a plain query: takeUserMode also replaces the user's stored mode, so two calls in a row can
// give different answers.
VDLANCMN_API ERROR_CODE GetUserControlMode(uint32_t* mode) {
    if (!mode) return kErrBadArgument;
    return takeUserMode(*mode);
}

VDLANCMN_API ERROR_CODE SetUserControlMode(uint32_t mode) { return writeUserMode(mode); }

VDLANCMN_API ERROR_CODE GetProtectInfo(PROTECT_INFO* out) {
    if (!out) return kErrBadArgument;
    return readProtectInfo(*out);
}

VDLANCMN_API ERROR_CODE SetProtectInfo(const PROTECT_INFO* info) {
    if (!info) return kErrBadArgument;
    const ERROR_CODE status = storeProtectInfo(*info);
    if (status != kSuccess) log().Error("1-16-1 error.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE ResetProtectInfo() {
    // Stores a cleared record, enciphered like any other, instead of deleting the value.
    // readProtectInfo gives zeros in both cases, but here it has to decipher them first.
    const ERROR_CODE status = storeProtectInfo(PROTECT_INFO{});
    if (status != kSuccess) log().Error("1-17-1 error.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE GetCiscoCompatiExt(CCX_OPTION* out) {
    if (!out) return refused("1-39-1 error.ret=%x.");
    const ERROR_CODE status = readCiscoOptions(*out);
    // An absent key is an expected state which the reader has already logged, so it is passed on
    // without an error line.
    if (status != kSuccess && status != kErrRegAbsent) log().Error("1-39-2 Failed to get CCX param.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE SetCiscoCompatiExt(const CCX_OPTION* option) {
    if (!option) return refused("1-40-1 error.ret=%x.");
    return changeCiscoOptions(*option);
}

VDLANCMN_API ERROR_CODE GetSilentImportParam(SILENT_IMPORT_PARAM* out) {
    if (!out) return refused("1-37-1 error.ret=%x.");
    const ERROR_CODE status = readSilentImport(*out);
    if (status != kSuccess && status != kErrRegAbsent) log().Error("1-37-2 error.ret=%x.", status);
    return status;
}

VDLANCMN_API ERROR_CODE SetSilentImportParam(const SILENT_IMPORT_PARAM* param) {
    if (!param) return refused("1-38-1 error.ret=%x.");
    // Checked before anything is stored: a log that is switched on needs a file name. With
    // EnableLog at 0 an empty name is accepted.
    if (param->EnableLog != 0 && param->LogFile[0] == '\0') return refused("1-38-2 error.ret=%x.");
    const ERROR_CODE status = storeSilentImport(*param);
    if (status != kSuccess) log().Error("1-38-3 error.ret=%x.", status);
    return status;
}

VDLANCMN_API uint32_t GetSSOState() { return readSsoState(); }

VDLANCMN_API uint32_t EnableSSO(uint32_t on) { return changeSso(on) ? 1 : 0; }

VDLANCMN_API uint32_t GetSwitchMode() { return readSwitchMode(); }

// 1 says only that the tool was started, not that the switch of mode has taken effect.
VDLANCMN_API uint32_t SetSwitchMode(uint32_t mode) { return runSwitchTool(mode) ? 1 : 0; }

VDLANCMN_API uint32_t GetShowAgent(const char* adapter) {
    // A refused name gets the same answer as an adapter without a key: shown.
    if (!isKeyName(adapter)) return 1;
    return readShowAgent(adapter);
}

VDLANCMN_API uint32_t SetShowAgent(const char* adapter, uint32_t value) {
    // 0 means failure here, whereas from GetShowAgent it is a stored value.
    if (!isKeyName(adapter)) return 0;
    return storeShowAgent(adapter, value) ? 1 : 0;
}

VDLANCMN_API uint32_t CheckUserInfo(const char* sid) {
    log().Info("Start CheckUserInfo(%s)", sid ? sid : "");
    // A null sid is answered as another user without touching the record. It is also replaced by
    // an empty text in the log calls, since %s must not be given a null pointer.
    const uint32_t answer = sid ? checkLogonUser(sid) : 1;
    log().Info("End CheckUserInfo(%s).ret=%x.", sid ? sid : "", answer);
    return answer;
}

// 0 covers both an install that is not newer and any time that could not be read; the log tells
// them apart.
VDLANCMN_API uint32_t CheckInstallTimeStamp() { return installNewerThanUser() ? 1 : 0; }

VDLANCMN_API ERROR_CODE DeleteProgVerReg(uint32_t bMachine) {
    return deleteVersionSettings(bMachine ? Hive::LocalMachine : Hive::CurrentUser);
}

VDLANCMN_API uint32_t GetOldVeradynVer(uint32_t bMachine, uint32_t* version) {
    // The answers here are host codes passed through hostStatus, not the module's ERROR_CODE
    // values used by most getters above.
    if (!version) return vdlan::hostStatus(platform::kErrorInvalidParameter);
    return vdlan::hostStatus(findOldVersion(bMachine ? Hive::LocalMachine : Hive::CurrentUser, *version));
}

}  // extern "C"
