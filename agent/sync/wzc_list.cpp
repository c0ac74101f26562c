/*
 * Turns the service's byte block into two parallel vectors of records. The total size is checked
 * against the count first, then each record is copied out and bounded, so later code can index the
 * key slots and read the text fields within their limits. One bad entry empties the whole result.
 */
#include "agent/sync/wzc_list.h"

#include <algorithm>
#include <cstring>

namespace vdagent {

namespace {

constexpr uint32_t kKeyTextMax = 64;

template <size_t N>
void terminate(char (&field)[N]) {
    field[N - 1] = '\0';
}

bool boundEntry(BASICPROFILE_INFO& basic, EAP_INFO& ext) {
    if (ext.defaultKey >= std::size(ext.keys)) return false;
    terminate(basic.name);
    terminate(basic.ssid);
    for (KEY_SLOT& slot : ext.keys) {
        slot.length = std::min(slot.length, kKeyTextMax);
        terminate(slot.key);
    }
    ext.eap.typeDataLength = std::min<uint32_t>(ext.eap.typeDataLength, vdlan::kEapTypeDataSize);
    return true;
}

}  // namespace

bool listBodyFits(std::span<const uint8_t> body) {
    if (body.size() < 4 || body.size() > kMaxListBody) return false;
    uint32_t n = 0;
    std::memcpy(&n, body.data(), 4);
    // Two entries need exactly 4 + 2 x 1080 = 2164 bytes; one byte more or less is refused.
    return n <= kMaxListEntries && body.size() == 4 + uint64_t(n) * vdlan::kRecordPairSize;
}

bool parseWzcList(std::span<const uint8_t> body, WzcList& out) {
    out.basics.clear();
    out.exts.clear();
    if (body.empty()) return true;
    if (!listBodyFits(body)) return false;
    uint32_t n = 0;
    std::memcpy(&n, body.data(), 4);
    out.basics.resize(n);
    out.exts.resize(n);
    const uint8_t* basics = body.data() + 4;
    const uint8_t* exts = basics + size_t(n) * sizeof(BASICPROFILE_INFO);
    for (uint32_t i = 0; i < n; ++i) {
        // Copied bytewise because the body need not be aligned for the record types.
        std::memcpy(&out.basics[i], basics + i * sizeof(BASICPROFILE_INFO), sizeof(BASICPROFILE_INFO));
        std::memcpy(&out.exts[i], exts + i * sizeof(EAP_INFO), sizeof(EAP_INFO));
        if (!boundEntry(out.basics[i], out.exts[i])) {
            out.basics.clear();
            out.exts.clear();
            return false;
        }
    }
    return true;
}

}  // namespace vdagent
