#pragma once
// The driver's default profile configuration, written into the registry keys of every
// installed Atheros adapter of the supported device ids before the client library loads.
#include <cstdint>
#include <string>

#include "common/log_file.h"
#include "platform/registry/registry.h"

namespace vdchip02 {

class CAtherosRegDefaults {
public:
    explicit CAtherosRegDefaults(CLogFile& log) : log_(log) {}
    // 1 when the last matching adapter was written completely, else 0.
    [[nodiscard]] uint32_t Apply();

private:
    using Key = platform::registry::Key;
    [[nodiscard]] bool WriteConfigurations(const Key& driver);
    [[nodiscard]] bool WriteDwordRows(const Key& driver);
    [[nodiscard]] bool WriteTextRows(const Key& driver);
    [[nodiscard]] bool WriteDriverValues(const Key& driver);
    // Logs a failed write; false when it failed.
    [[nodiscard]] bool Set(const Key& key, const char* name, uint32_t type, const void* data, uint32_t size);

    CLogFile& log_;
};

}  // namespace vdchip02
