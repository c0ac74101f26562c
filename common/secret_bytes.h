#pragma once
// Bytes that must not outlive their use in memory (keys, pass phrases, deciphered
// records): every buffer is wiped before it goes back to the heap, reallocations included.
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "common/export.h"

namespace vdlan {

// Overwrites memory in a way the compiler does not drop.
VDLANCMN_API void wipeMemory(void* data, std::size_t size);

template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept {
        wipeMemory(p, n * sizeof(T));
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const WipingAllocator<U>&) const noexcept {
        return true;
    }
};

using SecretBytes = std::vector<uint8_t, WipingAllocator<uint8_t>>;

}  // namespace vdlan
