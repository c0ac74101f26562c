#pragma once
// The service's preferred list of each adapter: the profiles it was given, kept as the WZC
// preferred list of the adapter (the WZC store, sim/wzc/preferred_lists.h), in WZC's order.
// What a WZC configuration cannot carry (the rest of the record pair, and the uid of the
// session that wrote each entry) stays in a file of the service's own (0700, files 0600):
// $VERADYN_MACHINE/run/xveradyn/<GUID>.list, keyed by SSID and ad hoc.
//
// A WZC entry whose configuration is still what the service wrote for its key reads as the
// record pair the service was given. One changed or added from outside reads as converted
// from WZC; a changed one keeps its entry's kind, name and writer, an added one is shared
// (only administrators can write WZC's store) and written by root.
//
// Each entry keeps the uid of the session that wrote it: a personal profile is told only to
// that user (and administrators); the shared ones to everyone.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/profile_records.h"
#include "platform/core/error.h"

namespace xveradyn {

struct PreferredList {
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> exts;  // as many as basics, in the same order
    std::vector<uid_t> owners;   // likewise: who wrote each entry
    size_t size() const { return basics.size(); }
    void erase(size_t i);
    void insert(size_t at, const BASICPROFILE_INFO& basic, const EAP_INFO& ext, uid_t owner);
};

// The entries a user may be told: every entry for an administrator, else the shared ones
// and the user's own personal ones.
PreferredList visibleTo(const PreferredList& list, uid_t uid, bool administrator);

std::filesystem::path serviceFolder();

// The service's file holds the agent pipe's form followed by n u32 owners. A missing list
// reads as empty; a damaged file or store as kErrorInvalidData.
platform::HostError loadList(std::string_view guid, PreferredList& out);
platform::HostError saveList(std::string_view guid, const PreferredList& list);

// What tells one version of the stored list from the next, also when another program
// changed the WZC list; nullopt when there is none.
std::optional<std::string> listStamp(std::string_view guid);

// The mark of a user's logon (vdsim logon), after which the service asks the tray agent to
// renew the profiles. takeLogonMark answers whether one was there and removes it.
platform::HostError markLogon();
bool takeLogonMark();

// The list as the agent pipe carries it: u32 n, n basic records, n security records.
std::vector<uint8_t> listBody(const PreferredList& list);

}  // namespace xveradyn
