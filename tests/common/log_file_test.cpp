/*
 * Checks the log writers by what ends up on disk. A test writes the ini file, then calls
 * Configure, then logs, and compares the files in the Log folder with exact text; the order
 * matters because Configure takes the level and the other settings from the ini. The test clock
 * keeps the time stamps fixed and counts waits without spending them. Tests on sharing a file
 * start child processes, as the writers there take turns through a named mutex.
 */
#include "common/log_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <set>

#include <gtest/gtest.h>

#include "platform/sync/sync.h"
#include "platform/text/text.h"
#include "tests/common/program_fixture.h"

namespace {

using vdtest::Signal;

class LogTest : public vdtest::ProgramTest {
protected:
    // The thread id as the log lines print it, in lower-case hex without leading zeros: id 4660
    // gives "1234".
    static std::string thread() {
        char text[24];
        std::snprintf(text, sizeof text, "%x", unsigned(::gettid()));
        return text;
    }
    // The mutex of Log/Veradyn.log, spelled out from the naming rule.
    std::string mutexName() const {
        // The local string hides the method of the same name, hence this->. A machine folder
        // /tmp/x1 becomes :TMP:X1 and the result
        // WLANLOG::TMP:X1:PROGRAM?FILES:APP:LOG:VERADYN.LOG. With any other name the holder in the
        // mutex test would block nobody.
        std::string machine = platform::toUpper(this->machine().string());
        std::replace(machine.begin(), machine.end(), '/', ':');
        return "WLANLOG:" + machine + ":PROGRAM?FILES:APP:LOG:VERADYN.LOG";
    }
};

TEST_F(LogTest, LinesInTheSharedFormat) {
    writeIni("[Log]\nLogLevel=5\n");
    // Gives the milliseconds a value, so the .045 in the expected lines also proves the zero
    // padding.
    clock_.advance(45);
    CLogFile named, unnamed;
    // There is no [vdlancmnLog] section, so both writers take their settings from [Log]. The name
    // still shows in the lines, as vdlancmn@Veradyn against plain Veradyn.
    ASSERT_EQ(named.Configure("vdlancmn", nullptr), vdlan::kSuccess);
    ASSERT_EQ(unnamed.Configure(nullptr, nullptr), vdlan::kSuccess);
    EXPECT_EQ(named.Warn("1-25-1 AppliedProfile(%d) is not found.ret=%x.", 8193, 0xD0080001), 1);
    EXPECT_EQ(unnamed.Error("%s", "plain"), 1);
    EXPECT_EQ(unnamed.Write("written %d%%", 100), 1);
    const std::string id = thread();
    EXPECT_EQ(contents(logFile()), "W,06/18/22 04:26:40.045,vdlancmn@Veradyn(" + id +
                                       "),1-25-1 AppliedProfile(8193) is not found.ret=d0080001.\n"
                                       "E,06/18/22 04:26:40.045,Veradyn(" +
                                       id +
                                       "),plain\n"
                                       "*,06/18/22 04:26:40.045,Veradyn(" +
                                       id + "),written 100%\n");
}

TEST_F(LogTest, LevelMatrix) {
    struct LevelCase {
        const char* level;
        std::string written;  // the letters of the lines that appear, in the order E W I D *
    };
    // E needs level 1, W 2, I 3 and D 4, while * appears at any level but 0. At 2, for example,
    // the letters are EW*.
    const LevelCase cases[] = {
        {"0", ""},      {"1", "E*"},    {"2", "EW*"},   {"3", "EWI*"},
        {"4", "EWID*"}, {"5", "EWID*"}, {"9", "EWID*"}, {"-1", "*"},  // compared signed: on, but below every level
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        // Removes the lines of the case before, or they would count towards the letters read
        // below.
        std::filesystem::remove(logFile());
        writeIni(std::string("[Log]\nLogLevel=") + c.level + "\n");
        CLogFile log;
        ASSERT_EQ(log.Configure(nullptr, nullptr), vdlan::kSuccess);
        // A braced list is evaluated from left to right, so the calls log in the order E W I D *
        // and answers[i] belongs to letter i of "EWID*".
        const int answers[] = {log.Error("e"), log.Warn("w"), log.Info("i"), log.Debug("d"), log.Write("*")};
        std::string letters;
        for (const std::string& line : lines(logFile())) letters += line.substr(0, 1);
        EXPECT_EQ(letters, c.written);
        const std::string all = "EWID*";
        for (std::size_t i = 0; i < all.size(); ++i)
            EXPECT_EQ(answers[i], c.written.find(all[i]) != std::string::npos ? 1 : 0) << all[i];
    }
}

TEST_F(LogTest, OffWithoutSettings) {
    // Starts from 77 in both fields so that the 0 and the 2 expected below must have been written
    // by Configure.
    CLogFile::_tagCONFIG config{77, 77};
    CLogFile log;
    ASSERT_EQ(log.Configure("Veradyn", &config), vdlan::kSuccess);
    EXPECT_EQ(config.LogLevel, 0u);
    EXPECT_EQ(config.Interval, 2u);
    EXPECT_EQ(log.Write("nothing"), 0);
    EXPECT_EQ(log.Error("nothing"), 0);
    // A log that is off leaves no trace: not even the folder is made.
    EXPECT_FALSE(std::filesystem::exists(program() / "Log"));
}

TEST_F(LogTest, SectionFallsBackDotByDot) {
    struct SectionCase {
        const char* name;  // null: no name
        const char* ini;
        uint32_t level;  // tells which section was read
    };
    // The name loses its last dotted part at each step: a.b.c tries [a.b.cLog], [a.bLog], [aLog]
    // and then [Log]. A section without the Log ending is passed over, one without keys counts as
    // absent, and of two with the same name the first wins. With no match the level is 0.
    const SectionCase cases[] = {
        {"vdlanrun.exe", "[Log]\nLogLevel=1\n[vdlanrunLog]\nLogLevel=2\n[vdlanrun.exeLog]\nLogLevel=3\n", 3},
        {"vdlanrun.exe", "[Log]\nLogLevel=1\n[vdlanrunLog]\nLogLevel=2\n", 2},
        {"vdlanrun.exe", "[Log]\nLogLevel=1\n[vdlanrun.exe]\nLogLevel=4\n", 1},
        {"a.b.c", "[Log]\nLogLevel=1\n[aLog]\nLogLevel=2\n", 2},
        {"a.b.c", "[a.bLog]\nLogLevel=3\n[aLog]\nLogLevel=2\n", 3},
        {"vdlancmn", "[VDLANCMNLOG]\nLogLevel=4\n", 4},  // sections compare without case
        {"vdlancmn", "[vdlancmnLog]\n; no key makes it exist\n[Log]\nLogLevel=1\n", 1},
        {nullptr, "[Log]\nLogLevel=3\n[Log]\nLogLevel=2\n", 3},
        {"none", "[Other]\nLogLevel=3\n", 0},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.ini);
        writeIni(c.ini);
        CLogFile::_tagCONFIG config{};
        CLogFile log;
        ASSERT_EQ(log.Configure(c.name, &config), vdlan::kSuccess);
        EXPECT_EQ(config.LogLevel, c.level);
    }
}

TEST_F(LogTest, SettingsOfTheSection) {
    // The name "Link" leads to [LinkLog]. FileName takes the place of the default file name,
    // inside the same Log folder.
    writeIni("[LinkLog]\nLogLevel=5\nInterval=7\nFileName=speed.txt\n");
    CLogFile::_tagCONFIG config{};
    CLogNetwork log;
    ASSERT_EQ(log.Configure("Link", &config), vdlan::kSuccess);
    EXPECT_EQ(config.Interval, 7u);
    ASSERT_EQ(log.OpenFile(), 1);
    EXPECT_EQ(log.Write("54 Mbps"), 1);
    EXPECT_EQ(log.CloseFile(), 1);
    // Lines of CLogNetwork carry neither level letter nor thread, and their time stops at the
    // seconds.
    EXPECT_EQ(contents(logFile("speed.txt")), "06/18/22 04:26:40,54 Mbps\n");
}

TEST_F(LogTest, RollsByBackup) {
    struct RollCase {
        uint32_t backup;
        std::string backupName;  // empty: the old lines are gone
    };
    // Backup 0 keeps nothing, 2 puts the time into the name, and the 1 and 7 tried here give plain
    // Veradyn.bak. The clock stands at 06/18 04:26, hence 06180426: month, day, hour, minute.
    const RollCase cases[] = {{0, ""}, {1, "Veradyn.bak"}, {7, "Veradyn.bak"}, {2, "Veradyn.06180426.bak"}};
    for (const RollCase& c : cases) {
        SCOPED_TRACE(c.backup);
        // Clears the whole folder, since the set of files below must come from this case alone.
        std::filesystem::remove_all(program() / "Log");
        writeIni("[Log]\nLogLevel=5\nMaxsize=0\nBackup=" + std::to_string(c.backup) + "\n");
        CLogFile log;
        ASSERT_EQ(log.Configure(nullptr, nullptr), vdlan::kSuccess);
        ASSERT_EQ(log.Write("first"), 1);
        ASSERT_EQ(log.Write("second"), 1);  // Maxsize 0: every line rolls what was there
        const auto current = lines(logFile());
        ASSERT_EQ(current.size(), 1u);
        EXPECT_TRUE(current[0].ends_with(",second"));
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(program() / "Log"))
            files.insert(entry.path().filename().string());
        if (c.backupName.empty()) {
            EXPECT_EQ(files, std::set<std::string>{"Veradyn.log"});
        } else {
            EXPECT_EQ(files, (std::set<std::string>{"Veradyn.log", c.backupName}));
            const auto old = lines(logFile(c.backupName));
            ASSERT_EQ(old.size(), 1u);
            EXPECT_TRUE(old[0].ends_with(",first"));
        }
    }
}

TEST_F(LogTest, RollsAtMaxsize) {
    writeIni("[Log]\nLogLevel=5\nMaxsize=100\n");
    CLogFile log;
    ASSERT_EQ(log.Configure(nullptr, nullptr), vdlan::kSuccess);
    // Maxsize counts in KB, so the limit is 100 * 1024 = 102400 bytes and this is one short of it.
    // The size is tested before a line is added, so the first line still goes in and takes the
    // file past the limit; the second one rolls it.
    const std::string old(102399, 'x');
    // Written after Configure, because this test makes no Log folder itself and relies on
    // Configure having done so.
    std::ofstream(logFile(), std::ios::binary) << old;
    ASSERT_EQ(log.Write("reaches the limit"), 1);  // below 100 KB before the line: appended
    EXPECT_FALSE(std::filesystem::exists(logFile("Veradyn.bak")));
    ASSERT_EQ(log.Write("starts afresh"), 1);
    const std::string full = contents(logFile("Veradyn.bak"));
    EXPECT_TRUE(full.starts_with(old));
    EXPECT_NE(full.find(",reaches the limit\n"), std::string::npos);
    const auto current = lines(logFile());
    ASSERT_EQ(current.size(), 1u);
    EXPECT_TRUE(current[0].ends_with(",starts afresh"));
}

TEST_F(LogTest, InformationReportStartsEmptyAndNeverRolls) {
    // Maxsize 0 would make a CLogFile roll at each line; here both lines have to stay in one file.
    // Level 3 is the lowest that lets Info through.
    writeIni("[InfoLog]\nLogLevel=3\nMaxsize=0\n");
    std::filesystem::create_directories(program() / "Log");
    std::ofstream(logFile("VdInfo.log")) << "last run\n";
    CLogInformation report;
    ASSERT_EQ(report.Configure("Info", nullptr), vdlan::kSuccess);
    // Configure itself removes the report of the last run, before any line is written.
    EXPECT_FALSE(std::filesystem::exists(logFile("VdInfo.log")));
    EXPECT_EQ(report.Info("Adapter: %s", "wlan0"), 1);
    EXPECT_EQ(report.Info("Link: %d", 1), 1);
    EXPECT_EQ(contents(logFile("VdInfo.log")), "Adapter: wlan0\nLink: 1\n");
}

// Write answers 0 both before OpenFile and after CloseFile, and such lines are dropped, not kept
// for later. Without a FileName key the file is Linkspd.log.
TEST_F(LogTest, NetworkLogWritesOnlyWhileOpen) {
    writeIni("[LinkLog]\nLogLevel=5\n");
    CLogNetwork log;
    ASSERT_EQ(log.Configure("Link", nullptr), vdlan::kSuccess);
    EXPECT_EQ(log.Write("closed"), 0);
    ASSERT_EQ(log.OpenFile(), 1);
    EXPECT_EQ(log.Write("one"), 1);
    EXPECT_EQ(log.Write("two"), 1);
    EXPECT_EQ(log.CloseFile(), 1);
    EXPECT_EQ(log.Write("closed again"), 0);
    EXPECT_EQ(contents(logFile("Linkspd.log")), "06/18/22 04:26:40,one\n06/18/22 04:26:40,two\n");
}

TEST_F(LogTest, NetworkLogClosedLeavesAFullFileAlone) {
    // With Maxsize 0 the existing file already counts as full, so a closed writer that tested the
    // size before its state would roll it.
    writeIni("[LinkLog]\nLogLevel=5\nMaxsize=0\n");
    std::filesystem::create_directories(program() / "Log");
    std::ofstream(logFile("Linkspd.log")) << "last run\n";
    CLogNetwork log;
    ASSERT_EQ(log.Configure("Link", nullptr), vdlan::kSuccess);
    EXPECT_EQ(log.Write("closed"), 0);
    EXPECT_EQ(contents(logFile("Linkspd.log")), "last run\n");
    EXPECT_FALSE(std::filesystem::exists(logFile("Linkspd.bak")));
    ASSERT_EQ(log.OpenFile(), 1);
    EXPECT_EQ(log.Write("open"), 1);
    EXPECT_EQ(log.CloseFile(), 1);
    EXPECT_EQ(contents(logFile("Linkspd.log")), "06/18/22 04:26:40,open\n");
    // Once the log is open the roll does happen, and the old content moves to the .bak file.
    EXPECT_EQ(contents(logFile("Linkspd.bak")), "last run\n");
}

TEST_F(LogTest, NetworkLogHoldsTheFileWhileOpen) {
    // FileName sends both kinds of writer to one file, and with no [LinkLog] section the name
    // "Link" falls back to [Log] too.
    writeIni("[Log]\nLogLevel=5\nFileName=shared.log\n");
    CLogNetwork link;
    ASSERT_EQ(link.Configure("Link", nullptr), vdlan::kSuccess);
    ASSERT_EQ(link.OpenFile(), 1);
    // The child configures its own writer, and the answer of Write comes back as the child's
    // result.
    auto otherProcessWrites = [](const char* text) {
        return vdtest::runChild([text] {
            CLogFile other;
            other.Configure(nullptr, nullptr);
            return other.Write("%s", text);
        });
    };
    // Another process's writer of the same file waits its 1000 ms and drops the line.
    EXPECT_EQ(otherProcessWrites("dropped"), 0);
    EXPECT_EQ(link.CloseFile(), 1);
    EXPECT_EQ(otherProcessWrites("written"), 1);
    const auto all = lines(logFile("shared.log"));
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].ends_with(",written"));
}

TEST_F(LogTest, DropsTheLineWhenTheMutexStaysTaken) {
    writeIni("[Log]\nLogLevel=5\n");
    // Two signals set the order: held tells the test that the child owns the mutex, done tells the
    // child to let it go.
    Signal held, done;
    const std::string name = mutexName();
    const pid_t holder = vdtest::startChild([&] {
        platform::NamedMutex mutex;
        if (platform::NamedMutex::create(name, mutex) != platform::kErrorSuccess ||
            mutex.wait(platform::kInfinite) != platform::WaitResult::Acquired)
            return 1;
        held.send();
        done.receive();
        mutex.release();
        return 0;
    });
    ASSERT_TRUE(held.receive());
    CLogFile log;
    ASSERT_EQ(log.Configure(nullptr, nullptr), vdlan::kSuccess);
    // A difference on the test clock, so the 1000 ms wait is measured without being spent. The
    // upper bound leaves 100 ms for the last step of the wait.
    const uint64_t before = clock_.slept();
    EXPECT_EQ(log.Write("dropped"), 0);
    EXPECT_GE(clock_.slept() - before, 1000u);
    EXPECT_LT(clock_.slept() - before, 1100u);
    done.send();
    // Waiting for the child to end makes sure that the mutex is free before the next line is
    // written.
    ASSERT_EQ(vdtest::waitChild(holder), 0);
    EXPECT_EQ(log.Write("written"), 1);
    const auto all = lines(logFile());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_TRUE(all[0].ends_with(",written"));
}

TEST_F(LogTest, TwoProcessesWriteWholeLines) {
    platform::setClock(nullptr);  // real waits: no writer may run out of its 1000 ms
    // The limit is 100000 KB, while 800 lines of about 250 bytes come to some 200 KB, so no roll
    // can take lines away from the count.
    writeIni("[Log]\nLogLevel=5\nMaxsize=100000\n");
    constexpr int kLines = 400;
    const std::string padding(200, '.');
    auto writer = [&](char who) {
        // who is captured by value because it is gone when writer returns; kLines and padding
        // belong to the test and outlive both lambdas.
        return [&, who] {
            CLogFile log;
            log.Configure(nullptr, nullptr);
            int written = 0;
            for (int i = 0; i < kLines; ++i) written += log.Write("%c %04d %s|", who, i, padding.c_str());
            return written == kLines ? 0 : 1;
        };
    };
    const pid_t a = vdtest::startChild(writer('a'));
    const pid_t b = vdtest::startChild(writer('b'));
    EXPECT_EQ(vdtest::waitChild(a), 0);
    EXPECT_EQ(vdtest::waitChild(b), 0);
    // regex_match must cover the whole line, so the 200 dots and the closing bar reveal a line
    // that was cut short or mixed with one of the other process.
    const std::regex line(R"(\*,\d\d/\d\d/\d\d \d\d:\d\d:\d\d\.\d{3},Veradyn\([0-9a-f]+\),([ab]) (\d{4}) \.{200}\|)");
    int next[2] = {0, 0};
    const auto all = lines(logFile());
    ASSERT_EQ(all.size(), 2u * kLines);
    for (const std::string& text : all) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(text, m, line)) << text;
        // next holds the number expected from each writer. The two may interleave in any way, but
        // each must count 0, 1, 2 up to 399 without a gap.
        EXPECT_EQ(std::stoi(m[2]), next[m[1] == "a" ? 0 : 1]++);  // each writer's lines in order
    }
}

TEST_F(LogTest, DoesNotFollowALink) {
    writeIni("[Log]\nLogLevel=5\n");
    std::filesystem::create_directories(program() / "Log");
    // The target exists and lies outside the Log folder, so a writer that followed the link would
    // change its text.
    const auto target = machine() / "elsewhere";
    std::ofstream(target) << "keep\n";
    std::filesystem::create_symlink(target, logFile());
    CLogFile log;
    ASSERT_EQ(log.Configure(nullptr, nullptr), vdlan::kSuccess);
    EXPECT_EQ(log.Write("not through the link"), 0);
    EXPECT_EQ(contents(target), "keep\n");
}

}  // namespace
