/*
 * Checks which message number belongs to a status by running one comparison over two tables of
 * rows. The first table holds statuses that have a text, with numbers from 10001 to 10803. The
 * second holds values that must give 0, such as success, a plain host error or a group outside the
 * scheme. A further status is covered by adding a row, without a change to the test body.
 */
#include "common/status_codes.h"

#include <gtest/gtest.h>

namespace {

struct MessageCase {
    ERROR_CODE status;
    uint32_t message;  // 0: no text
};

// GoogleTest finds this through argument-dependent lookup, so a failing row is shown as its
// hexadecimal status instead of as raw bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << std::hex << "0x" << c.status; }

class StatusMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(StatusMessage, FollowsTheScheme) {
    EXPECT_EQ(vdlan::messageNumber(GetParam().status), GetParam().message) << std::hex << GetParam().status;
}

INSTANTIATE_TEST_SUITE_P(
    Groups, StatusMessage,
    testing::Values(MessageCase{vdlan::kErrBadArgument, 10001}, MessageCase{vdlan::kErrBackEndStale, 10010},
                    MessageCase{vdlan::kErrRegAbsent, 10105}, MessageCase{vdlan::kErrDeviceOpen, 10201},
                    MessageCase{vdlan::kErrVendorNoAdapter, 10305}, MessageCase{vdlan::kErrWzcNoEntry, 10411},
                    MessageCase{vdlan::kErrNotSupported, 10501}, MessageCase{vdlan::kErrPipeWrite, 10603},
                    MessageCase{vdlan::kErrFilePassword, 10707}, MessageCase{vdlan::kErrProcessModules, 10731},
                    MessageCase{vdlan::kErrServiceManager, 10803}));

INSTANTIATE_TEST_SUITE_P(OutsideTheScheme, StatusMessage,
                         testing::Values(MessageCase{vdlan::kSuccess, 0}, MessageCase{5, 0},      // a plain host error
                                         MessageCase{1018, 0}, MessageCase{0xC0010001, 0},        // another top nibble
                                         MessageCase{0xE0080001, 0}, MessageCase{0xD0000001, 0},  // group 0
                                         MessageCase{0xD00A0001, 0},                              // group 10
                                         MessageCase{0xD1010001, 0},  // group 0x101: the group is all twelve bits
                                         MessageCase{0xFFFFFFFF, 0}));

}  // namespace
