// vdsim add-cert: puts a certificate into one of the calling user's certificate stores.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/cert/cert_store.h"
#include "platform/core/file.h"
#include "sim/vdsim/vdsim.h"

namespace vdsim {

bool isCertCommand(const std::string& name) { return name == "add-cert"; }

// add-cert STORE PEM-FILE [FRIENDLY-NAME]: STORE is MY, ROOT or CA; a friendly name given as
// an empty argument is stored as an empty name, one left out as none.
int certCommand(const std::vector<std::string>& args) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "vdsim: add-cert: %s\n", message.c_str());
        return 1;
    };
    if (args.size() < 2 || args.size() > 3) return fail("STORE PEM-FILE [FRIENDLY-NAME]");
    if (args[0] != "MY" && args[0] != "ROOT" && args[0] != "CA") return fail("STORE is MY, ROOT or CA");
    std::string pem;
    if (!platform::readPlainFile(args[1], pem, 256 * 1024, true)) return fail("the file cannot be read");
    const std::optional<std::string> friendly = args.size() == 3 ? std::optional(args[2]) : std::nullopt;
    if (const platform::HostError status = platform::cert::addCertificate(args[0], pem, friendly))
        return fail("the certificate cannot be stored, error " + std::to_string(status.code()));
    return 0;
}

}  // namespace vdsim
