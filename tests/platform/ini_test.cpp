/*
 * Pins down how INI text is parsed and looked up, mostly through tables of small inputs. Each case
 * is parsed from a string into an IniFile and then queried by section and key, with fallbacks
 * chosen so that they can be told from real results. The last test goes through the free functions
 * instead, which take a path, and shows that a path with no readable file behaves like empty text.
 */
#include "platform/ini/ini.h"

#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/machine.h"

namespace {

using platform::ini::IniFile;

// One text and one lookup, read both as a string and as a number, because the two differ in when
// they use the fallback.
struct ReadCase {
    const char* rule;
    const char* text;  // the file
    const char* section;
    const char* key;
    const char* asString;  // getString with the fallback "def"
    // The fallback 7 separates two outcomes: a missing or empty value gives 7, while a value that
    // is present but does not start with a number gives 0.
    int32_t asInt;         // getInt with the fallback 7
};

// Googletest finds this overload by argument type and prints the rule's name instead of the raw
// bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.rule; }

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, FollowsTheProfileRules) {
    const ReadCase& c = GetParam();
    const IniFile ini = IniFile::parse(c.text);
    EXPECT_EQ(ini.getString(c.section, c.key, "def"), c.asString) << c.rule;
    EXPECT_EQ(ini.getInt(c.section, c.key, 7), c.asInt) << c.rule;
}

// Number reading takes an optional sign and leading digits and stops at the first other character,
// so 12abc gives 12 and 0x10 gives 0. Results wrap to 32 bits: 4294967295 is 2^32 - 1 and reads as
// -1. Duplicate sections are not merged: with [S] holding a and a later [s] holding k, looking up
// k in S gives the fallback.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniRead,
    testing::Values(
        ReadCase{"plain", "[Log]\nLogLevel=3\n", "Log", "LogLevel", "3", 3},
        ReadCase{"case of section and key", "[vdlancmnLog]\nlogLEVEL=4\n", "VDLANCMNLOG", "LogLevel", "4", 4},
        ReadCase{"missing key", "[Log]\nOther=1\n", "Log", "LogLevel", "def", 7},
        ReadCase{"missing section", "[Log]\nLogLevel=1\n", "NetLog", "LogLevel", "def", 7},
        ReadCase{"key of another section", "[A]\nk=1\n[B]\nj=2\n", "B", "k", "def", 7},
        ReadCase{"blanks trimmed", "[Log]\n  FileName \t=  my file.log  \r\n", "Log", "FileName", "my file.log", 0},
        ReadCase{"CR LF lines", "[Log]\r\nMaxsize=50\r\nBackup=0\r\n", "Log", "Backup", "0", 0},
        ReadCase{"double quotes dropped", "[S]\nk=\" spaced \"\n", "S", "k", " spaced ", 0},
        ReadCase{"single quotes dropped", "[S]\nk='12'\n", "S", "k", "12", 12},
        ReadCase{"unmatched quotes kept", "[S]\nk=\"abc'\n", "S", "k", "\"abc'", 0},
        ReadCase{"lone quote kept", "[S]\nk=\"\n", "S", "k", "\"", 0},
        ReadCase{"inner quotes kept", "[S]\nk=a \"b\" c\n", "S", "k", "a \"b\" c", 0},
        ReadCase{"empty value: string empty, int default", "[S]\nk=\n", "S", "k", "", 7},
        ReadCase{"first '=' splits", "[S]\nk=a=b\n", "S", "k", "a=b", 0},
        ReadCase{"comment line", "[S]\n;k=1\nk=2\n", "S", "k", "2", 2},
        ReadCase{"commented key only", "[S]\n; k=1\n", "S", "; k", "def", 7},
        ReadCase{"first duplicate key wins", "[S]\nk=1\nK=2\n", "S", "k", "1", 1},
        ReadCase{"first duplicate section wins", "[S]\na=1\n[s]\nk=2\n", "S", "k", "def", 7},
        ReadCase{"key without '='", "[S]\nk\n", "S", "k", "def", 7},
        ReadCase{"line before any section", "k=1\n[S]\n", "S", "k", "def", 7},
        ReadCase{"section name up to the last ']'", "[a]b]\nk=1\n", "a]b", "k", "1", 1},
        ReadCase{"'[' without ']' is a line", "[S]\n[broken\nk=1\n", "S", "k", "1", 1},
        ReadCase{"byte order mark", "\xEF\xBB\xBF[S]\nk=1\n", "S", "k", "1", 1},
        ReadCase{"no newline at end", "[S]\nk=5", "S", "k", "5", 5},
        ReadCase{"negative", "[S]\nk=-12\n", "S", "k", "-12", -12},
        ReadCase{"plus sign", "[S]\nk=+12\n", "S", "k", "+12", 12},
        ReadCase{"leading digits", "[S]\nk=12abc\n", "S", "k", "12abc", 12},
        ReadCase{"not a number", "[S]\nk=abc\n", "S", "k", "abc", 0},
        ReadCase{"sign alone", "[S]\nk=-\n", "S", "k", "-", 0},
        ReadCase{"hexadecimal is decimal 0", "[S]\nk=0x10\n", "S", "k", "0x10", 0},
        ReadCase{"wraps at 32 bits", "[S]\nk=4294967295\n", "S", "k", "4294967295", -1}));

struct ExistsCase {
    const char* text;
    bool exists;
};

// Converting to std::string prints the text with its line breaks escaped, on one line; a plain
// char pointer would be printed with its address.
void PrintTo(const ExistsCase& c, std::ostream* os) { *os << testing::PrintToString(std::string(c.text)); }

class IniSectionExists : public testing::TestWithParam<ExistsCase> {};

// The section name is fixed, and each case varies the text around it.
TEST_P(IniSectionExists, OnlyWithAKeyLine) {
    EXPECT_EQ(IniFile::parse(GetParam().text).hasSection("vdlanrunLog"), GetParam().exists) << GetParam().text;
}

// A header alone does not make a section exist; it needs a line that is neither blank nor a
// comment before the next header. A bare word counts, and so does a key with an empty value. The
// name must match in full apart from case, so vdlanrun.exeLog is a different section.
INSTANTIATE_TEST_SUITE_P(Sections, IniSectionExists,
                         testing::Values(ExistsCase{"[vdlanrunLog]\nLogLevel=1\n", true},
                                         ExistsCase{"[VDLANRUNLOG]\nx\n", true},
                                         ExistsCase{"[vdlanrunLog]\nk=\n", true}, ExistsCase{"[vdlanrunLog]\n", false},
                                         ExistsCase{"[vdlanrunLog]\n; only a comment\n\n   \n", false},
                                         ExistsCase{"[vdlanrunLog]\n[other]\nk=1\n", false},
                                         ExistsCase{"[vdlanrun.exeLog]\nk=1\n", false}, ExistsCase{"", false}));

TEST(IniFile, ListsKeysAndSectionsInFileOrder) {
    const IniFile ini = IniFile::parse(
        "[Log]\nLogLevel=1\n;c=1\nFileName=a\nbare\n[Empty]\n[LinkLog]\nInterval=2\n[log]\nx=1\n");
    // Empty is listed here although hasSection reports false for a section without lines. The
    // final [log] repeats Log in another case and is left out.
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"Log", "Empty", "LinkLog"}));
    // The bare line is listed as a key although getString gives the fallback for it. The comment
    // is skipped, and x from the repeated section does not appear.
    EXPECT_EQ(ini.keys("LOG"), (std::vector<std::string>{"LogLevel", "FileName", "bare"}));
    EXPECT_TRUE(ini.keys("Empty").empty());
    // An unknown section gives the same empty list as an empty one, so callers cannot tell them
    // apart by keys alone.
    EXPECT_TRUE(ini.keys("none").empty());
}

class IniFromFile : public vdtest::MachineTest {};

TEST_F(IniFromFile, FreeFunctionsReadTheFileAndAMissingFileIsEmpty) {
    const auto file = machine() / "Veradyn.ini";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reads below.
    std::ofstream(file) << "[vdlancmnLog]\nLogLevel=3\nFileName=\"cmn.log\"\n";
    EXPECT_EQ(platform::ini::getPrivateProfileInt("vdlancmnLog", "LogLevel", 0, file), 3);
    EXPECT_EQ(platform::ini::getPrivateProfileString("vdlancmnLog", "FileName", "Veradyn.log", file), "cmn.log");
    EXPECT_TRUE(platform::ini::sectionExists("VdLanCmnLog", file));

    const auto missing = machine() / "none.ini";
    EXPECT_EQ(platform::ini::getPrivateProfileInt("Log", "Maxsize", 100, missing), 100);
    EXPECT_EQ(platform::ini::getPrivateProfileString("Log", "FileName", "Veradyn.log", missing), "Veradyn.log");
    EXPECT_FALSE(platform::ini::sectionExists("Log", missing));
    EXPECT_TRUE(IniFile::load(machine()).sections().empty());  // a folder reads as empty too

    // A pipe in the file's place is no file: it reads as empty at once, with no writer to wait for.
    const auto fifo = machine() / "fifo.ini";
    // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would
    // hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(platform::ini::getPrivateProfileInt("Log", "Maxsize", 100, fifo), 100);
}

}  // namespace
