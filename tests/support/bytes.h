/*
 * Builds the bytes a test expects by appending to one vector, with chained calls adding in the
 * order written.
 */
#pragma once
// Expected records, written out field by field in the test (little-endian).
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace vdtest {

struct ByteWriter {
    std::vector<uint8_t> bytes;
    ByteWriter& u8(std::initializer_list<uint8_t> list) {
        bytes.insert(bytes.end(), list);
        return *this;
    }
    ByteWriter& u16(uint16_t v) { return u8({uint8_t(v), uint8_t(v >> 8)}); }
    // Shifts put the low byte first whatever the host's byte order: u32(0x01020304) appends 04 03
    // 02 01.
    ByteWriter& u32(uint32_t v) { return u8({uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); }
    ByteWriter& text(std::string_view s) {
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    ByteWriter& zeros(size_t n) {
        bytes.insert(bytes.end(), n, 0);
        return *this;
    }
};

}  // namespace vdtest
