/*
 * Turns a Windows-style library name into an absolute .so path, opens it and hands out its
 * functions. Module::load frees what the target held, asks locate for the file and opens it with
 * dlopen; loadError is consulted only when that open fails. A Module owns one dlopen reference,
 * which moves with it and ends in free. Lookups by ordinal go through a table the library exports
 * and end in the same symbol call as lookups by name.
 */
#include "platform/module/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/core/error.h"
#include "platform/core/fd.h"
#include "platform/core/machine.h"
#include "platform/process/process.h"
#include "platform/text/text.h"

namespace platform {

namespace {

// "VdLanNet.DLL" -> "libvdlannet.so"; a name already of the form "lib*.so" stays.
std::string fileNameOf(std::string_view name) {
    // This test is case-sensitive and leaves the spelling alone: "libFoo.so" stays, while "Foo.so"
    // goes on and becomes "libfoo.so.so".
    if (name.starts_with("lib") && name.ends_with(".so")) return std::string(name);
    std::string base(name);
    for (char& c : base)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (base.ends_with(".dll")) base.resize(base.size() - 4);
    return "lib" + base + ".so";
}

bool isFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
}

// Reads the identification of an ELF file; false when it has none.
bool elfHeader(int fd, Elf64_Ehdr& header) {
    return ::pread(fd, &header, sizeof(header), 0) == ssize_t(sizeof(header)) &&
           std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0;
}

// Why a library that exists did not load: not one for this machine, else something it needs.
HostError loadError(const std::filesystem::path& file) {
    const UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return fromErrno(errno);
    // The running program's own header is the measure of what fits this machine, read once and
    // kept.
    static const Elf64_Ehdr self = [] {
        Elf64_Ehdr header{};
        const UniqueFd exe(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
        if (exe) elfHeader(exe.get(), header);
        return header;
    }();
    Elf64_Ehdr header{};
    if (!elfHeader(fd.get(), header) || header.e_ident[EI_CLASS] != self.e_ident[EI_CLASS] ||
        header.e_ident[EI_DATA] != self.e_ident[EI_DATA] || header.e_machine != self.e_machine ||
        header.e_type != ET_DYN)
        return kErrorBadExeFormat;
    return kErrorModNotFound;
}

}  // namespace

Module::~Module() { free(); }

Module::Module(Module&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), path_(std::move(other.path_)) {}

Module& Module::operator=(Module&& other) noexcept {
    if (this != &other) {
        free();
        handle_ = std::exchange(other.handle_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

void Module::free() {
    if (handle_) ::dlclose(std::exchange(handle_, nullptr));
    path_.clear();
}

std::filesystem::path Module::locate(std::string_view name) {
    const std::filesystem::path given(name);
    if (name.empty() || !given.has_filename()) return {};
    const std::string file = fileNameOf(given.filename().string());
    // A name with a folder never falls back to the search below. A relative one is resolved
    // against the current folder, so dlopen still gets an absolute path.
    if (given.has_parent_path()) {
        std::error_code ec;
        const auto path = std::filesystem::absolute(given.parent_path() / file, ec);
        return !ec && isFile(path) ? path : std::filesystem::path();
    }
    for (const auto& folder : {programFolder(), machineFolder() / "system"}) {
        // programFolder() is empty when /proc/self/exe cannot be read; the is_absolute check then
        // keeps a bare file name from matching in the current folder.
        if (const auto path = folder / file; folder.is_absolute() && isFile(path)) return path;
    }
    return {};
}

HostError Module::load(std::string_view name, Module& out) {
    out.free();
    const std::filesystem::path path = locate(name);
    HostError result = kErrorModNotFound;
    if (!path.empty()) {
        if (void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            out.handle_ = handle;
            out.path_ = path;
            return kErrorSuccess;
        }
        result = loadError(path);
    }
    setLastError(result);
    return result;
}

void* Module::symbol(std::string_view name) const {
    void* found = handle_ ? ::dlsym(handle_, std::string(name).c_str()) : nullptr;
    if (!found) setLastError(handle_ ? kErrorProcNotFound : kErrorInvalidHandle);
    return found;
}

void* Module::symbolByOrdinal(uint32_t ordinal) const {
    // Without a table, symbol has already set the last error. With {{1, "Open"}, {0, nullptr}},
    // ordinal 1 resolves "Open", while ordinal 2 reaches the null name and fails.
    if (const auto* table = static_cast<const OrdinalEntry*>(symbol(kOrdinalTableSymbol))) {
        for (; table->name; ++table)
            if (table->ordinal == ordinal) return symbol(table->name);
        setLastError(kErrorProcNotFound);
    }
    return nullptr;
}

}  // namespace platform
