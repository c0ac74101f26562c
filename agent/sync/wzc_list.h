#pragma once
// The WZC preferred list as the maker's service sends it: u32 n, n basic records, then n
// security records in the same order. Nothing in it is trusted: sizes are checked before a
// byte is used, and each record is bounded before the synchronisation reads it.
#include <cstdint>
#include <span>
#include <vector>

#include "common/profile_records.h"
#include "common/secret_bytes.h"

namespace vdagent {

// The most networks a list may carry.
inline constexpr uint32_t kMaxListEntries = 256;
inline constexpr uint64_t kMaxListBody = 4 + uint64_t(vdlan::kRecordPairSize) * kMaxListEntries;

struct WzcList {
    std::vector<BASICPROFILE_INFO> basics;
    std::vector<EAP_INFO, vdlan::WipingAllocator<EAP_INFO>> exts;  // as many as basics
    size_t size() const { return basics.size(); }
};

// True when the body is exactly 4 + n x 1080 bytes with n within the limit.
bool listBodyFits(std::span<const uint8_t> body);

// Reads a list body; an empty body is an empty list. False, with out empty, when the sizes do
// not fit or an entry names a key slot outside its four. Names and SSIDs without their NUL are
// cut at the field's end, key and EAP data lengths clamped to their fields.
bool parseWzcList(std::span<const uint8_t> body, WzcList& out);

}  // namespace vdagent
