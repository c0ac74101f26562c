#pragma once
// Named shared mappings: a few bytes that every process of one user sees alike, such as the
// main program's window handle. Kept in $VERADYN_MACHINE/run/mapping/<uid>/<name>, a file only
// that user may reach; every user of a name creates it or opens it with the same size.
//
// What must stay true:
// - A new mapping reads all zero.
// - An aligned 32-bit value is read and written whole (load32/store32), without a lock.
// - The content outlives the processes; it carries nothing that a stale value could harm
//   (a window handle is tested with isWindow before use).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform::ipc {

class VDPLATFORM_API SharedMapping {
public:
    SharedMapping();
    ~SharedMapping();
    SharedMapping(SharedMapping&& other) noexcept;
    SharedMapping& operator=(SharedMapping&& other) noexcept;
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;

    // Creates the mapping or opens the one that exists (then *existed is set, as
    // ERROR_ALREADY_EXISTS tells beside a successful create). The name is one plain file name
    // (else kErrorInvalidName); size is 1 to 64 KiB. An existing mapping that is smaller grows,
    // zero-filled.
    [[nodiscard]] static HostError open(std::string_view name, size_t size, SharedMapping& out,
                                        bool* existed = nullptr);

    bool valid() const { return view_ != nullptr; }
    std::span<uint8_t> bytes() const { return {view_, size_}; }

    // offset must be a multiple of 4 inside the mapping; outside it load32 answers 0 and
    // store32 does nothing.
    uint32_t load32(size_t offset = 0) const;
    void store32(uint32_t value, size_t offset = 0) const;

private:
    void release();
    uint8_t* view_ = nullptr;
    size_t size_ = 0;
};

}  // namespace platform::ipc
