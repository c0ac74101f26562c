// Stand-in of the maker's command-line profile tool. Options:
//   /userconvert                          convert the user's settings of version 1.0
//   /export /vpffile=<file> /ptype=<kind> export every profile of that kind
//   /import /vpffile=<file> [/]ptype=<kind> import every profile of the file as that kind
// Each run writes its report VdLanCmd.htm into the user's temporary folder and ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/vdlancmn.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"

namespace {

void writeReport(const std::string& title, const std::vector<std::string>& lines) {
    std::filesystem::path folder;
    if (platform::temporaryFolder(folder) != platform::kErrorSuccess) return;
    std::ofstream out(folder / "VdLanCmd.htm", std::ios::trunc);
    out << "<html><head><title>" << title << "</title></head><body>\n<h1>" << title << "</h1>\n";
    for (const std::string& line : lines) out << "<p>" << line << "</p>\n";
    out << "</body></html>\n";
}

// Version 1.0 kept nothing this version reads; its key is retired so that the
// conversion runs once.
int userConvert() {
    platform::registry::Key product;
    std::vector<std::string> lines;
    if (platform::registry::Key::open(platform::registry::Hive::CurrentUser, "SOFTWARE\\KORVINE\\Veradynite",
                                      platform::registry::Access::All, product) == platform::kErrorSuccess &&
        product.deleteTree("V1.0") == platform::kErrorSuccess)
        lines.push_back("Settings of version 1.0 converted.");
    else lines.push_back("No settings of version 1.0 found.");
    writeReport("User settings conversion", lines);
    return 0;
}

std::string hex(uint32_t status) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", status);
    return text;
}

// Every committed profile of the kind, from the work copy as the export reads it.
int exportProfiles(const std::string& file, uint32_t kind) {
    std::vector<uint32_t> ids;
    for (uint32_t position = 0;; ++position) {
        BASICPROFILE_INFO basic{};
        if (GetProfileInfo(0, kind, 0, position, &basic) != 0) break;
        ids.push_back(basic.profileId);
    }
    uint32_t status = 0;
    if (!ids.empty()) {
        SaveAllData();
        status = ExportProfile(uint32_t(ids.size()), ids.data(), file.c_str(), "");
        DeleteSaveData();
    }
    writeReport("Profile export",
                {"File: " + file, std::to_string(ids.size()) + " profile(s).", "Result: " + hex(status)});
    return status == 0 ? 0 : 1;
}

int importProfiles(const std::string& file, uint32_t kind) {
    const uint32_t status = SilentImportProfile(0, 0, file.c_str(), kind, "");
    writeReport("Profile import", {"File: " + file, "Result: " + hex(status)});
    return status == 0 ? 0 : 1;
}

// The value of "/name=value" or "name=value".
bool option(std::string_view arg, std::string_view name, std::string& value) {
    if (!arg.empty() && arg.front() == '/') arg.remove_prefix(1);
    if (arg.size() <= name.size() || arg.substr(0, name.size()) != name || arg[name.size()] != '=') return false;
    value = std::string(arg.substr(name.size() + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "/userconvert") return userConvert();
    if (args.size() == 3 && (args[0] == "/export" || args[0] == "/import")) {
        std::string file, kind;
        for (std::string_view arg : std::span(args).subspan(1)) {
            if (!option(arg, "vpffile", file)) option(arg, "ptype", kind);
        }
        if (!file.empty() && (kind == "1" || kind == "2")) {
            if (VdlanCmnStart() != 1) return 3;
            const int code = args[0] == "/export" ? exportProfiles(file, uint32_t(std::stoul(kind)))
                                                  : importProfiles(file, uint32_t(std::stoul(kind)));
            VdlanCmnEnd();
            return code;
        }
    }
    std::fprintf(stderr,
                 "usage: vdlancmd /userconvert | /export /vpffile=<file> /ptype=<kind> | "
                 "/import /vpffile=<file> /ptype=<kind>\n");
    return 2;
}
