#include "sim/service/preferred_store.h"

#include <sys/stat.h>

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
    uint32_t n = 0;
    if (bytes.size() < 4) return platform::kErrorInvalidData;
    std::memcpy(&n, bytes.data(), 4);
    if ((bytes.size() - 4) % vdlan::kRecordPairSize != 0 || (bytes.size() - 4) / vdlan::kRecordPairSize != n)
        return platform::kErrorInvalidData;
    out.basics.resize(n);
    out.exts.resize(n);
    if (n) {
        std::memcpy(out.basics.data(), bytes.data() + 4, n * sizeof(BASICPROFILE_INFO));
        std::memcpy(out.exts.data(), bytes.data() + 4 + n * sizeof(BASICPROFILE_INFO), n * sizeof(EAP_INFO));
    }
    return platform::kErrorSuccess;
}

uint32_t saveList(std::string_view guid, const PreferredList& list) {
    if (const uint32_t err = platform::ensurePrivateFolder(serviceFolder())) return err;
    const std::vector<uint8_t> body = listBody(list);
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
