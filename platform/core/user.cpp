/*
 * Builds SID strings by putting a uid behind one fixed prefix, takes them apart again, and looks
 * up the effective user's login name.
 */
#include "platform/core/user.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <string_view>
#include <vector>

namespace platform {

namespace {
constexpr std::string_view kSidPrefix = "S-1-5-21-1000-1000-1000-";
}

std::string sidOf(uid_t uid) { return std::string(kSidPrefix) + std::to_string(uid); }

std::string userSid() { return sidOf(::geteuid()); }

std::string userName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // A uid without a password entry also returns 0, with found left null, so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
    return std::to_string(::geteuid());
}

uid_t uidOfSid(const std::string& sid) {
    if (sid.size() <= kSidPrefix.size() || sid.compare(0, kSidPrefix.size(), kSidPrefix) != 0) return uid_t(-1);
    const char* first = sid.data() + kSidPrefix.size();
    const char* last = sid.data() + sid.size();
    unsigned long uid = 0;
    const auto [end, ec] = std::from_chars(first, last, uid);
    // Digits must fill the whole rest: "1000x" fails because end stops at the x.
    if (ec != std::errc() || end != last || uid >= uid_t(-1)) return uid_t(-1);
    return uid_t(uid);
}

}  // namespace platform
