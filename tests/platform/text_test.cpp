/*
 * Tests the conversion between UTF-8 and UTF-16, the copying of text into fixed-size fields and
 * the comparison of ASCII text without regard to case. Bad input is replaced or cut, never
 * refused.
 */
#include "platform/text/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, Utf8AndUtf16RoundTrip) {
    const std::string samples[] = {"", "Office-AP", "caf\xC3\xA9", "\xE7\x84\xA1\xE7\xB7\x9A", "\xF0\x9F\x93\xB6 5G"};
    for (const auto& s : samples) EXPECT_EQ(platform::toUtf8(platform::toUtf16(s)), s) << s;
    EXPECT_EQ(platform::toUtf16("\xF0\x9F\x93\xB6").size(), 2u);  // a surrogate pair
}

TEST(Text, InvalidSequencesBecomeReplacement) {
    EXPECT_EQ(platform::toUtf16("a\xFFz"), u"a\uFFFDz");
    // Both bytes together become one replacement character.
    EXPECT_EQ(platform::toUtf16("\xC0\x80"), u"\uFFFD");       // overlong NUL
    EXPECT_EQ(platform::toUtf8(u"\xD800x"), "\xEF\xBF\xBDx");  // lone surrogate
}

TEST(Text, CopyToFieldCutsZeroFillsAndKeepsCharactersWhole) {
    char field[6];
    // Leftover X bytes would show if the rest of the field were not zeroed.
    std::fill(std::begin(field), std::end(field), 'X');
    EXPECT_TRUE(platform::copyToField(field, "abc"));
    EXPECT_EQ(std::string(field, 6), std::string("abc\0\0\0", 6));

    // False tells that text was cut: five characters and the closing NUL fill the six bytes.
    EXPECT_FALSE(platform::copyToField(field, "abcdefgh"));
    EXPECT_EQ(std::string(field, 6), std::string("abcde\0", 6));

    // "abc" + e-acute (2 bytes) + "x": the cut falls inside the accent, which goes whole.
    EXPECT_FALSE(platform::copyToField(field, "abcd\xC3\xA9x"));
    EXPECT_EQ(platform::fieldText(field), "abcd");

    char16_t wide[3];
    // The pair needs two units, but only one is free between "a" and the NUL, so both halves go.
    EXPECT_FALSE(platform::copyToField(wide, u"a\U0001F4F6"));
    EXPECT_EQ(platform::fieldText(wide), u"a");
}

TEST(Text, FieldTextStopsAtNulOrEnd) {
    const char withNul[5] = {'a', 'b', '\0', 'c', 'd'};
    // No NUL here: the array's size ends the text.
    const char full[3] = {'x', 'y', 'z'};
    EXPECT_EQ(platform::fieldText(withNul), "ab");
    EXPECT_EQ(platform::fieldText(full), "xyz");
    EXPECT_TRUE(platform::sameText(withNul, "ab"));
    EXPECT_FALSE(platform::sameText(withNul, "AB"));
}

TEST(Text, NoCaseComparisonIsAsciiOnly) {
    EXPECT_EQ(platform::compareNoCase("Profiles", "PROFILES"), 0);
    EXPECT_LT(platform::compareNoCase("abc", "ABD"), 0);
    EXPECT_GT(platform::compareNoCase("b", "A"), 0);
    EXPECT_LT(platform::compareNoCase("ab", "ABC"), 0);
    EXPECT_EQ(platform::toUpper("c:\\Program Files\\a.log"), "C:\\PROGRAM FILES\\A.LOG");
}

}  // namespace
