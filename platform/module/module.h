#pragma once
// Loading libraries by their Windows names and binding their functions.
//
// A name maps to a file: "vdlannet.dll" (any case, ".dll" optional) is "libvdlannet.so";
// a name already of the form "lib*.so" stays as it is.
// A name without a folder is looked for in the program folder, then in the machine's
// system folder ($VERADYN_MACHINE/system); a name with a folder is that file. A library is
// always opened by its absolute path, never through the loader's own search.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/core/error.h"
#include "platform/core/export.h"

namespace platform {

// Linux has no ordinals. A library that is bound by ordinal exports a table of this name,
// ending with {0, nullptr}, that names the function of each ordinal:
//   extern "C" VD_EXPORT const platform::OrdinalEntry vd_ordinal_table[] = {{1, "Open"}, {0, nullptr}};
struct OrdinalEntry {
    uint32_t ordinal;
    const char* name;
};
static_assert(sizeof(OrdinalEntry) == 16);
static_assert(offsetof(OrdinalEntry, name) == 8);
inline constexpr const char* kOrdinalTableSymbol = "vd_ordinal_table";

// A loaded library. Move-only; the destructor frees it. Loading one library twice counts
// twice and it stays until both are freed.
class VDPLATFORM_API Module {
public:
    Module() = default;
    ~Module();
    Module(Module&& other) noexcept;
    Module& operator=(Module&& other) noexcept;
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    // LoadLibrary. Missing (or a library it needs missing): kErrorModNotFound; not a library
    // for this machine: kErrorBadExeFormat.
    [[nodiscard]] static HostError load(std::string_view name, Module& out);
    // The file a name would load: empty when no folder has it.
    static std::filesystem::path locate(std::string_view name);

    // GetProcAddress by name or by ordinal; missing: null, with lastError() kErrorProcNotFound.
    void* symbol(std::string_view name) const;
    void* symbolByOrdinal(uint32_t ordinal) const;
    template <class Function>
    Function function(std::string_view name) const {
        return reinterpret_cast<Function>(symbol(name));
    }

    bool valid() const { return handle_ != nullptr; }
    explicit operator bool() const { return valid(); }
    const std::filesystem::path& path() const { return path_; }
    void free();

private:
    void* handle_ = nullptr;
    std::filesystem::path path_;
};

}  // namespace platform
