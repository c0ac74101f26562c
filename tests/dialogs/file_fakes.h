#pragma once
// Fakes for the import and export dialogs: a scripted store and file library, the profile manager
// that owns the dialogs, and the user's file choice and password.
#include <QString>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/dialogs/profile_files.h"
#include "app/main/error_presentation.h"
#include "common/log_file.h"
#include "common/status_codes.h"
#include "platform/text/text.h"
#include "tests/dialogs/dialog_fakes.h"

namespace vdtest {

// The network name is derived from the profile name, so "home" gets "home-net" and a mix-up of the
// two fields shows. Fields not set here stay zero.
inline BASICPROFILE_INFO fileProfile(uint32_t id, uint32_t kind, const char* name, uint32_t adhoc = 0) {
    BASICPROFILE_INFO p{};
    p.profileId = id;
    p.kind = kind;
    p.adhoc = adhoc;
    platform::copyToField(p.name, name);
    platform::copyToField(p.ssid, std::string(name) + "-net");
    return p;
}

inline IMPORT_ENTRY fileEntry(const char* name, uint32_t shareable, uint32_t flags = 0) {
    IMPORT_ENTRY e{};
    e.modeChkFlags = flags;
    platform::copyToField(e.name, name);
    platform::copyToField(e.ssid, std::string(name) + "-net");
    e.sharePossible = shareable;
    return e;
}

struct ScriptedFileApi final : vddialogs::IProfileFileApi {
    // The work copy: index i of a kind answers statuses[kind][i] when one is set, else the record.
    std::map<uint32_t, std::vector<BASICPROFILE_INFO>> store;
    // A status of 0 set here also counts as set: the read then reports 0 without filling in a
    // record.
    std::map<uint32_t, std::map<uint32_t, uint32_t>> readStatus;
    // Replaces the size of a kind's list. With 3 here over two stored records, reading position 2
    // throws unless readStatus has an answer for it.
    std::map<uint32_t, uint32_t> countOverride;

    uint32_t GetProfileNum(uint32_t saved, uint32_t kind) override {
        savedSeen.push_back(saved);
        if (countOverride.contains(kind)) return countOverride[kind];
        return uint32_t(store[kind].size());
    }
    // The scripted status goes first and leaves *out untouched. With neither a status nor a record
    // at the position, at() throws std::out_of_range, which exposes a read past the end.
    uint32_t GetProfileInfo(uint32_t saved, uint32_t kind, uint32_t, uint32_t position,
                            BASICPROFILE_INFO* out) override {
        savedSeen.push_back(saved);
        if (readStatus[kind].contains(position)) return readStatus[kind][position];
        *out = store[kind].at(position);
        return 0;
    }

    struct Export {
        std::vector<uint32_t> ids;
        std::string path, password;
    };
    std::vector<Export> exports;
    uint32_t exportStatus = 0;
    uint32_t ExportProfile(uint32_t count, const uint32_t* ids, const char* path, const char* password) override {
        // The ids are copied, since the caller's array need not outlive the call. Recording comes
        // before the status, so a failed export is listed too.
        exports.push_back({std::vector<uint32_t>(ids, ids + count), path, password});
        return exportStatus;
    }

    // The file: its password ("" for none) and entries; a status in place of reading it.
    std::string filePassword;
    std::vector<IMPORT_ENTRY> entries;
    uint32_t readFileStatus = 0, listStatus = 0;
    std::vector<std::string> passwordsTried;
    // Each attempt is recorded, even when readFileStatus then wins over the password check. *count
    // is written only on success.
    uint32_t TargetExportFile(const char*, const char* password, uint32_t* count) override {
        passwordsTried.emplace_back(password);
        if (readFileStatus) return readFileStatus;
        if (filePassword != password) return vdlan::kErrFilePassword;
        *count = uint32_t(entries.size());
        return 0;
    }
    // Copies no more than the caller has room for and still returns 0: with capacity 16 and 20
    // entries, the first 16 arrive.
    uint32_t GetImportProfileList(const char*, IMPORT_ENTRY* out, uint32_t capacity) override {
        if (listStatus) return listStatus;
        std::copy_n(entries.begin(), std::min<size_t>(capacity, entries.size()), out);
        return 0;
    }
    // Keyed by name alone, so one status answers for that name under each kind.
    std::map<std::string, uint32_t> importStatus;
    std::vector<std::pair<std::string, uint32_t>> imports;  // name, kind
    uint32_t TargetImportProfile(uint32_t saved, const char*, const char* name, uint32_t kind) override {
        savedSeen.push_back(saved);
        imports.emplace_back(name, kind);
        return importStatus.contains(name) ? importStatus[name] : 0;
    }
    // Flags with this bit are unusable under WZC.
    uint32_t unusableBit = 0x0100;
    uint32_t IsInvalidProfile2(uint32_t flags, uint32_t, uint32_t) override { return (flags & unusableBit) ? 1 : 0; }

    // One log shared by the count, read and import calls, in call order, without telling which
    // call added a value.
    std::vector<uint32_t> savedSeen;
};

struct FakeOwner final : vddialogs::IProfileFileOwner {
    bool sharedEditable = true;
    uint32_t shared = 0, personal = 0;
    uint32_t itemCode = 0x99930000;
    uint32_t controlMode = 1, vendor = 1;
    int modified = 0;
    bool SharedEditable() const override { return sharedEditable; }
    uint32_t SharedCount() const override { return shared; }
    uint32_t PersonalCount() const override { return personal; }
    uint32_t CurrentItemCode() const override { return itemCode; }
    uint32_t ControlMode() const override { return controlMode; }
    uint32_t Vendor() const override { return vendor; }
    void SetModified() override { ++modified; }
};

struct FakeChooser final : vddialogs::IFileChooser {
    std::optional<QString> savePath = QStringLiteral("/tmp/out");
    std::optional<QString> openPath = QStringLiteral("/tmp/in.vpf");
    std::deque<QString> passwords;  // a null one cancels
    std::vector<vddialogs::FileChoice> choices;
    std::vector<QString> prompts;
    int cursorDepth = 0, cursorMax = 0;
    std::optional<QString> SavePath(const vddialogs::FileChoice& c) override {
        choices.push_back(c);
        return savePath;
    }
    std::optional<QString> OpenPath(const vddialogs::FileChoice& c) override {
        choices.push_back(c);
        return openPath;
    }
    // An exhausted queue cancels just as a null answer does, so a dialog that asks again cannot
    // loop forever. An empty but non-null string is passed on as an answer.
    std::optional<QString> Password(const QString& prompt) override {
        prompts.push_back(prompt);
        if (passwords.empty()) return std::nullopt;
        const QString answer = passwords.front();
        passwords.pop_front();
        if (answer.isNull()) return std::nullopt;
        return answer;
    }
    // Balanced calls bring the depth back to 0, while cursorMax keeps the peak: on, on, off, off
    // ends with 0 and 2.
    void SetWaitCursor(bool on) override {
        cursorDepth += on ? 1 : -1;
        cursorMax = std::max(cursorMax, cursorDepth);
    }
};

// One test's collaborators and the context the dialogs read.
struct FileRig {
    // Security and log must stay declared before presenter, whose initialiser uses them; members
    // are built in declaration order.
    SecurityRig security;
    ScriptedFileApi api;
    FakeOwner owner;
    FakeChooser chooser;
    CLogFile log;
    vdmain::CErrorPresenter presenter{security.strings, security.box, log};
    uint32_t maxItems = 16;
    // Reads maxItems at the time of the call, so a test that changes the limit does so before
    // asking for the context.
    vddialogs::FileDialogContext context() { return {api, owner, chooser, security.context, presenter, maxItems}; }
    std::vector<uint32_t>& ids() { return security.box.ids; }
};

}  // namespace vdtest
