// Stand-in of the maker's command-line profile tool. Options:
//   /userconvert                          convert the user's settings of version 1.0
//   /export /vpffile=<file> /ptype=<kind> export every profile of that kind
//   /import /vpffile=<file> [/]ptype=<kind> import every profile of the file as that kind
// Each run writes its report VdLanCmd.htm into the user's temporary folder and ends.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process/process.h"
#include "platform/registry/registry.h"

namespace {

void writeReport(const std::string& title, const std::vector<std::string>& lines) {
    std::filesystem::path folder;
    if (platform::temporaryFolder(folder) != 0) return;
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
                                      platform::registry::Access::All, product) == 0 &&
        product.deleteTree("V1.0") == 0)
        lines.push_back("Settings of version 1.0 converted.");
    else
        lines.push_back("No settings of version 1.0 found.");
    writeReport("User settings conversion", lines);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "/userconvert") return userConvert();
    std::fprintf(stderr, "usage: vdlancmd /userconvert | /export /vpffile=<file> /ptype=<kind> | "
                         "/import /vpffile=<file> /ptype=<kind>\n");
    return 2;
}
