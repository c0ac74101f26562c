/*
 * Strips one leading flag character from each argument and lets ParseParam sort the rest by what
 * has been stored so far.
 */
#include "app/main/command_line.h"

#include <algorithm>
#include <cctype>

namespace vdmain {

namespace {

bool equalsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // std::tolower is undefined for negative values, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void CVeradynCommandLineInfo::ParseParam(std::string_view param, bool /*flag*/, bool /*last*/) {
    // An empty parameter leaves the name empty, so the next one becomes the adapter.
    if (adapter_.empty()) {
        adapter_ = std::string(param);
        return;
    }
    if (equalsNoCase(param, "Disabled")) disabled_ = 1;
}

void CVeradynCommandLineInfo::Parse(std::span<const std::string> args) {
    for (size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        const bool flag = !arg.empty() && (arg.front() == '/' || arg.front() == '-');
        if (flag) arg.remove_prefix(1);
        ParseParam(arg, flag, i + 1 == args.size());
    }
}

}  // namespace vdmain
