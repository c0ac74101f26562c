#pragma once
// The adapters that have an agent, in the order they were added: 1 running, 3 hidden by the
// user (the entry stays until the agent closes), 0 for a name that is not listed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vdagent {

enum AdapterState : uint32_t { kAdapterUnknown = 0, kAdapterRunning = 1, kAdapterQuit = 3 };

class CAdapterList {
public:
    void Add(std::string_view name);
    void Remove(std::string_view name);
    void MarkQuit(std::string_view name);
    uint32_t GetState(std::string_view name) const;
    void Clear() { entries_.clear(); }
    size_t size() const { return entries_.size(); }

private:
    struct Entry {
        std::string name;  // at most 39 bytes, as the record holds it
        uint32_t state;
    };
    std::vector<Entry> entries_;
};

}  // namespace vdagent
