// The table of known adapters: every row found by a device path that holds it, unknown
// adapters by none.
#include <gtest/gtest.h>

#include "device/hardware_ids.h"

namespace {

using vdlandev::lookUp;

// One device path with the vendor type and flags its row must give; flags are not compared when no
// row is expected.
struct IdCase {
    const char* path;
    uint32_t vendorType;  // 0: no row
    uint32_t flags;
};

class HardwareIdTable : public testing::TestWithParam<IdCase> {};

TEST_P(HardwareIdTable, FindsTheRowOfThePath) {
    const auto row = lookUp(GetParam().path);
    if (GetParam().vendorType == 0) {
        // The id is read only when the check fails, which is when a row was found; an empty result
        // is never dereferenced.
        EXPECT_FALSE(row) << row->id;
        return;
    }
    // Must be an ASSERT: the lines below dereference the row.
    ASSERT_TRUE(row);
    EXPECT_EQ(row->vendorType, GetParam().vendorType);
    EXPECT_EQ(row->flags, GetParam().flags);
}

// Builds a whole device path around the hardware ids by joining string literals, so ids has to be
// a literal itself.
#define PATH(ids) \
    "\\\\?\\" ids "#4&1&0&00E1#{ad498944-762f-11d0-8dcb-00c04fc3358c}\\{11111111-2222-3333-4444-555555555555}"

// The subsystem can decide the flags: device 0013 of vendor 168C gives 0x01, 0x00 or 0x11 for
// three boards. The small test machine uses two of these rows: its Atheros board that stays on is
// 001B with 20631B7C (0x11), and the disabled one is 001B with 20411B7C (0x01).
INSTANTIATE_TEST_SUITE_P(Rows, HardwareIdTable,
                         testing::Values(IdCase{PATH("PCI#VEN_8086&DEV_4220&SUBSYS_00018086&REV_05"), 1, 0x00},
                                         IdCase{PATH("PCI#VEN_8086&DEV_4223&SUBSYS_00018086&REV_05"), 1, 0x01},
                                         IdCase{PATH("PCI#VEN_8086&DEV_4222&SUBSYS_10058086&REV_02"), 1, 0x01},
                                         IdCase{PATH("PCI#VEN_168C&DEV_0013&SUBSYS_20411B7C&REV_01"), 2, 0x01},
                                         IdCase{PATH("PCI#VEN_168C&DEV_0013&SUBSYS_20521B7C&REV_01"), 2, 0x00},
                                         IdCase{PATH("PCI#VEN_168C&DEV_0013&SUBSYS_20631B7C&REV_01"), 2, 0x11},
                                         IdCase{PATH("PCI#VEN_168C&DEV_001B&SUBSYS_20411B7C&REV_01"), 2, 0x01},
                                         IdCase{PATH("PCI#VEN_168C&DEV_001B&SUBSYS_20521B7C&REV_01"), 2, 0x01},
                                         IdCase{PATH("PCI#VEN_168C&DEV_001B&SUBSYS_20631B7C&REV_01"), 2, 0x11},
                                         IdCase{PATH("PCI#VEN_168C&DEV_001C&SUBSYS_20741B7C&REV_01"), 2, 0x01},
                                         // Device paths come in any case.
                                         IdCase{PATH("pci#ven_8086&dev_4220&subsys_00018086&rev_05"), 1, 0x00},
                                         // Unknown: another device, another board, another vendor.
                                         IdCase{PATH("PCI#VEN_8086&DEV_4221&SUBSYS_00018086&REV_05"), 0, 0},
                                         IdCase{PATH("PCI#VEN_168C&DEV_001B&SUBSYS_99991B7C&REV_01"), 0, 0},
                                         IdCase{PATH("PCI#VEN_10EC&DEV_8139&SUBSYS_813910EC&REV_10"), 0, 0},
                                         IdCase{"", 0, 0}));

}  // namespace
