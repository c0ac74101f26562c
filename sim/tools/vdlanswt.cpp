// Stand-in of the maker's switch tool: "Enable", "Disable" or "VenAPI" decides who
// manages the adapter, kept as SwitchInfo (1 this system, 0 the vendor's utility,
// 2 this system through the vendor's interface). Run by the common library, which
// waits for its end.
#include <cstdio>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/text/text.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: vdlanswt Enable|Disable|VenAPI\n");
        return 2;
    }
    const std::string_view choice = argv[1];
    uint32_t value = 0;
    if (platform::equalNoCase(choice, "Enable")) value = 1;
    else if (platform::equalNoCase(choice, "Disable")) value = 0;
    else if (platform::equalNoCase(choice, "VenAPI")) value = 2;
    else {
        std::fprintf(stderr, "vdlanswt: unknown choice\n");
        return 2;
    }
    platform::registry::Key key;
    if (platform::registry::Key::create(platform::registry::Hive::LocalMachine,
                                        "SOFTWARE\\KORVINE\\Veradynite\\V2.0\\Switch",
                                        key) != platform::kErrorSuccess ||
        key.setDword("SwitchInfo", value) != platform::kErrorSuccess) {
        std::fprintf(stderr, "vdlanswt: cannot store the setting\n");
        return 1;
    }
    return 0;
}
