#pragma once
// WZC configurations into profile record pairs, by the library's version row (kWzcVersions):
// the device library reads WZC's preferred list through convertList.
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "common/profile_records.h"
#include "common/status_codes.h"
#include "platform/wzc/wzcsapi.h"

namespace vdlandev {

struct WzcVersion {
    uint32_t version;  // 2 to 5
    wzc::Layout layout;
    uint32_t queryFlags;      // the first query's fields
    bool retryPreferredOnly;  // a failed first query is asked again for the preferred list only
    bool readsManualFlag;
    uint32_t noKeyAuths;      // bit n: authentication n takes no key
    uint32_t keepAuthsFor32;  // bit n: with a 32-byte key authentication n stays as it is
};

// The version row of interface version 2 to 5; null for any other.
const WzcVersion* wzcVersion(uint32_t version);

// One configuration (the version's size) into a record pair, which the caller zeroed.
// 0; kErrWzcUnsupported for a configuration of the wrong size; kErrCannotCarry for shared-key
// authentication without encryption.
[[nodiscard]] ERROR_CODE convertConfiguration(const WzcVersion& v, std::span<const uint8_t> config,
                                              BASICPROFILE_INFO& basic, EAP_INFO& eap);

// The preferred list block of a query answer into record pairs; the count and every
// configuration are checked against the block's length.
void convertList(const WzcVersion& v, std::span<const uint8_t> list, std::vector<BASICPROFILE_INFO>& basics,
                 std::vector<EAP_INFO>& eaps);

// A field of bytes at an offset, zero where the bytes end before it.
template <class T>
inline T readAt(std::span<const uint8_t> bytes, size_t offset) {
    T value{};
    if (offset <= bytes.size() && sizeof value <= bytes.size() - offset)
        std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace vdlandev
