/*
 * Checks that formatText fills numbered placeholders with texts and numbers and leaves
 * placeholders inside an inserted text alone.
 */
#include "app/kit/text_format.h"

#include <gtest/gtest.h>

using vdkit::formatText;

TEST(FormatText, OutsideTextIsNeverReadAsAFormat) {
    // A name that holds placeholders of its own keeps them.
    EXPECT_EQ(formatText("Connect to %1 with %2?", QString("net%2%1"), QString("home")),
              "Connect to net%2%1 with home?");
    EXPECT_EQ(formatText("%1", QString("50%")), "50%");
    // Places go by number, not by position: %2 takes the 7 although it stands first.
    EXPECT_EQ(formatText("%2 before %1", QString("a%1"), 7), "7 before a%1");
}

TEST(FormatText, NumbersAndHexadecimalTakeTheirPlaces) {
    EXPECT_EQ(formatText("%1 profiles, %2 networks", 3, -1), "3 profiles, -1 networks");
    EXPECT_EQ(formatText("no placeholder"), "no placeholder");
    EXPECT_EQ(formatText("(0x%1)", vdkit::hexNumber(0xD0010006u, 4)), "(0xd0010006)");
    // The second argument is a minimum width: 6 is padded to four digits, while the eight digits
    // above stay whole.
    EXPECT_EQ(vdkit::hexNumber(6, 4), "0006");
}
