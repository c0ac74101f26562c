// libFuzzer target of the profile file reader: the first byte chooses between a whole
// file (head and enciphered body) and a deciphered body.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/vpf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> rest(data + 1, size - 1);
    vdlan::VpfBody body;
    if (data[0] & 1) {
        uint32_t imported = 0;
        vdlan::readVpfImage(rest, imported, body);
    } else {
        vdlan::parseVpfBody(rest, body);
    }
    return 0;
}
