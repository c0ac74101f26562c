// The stand-in of the maker's logon extension (libvdginaex.so in the machine's system
// folder), bound by ordinal through vd_ordinal_table: entry 1 fills the logon credential
// record with the text that vdsim atheros-logon left in the machine's Atheros store.
#include <algorithm>
#include <cstring>

#include "chips/atheros/wcapi.h"
#include "platform/module/module.h"
#include "sim/atheros/store.h"

#define GINA_EXPORT extern "C" __attribute__((visibility("default")))

// Nonzero when it filled the record.
GINA_EXPORT uint32_t VdGinaExLogonCredentials(uint8_t* record) {
    if (!record) return 0;
    const atherossim::Store store(false);
    if (store.status() || store.logon.empty()) return 0;
    const size_t n = std::min(store.logon.size(), wcapi::kLogonRecordSize - 1);
    std::memcpy(record, store.logon.data(), n);
    record[n] = 0;
    return 1;
}

GINA_EXPORT const platform::OrdinalEntry vd_ordinal_table[] = {{wcapi::kLogonOrdinal, "VdGinaExLogonCredentials"},
                                                               {0, nullptr}};
