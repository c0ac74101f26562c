#pragma once
// The service's preferred list of each adapter: the profiles it was given, in WZC order.
// The list holds keys, so it lives in a folder of the service's own (0700, files 0600):
// $VERADYN_MACHINE/run/xveradyn/<GUID>.list. This is the one seam to move it to the WZC
// service's store.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/profile_records.h"

namespace xveradyn {

struct PreferredList {
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO> exts;  // as many as basics, in the same order
    size_t size() const { return basics.size(); }
};

std::filesystem::path serviceFolder();

// A missing list reads as empty; a damaged one as kErrorInvalidData.
uint32_t loadList(std::string_view guid, PreferredList& out);
uint32_t saveList(std::string_view guid, const PreferredList& list);

// What tells one version of the stored list from the next, also when another program
// replaced the file; nullopt when there is none.
std::optional<std::string> listStamp(std::string_view guid);

// The mark of a user's logon (vdsim logon), after which the service asks the tray agent to
// renew the profiles. takeLogonMark answers whether one was there and removes it.
uint32_t markLogon();
bool takeLogonMark();

// The list as the agent pipe carries it: u32 n, n basic records, n security records.
std::vector<uint8_t> listBody(const PreferredList& list);

}  // namespace xveradyn
