// vdsim atheros-logon and atheros-add-pac: what the machine's Atheros store answers for the
// logon credentials and for the EAP-FAST PACs.
#include <cstdio>
#include <string>
#include <vector>

#include "sim/atheros/store.h"
#include "sim/vdsim/vdsim.h"

namespace vdsim {

bool isAtherosCommand(const std::string& name) { return name == "atheros-logon" || name == "atheros-add-pac"; }

// atheros-logon TEXT: the logon credentials of the logon extension (empty: none).
// atheros-add-pac NAME: a PAC of the name "TEXT1 TEXT2 AID", the AID in hex digits.
int atherosCommand(const std::string& name, const std::vector<std::string>& args) {
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "vdsim: %s: %s\n", name.c_str(), message.c_str());
        return 1;
    };
    if (args.size() != 1) return fail(name == "atheros-logon" ? "TEXT" : "NAME");
    if (name == "atheros-logon" && args[0].size() >= wcapi::kLogonRecordSize)
        return fail("the text has at most " + std::to_string(wcapi::kLogonRecordSize - 1) + " characters");
    atherossim::Store store(true);
    if (store.status()) return fail("the store cannot be opened, error " + std::to_string(store.status().code()));
    if (name == "atheros-logon") store.logon = args[0];
    else store.pacs.push_back(args[0]);
    if (store.save()) return fail("the store cannot be written");
    return 0;
}

}  // namespace vdsim
