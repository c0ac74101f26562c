// vdsim add-pac: provisions an EAP-FAST PAC into the machine's Intel profile store, as the
// authentication server hands one out.
#include <cstdio>
#include <string>
#include <vector>

#include "chips/intel/intel_libraries.h"
#include "sim/intel/store.h"
#include "sim/vdsim/vdsim.h"

namespace vdsim {

bool isPacCommand(const std::string& name) { return name == "add-pac"; }

// add-pac AID TEXT1 TEXT2: the authority id in hex digits (at most 64 bytes), two texts of at
// most 64 characters.
int pacCommand(const std::vector<std::string>& args) {
    auto fail = [](const char* message) {
        std::fprintf(stderr, "vdsim: add-pac: %s\n", message);
        return 1;
    };
    if (args.size() != 3) return fail("AID TEXT1 TEXT2");
    const std::string& hex = args[0];
    if (hex.empty() || hex.size() % 2 || hex.size() > 2 * intel::kPacAidSize ||
        hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return fail("AID is 1 to 64 bytes in hex digits");
    if (args[1].size() >= intel::kPacTextSize || args[2].size() >= intel::kPacTextSize)
        return fail("a text has at most 64 characters");
    intelsim::StoredPac pac;
    for (size_t i = 0; i < hex.size(); i += 2) pac.aid.push_back(uint8_t(std::stoul(hex.substr(i, 2), nullptr, 16)));
    pac.text1 = args[1];
    pac.text2 = args[2];
    intelsim::Store store(true);
    if (store.status())
        return fail(("the store cannot be opened, error " + std::to_string(store.status().code())).c_str());
    store.pacs.push_back(std::move(pac));
    if (store.save()) return fail("the store cannot be written");
    return 0;
}

}  // namespace vdsim
