/*
 * Keeps the agent's adapters in a vector that is searched from the front, cutting names to 39
 * bytes both when storing and when looking up, so a longer name still finds its own entry.
 */
#include "agent/adapter_list.h"

#include <algorithm>

namespace vdagent {

namespace {
std::string_view field(std::string_view name) { return name.substr(0, 39); }
}  // namespace

// Duplicates are not checked: a name added twice has two entries, and the other methods reach the
// older one.
void CAdapterList::Add(std::string_view name) { entries_.push_back({std::string(field(name)), kAdapterRunning}); }

void CAdapterList::Remove(std::string_view name) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.name == field(name); });
    if (found != entries_.end()) entries_.erase(found);
}

void CAdapterList::MarkQuit(std::string_view name) {
    for (Entry& e : entries_)
        if (e.name == field(name)) {
            e.state = kAdapterQuit;
            return;
        }
}

uint32_t CAdapterList::GetState(std::string_view name) const {
    for (const Entry& e : entries_)
        if (e.name == field(name)) return e.state;
    return kAdapterUnknown;
}

}  // namespace vdagent
