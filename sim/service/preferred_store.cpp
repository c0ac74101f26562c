#include "sim/service/preferred_store.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/core/error.h"
#include "platform/core/machine.h"
#include "platform/text/text.h"
#include "sim/machine/machine.h"

namespace xveradyn {

namespace {

std::filesystem::path listPath(std::string_view guid) { return serviceFolder() / (platform::toUpper(guid) + ".list"); }

}  // namespace

std::filesystem::path serviceFolder() { return platform::machineFolder() / "run" / "xveradyn"; }

uint32_t markLogon() {
    if (const uint32_t err = platform::ensurePrivateFolder(serviceFolder())) return err;
    return sim::replaceFile(serviceFolder() / "logon", "", 0600);
}

bool takeLogonMark() {
    std::error_code ec;
    return std::filesystem::remove(serviceFolder() / "logon", ec);
}

void PreferredList::erase(size_t i) {
    basics.erase(basics.begin() + ptrdiff_t(i));
    exts.erase(exts.begin() + ptrdiff_t(i));
    owners.erase(owners.begin() + ptrdiff_t(i));
}

void PreferredList::insert(size_t at, const BASICPROFILE_INFO& basic, const EAP_INFO& ext, uid_t owner) {
    at = std::min(at, size());
    basics.insert(basics.begin() + ptrdiff_t(at), basic);
    exts.insert(exts.begin() + ptrdiff_t(at), ext);
    owners.insert(owners.begin() + ptrdiff_t(at), owner);
}

PreferredList visibleTo(const PreferredList& list, uid_t uid, bool administrator) {
    PreferredList out;
    for (size_t i = 0; i < list.size(); ++i) {
        const uint32_t kind = list.basics[i].kind;
        if (administrator || kind == vdlan::kKindShared || kind == vdlan::kKindLocal || list.owners[i] == uid)
            out.insert(out.size(), list.basics[i], list.exts[i], list.owners[i]);
    }
    return out;
}

std::vector<uint8_t> listBody(const PreferredList& list) {
    const uint32_t n = uint32_t(list.size());
    std::vector<uint8_t> body(4 + size_t(n) * vdlan::kRecordPairSize);
    std::memcpy(body.data(), &n, 4);
    if (n) {
        std::memcpy(body.data() + 4, list.basics.data(), n * sizeof(BASICPROFILE_INFO));
        std::memcpy(body.data() + 4 + n * sizeof(BASICPROFILE_INFO), list.exts.data(), n * sizeof(EAP_INFO));
    }
    return body;
}

uint32_t loadList(std::string_view guid, PreferredList& out) {
    out = {};
    std::ifstream in(listPath(guid), std::ios::binary);
    if (!in) return platform::kErrorSuccess;
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    constexpr size_t kEntry = vdlan::kRecordPairSize + sizeof(uint32_t);
    uint32_t n = 0;
    if (bytes.size() < 4) return platform::kErrorInvalidData;
    std::memcpy(&n, bytes.data(), 4);
    if ((bytes.size() - 4) % kEntry != 0 || (bytes.size() - 4) / kEntry != n) return platform::kErrorInvalidData;
    out.basics.resize(n);
    out.exts.resize(n);
    out.owners.resize(n);
    if (n) {
        const uint8_t* p = bytes.data() + 4;
        std::memcpy(out.basics.data(), p, n * sizeof(BASICPROFILE_INFO));
        p += n * sizeof(BASICPROFILE_INFO);
        std::memcpy(out.exts.data(), p, n * sizeof(EAP_INFO));
        p += n * sizeof(EAP_INFO);
        for (auto& owner : out.owners) {
            uint32_t uid = 0;
            std::memcpy(&uid, p, 4);
            owner = uid_t(uid);
            p += 4;
        }
    }
    return platform::kErrorSuccess;
}

uint32_t saveList(std::string_view guid, const PreferredList& list) {
    if (const uint32_t err = platform::ensurePrivateFolder(serviceFolder())) return err;
    if (list.exts.size() != list.size() || list.owners.size() != list.size()) return platform::kErrorInvalidParameter;
    std::vector<uint8_t> body = listBody(list);
    for (const uid_t owner : list.owners) {
        const uint32_t uid = uint32_t(owner);
        const auto* p = reinterpret_cast<const uint8_t*>(&uid);
        body.insert(body.end(), p, p + 4);
    }
    return sim::replaceFile(listPath(guid), std::string_view(reinterpret_cast<const char*>(body.data()), body.size()),
                            0600);
}

std::optional<std::string> listStamp(std::string_view guid) {
    struct stat st {};
    if (::stat(listPath(guid).c_str(), &st) != 0) return std::nullopt;
    return std::to_string(st.st_ino) + ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) +
           '.' + std::to_string(st.st_mtim.tv_nsec);
}

}  // namespace xveradyn
