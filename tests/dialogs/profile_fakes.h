/*
 * Lets the tests of the profile pages run without a real store or manager window. A page under
 * test gets a RecordingPageHost, which hands it a profile book and a ScriptedProfileStore and logs
 * its requests as strings in call order. The book and the store are filled apart: addProfile
 * changes just the book, and the store's add just the store, so a test that needs a profile in
 * both must put it in both. makeRecords builds the record pair that either side takes.
 */
#pragma once
// A profile book filled by hand, a scripted store and a page host that records what the pages
// asked of the manager.
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "app/dialogs/profile_book.h"
#include "app/main/small_controls.h"
#include "platform/text/text.h"

namespace vdtest {

// The work copy in memory: per kind (1 shared and local, 2 personal) its records in order, and a
// status that a read of an index answers instead.
struct ScriptedProfileStore final : vddialogs::IProfileStoreApi {
    struct Entry {
        BASICPROFILE_INFO basic;
        EAP_INFO ext;
        uint32_t status = 0;
    };
    // Any kind but the personal one lands in the shared vector, so a record added with kind 3 is
    // read back under kind 1.
    std::vector<Entry>& list(uint32_t kind) { return kind == vdlan::kKindPersonal ? personal : shared; }
    uint32_t GetProfileNum(uint32_t, uint32_t kind) override {
        // A scripted status takes the place of the count in the same return value, as the
        // interface has no separate error channel here.
        return countStatus ? countStatus : uint32_t(list(kind).size());
    }
    uint32_t GetProfileInfo(uint32_t, uint32_t kind, uint32_t, uint32_t position, BASICPROFILE_INFO* out) override {
        const Entry& entry = list(kind).at(position);
        // On a scripted failure the caller's record stays untouched. A position past the end
        // throws from at() instead of returning a status.
        if (entry.status == 0) *out = entry.basic;
        return entry.status;
    }
    uint32_t GetProfileEapInfo(uint32_t, uint32_t id, EAP_INFO* out) override {
        for (auto* l : {&shared, &personal})
            for (const Entry& entry : *l)
                if (entry.basic.profileId == id) {
                    *out = entry.ext;
                    // The record is copied out even when eapStatus reports a failure.
                    return eapStatus;
                }
        return 0xD0080001;
    }
    uint32_t SetAllProfileInfo(uint32_t, uint32_t count, uint32_t, uint32_t kind, BASICPROFILE_INFO* basics,
                               EAP_INFO* exts) override {
        // Logged before the scripted failure, so a refused write still shows up in the list of
        // attempts.
        written.push_back(kind);
        if (writeStatus) return writeStatus;
        auto& l = list(kind);
        // A write replaces the whole list, so a count of 0 empties it, and the new entries start
        // with read status 0.
        l.clear();
        for (uint32_t i = 0; i < count; ++i) l.push_back({basics[i], exts[i]});
        return 0;
    }
    void add(const BASICPROFILE_INFO& basic, const EAP_INFO& ext) { list(basic.kind).push_back({basic, ext}); }
    std::vector<Entry> shared, personal;
    uint32_t countStatus = 0, eapStatus = 0, writeStatus = 0;
    std::vector<uint32_t> written;
    uint32_t IsShareProfilePossible(BASICPROFILE_INFO*, EAP_INFO*) override { return sharePossible; }
    // Reports just those asked bits that are also scripted: 0x0110 asked with 0x0100 scripted
    // gives 0x0100, and the default of 0 objects to nothing.
    uint32_t IsInvalidProfile2(uint32_t flags, uint32_t, uint32_t) override { return flags & invalidFlags; }
    uint32_t IsSsoInstall() override { return 0; }
    uint32_t sharePossible = 1;
    uint32_t invalidFlags = 0;
};

struct RecordingPageHost final : vddialogs::IProfilePageHost {
    vddialogs::CProfileBook& book() override { return profiles; }
    vddialogs::IProfileStoreApi& store() override { return storeApi; }
    void ProfileRemoved(uint32_t kind) override { calls.push_back("removed " + std::to_string(kind)); }
    void RebuildAndSelect(uint32_t id) override { calls.push_back("select " + std::to_string(id)); }
    void UpdateSecurityItems(uint32_t id) override { calls.push_back("security " + std::to_string(id)); }
    void RefreshIcons(bool force, uint32_t id) override {
        // Flags and ids are written in decimal: a forced refresh of 0x1001 is logged as "icons 1
        // 4097".
        calls.push_back("icons " + std::to_string(force) + " " + std::to_string(id));
    }
    void SetModified() override { calls.push_back("modified"); }
    bool ValidateCurrentPage() override {
        calls.push_back("validate");
        return validates;
    }
    bool SaveAllProfiles() override {
        calls.push_back("save");
        return saves;
    }
    void RunExport() override { calls.push_back("export"); }
    void RunImport() override { calls.push_back("import"); }

    vddialogs::CProfileBook profiles;
    ScriptedProfileStore storeApi;
    std::vector<std::string> calls;
    bool validates = true, saves = true;
};

inline void makeRecords(BASICPROFILE_INFO& basic, EAP_INFO& ext, uint32_t id, const char* name, const char* ssid,
                        uint32_t kind = vdlan::kKindPersonal, uint32_t adhoc = 0) {
    // Clears what the caller's record held before, since addProfile passes in fresh locals and the
    // lines below set just some fields.
    basic = {};
    basic.recordSize = 1080;
    basic.profileId = id;
    basic.kind = kind;
    basic.adhoc = adhoc;
    basic.securitySize = 960;
    platform::copyToField(basic.name, name);
    platform::copyToField(basic.ssid, ssid);
    ext = {};
    ext.ip.dhcp = 1;
    ext.ip.dnsAuto = 1;
    ext.ip.winsAuto = 1;
}

// Adds a profile with the records the pages read.
inline uint32_t addProfile(vddialogs::CProfileBook& book, uint32_t id, const char* name, const char* ssid,
                           uint32_t kind = vdlan::kKindPersonal, uint32_t adhoc = 0) {
    BASICPROFILE_INFO basic;
    EAP_INFO ext;
    makeRecords(basic, ext, id, name, ssid, kind, adhoc);
    book.basics[id] = basic;
    book.securities[id] = ext;
    // Adding an id twice overwrites its records but lists it twice in the order.
    book.orderOf(kind).push_back(id);
    return id;
}

// Symbols of n groups of four images each (normal, focus, pressed, hover), in plain colours.
inline void fillSymbols(vdmain::CBitmapGroupList& list, int groups) {
    for (int i = 0; i < groups * 4; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        // The hue wraps to stay below 360, as fromHsv requires: image 10 gets 370 % 360 = 10.
        image.fill(QColor::fromHsv((i * 37) % 360, 160, 200));
        list.append(image);
    }
    list.setPerGroup(4);
}

}  // namespace vdtest
