#pragma once
// The main program's command line: the first parameter names the adapter (flag or not), a later
// "Disabled" in any letter case, also written as a flag, says that its radio is off. Nothing
// else is recognised.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vdmain {

class CVeradynCommandLineInfo {
public:
    // param without its flag character ('/' or '-'), as the parser hands it over.
    void ParseParam(std::string_view param, bool flag, bool last);
    // Every argument after the program's name.
    void Parse(std::span<const std::string> args);

    const std::string& adapterName() const { return adapter_; }
    bool disabled() const { return disabled_ != 0; }

private:
    std::string adapter_;
    uint32_t disabled_ = 0;
};

}  // namespace vdmain
