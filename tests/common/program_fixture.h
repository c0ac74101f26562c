/*
 * Gives a test its own program folder inside the machine folder and reads back what the library
 * writes there. SetUp runs the base fixture first, fixes the time zone to UTC and then names the
 * executable's path to the library; TearDown clears that path before the base fixture ends. The
 * log readers build on each other: logTexts filters what lines splits from contents. Signal stands
 * apart: its pipe is made before a fork, so that parent and child can wait for each other.
 */
#pragma once
// A program folder of the test's own inside its machine: Veradyn.ini and Log live there.
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "common/log_file.h"
#include "tests/support/machine.h"

namespace vdtest {

// One-way signals between a test and its forked child.
class Signal {
public:
    Signal() {
        // After a failed pipe both ends are -1, so send does nothing and receive answers false
        // instead of blocking.
        if (::pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
    }
    ~Signal() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    void send() const { (void)!::write(fds_[1], "!", 1); }
    bool receive() const {
        char c;
        return ::read(fds_[0], &c, 1) == 1;
    }

private:
    int fds_[2];
};

class ProgramTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
        program_ = machine() / "Program Files" / "App";
        std::filesystem::create_directories(program_);
        vdlan::setProgramPath(program_ / "Veradyn.exe");
    }
    void TearDown() override {
        vdlan::setProgramPath({});
        MachineTest::TearDown();
    }

    const std::filesystem::path& program() const { return program_; }
    std::filesystem::path logFile(const std::string& name = "Veradyn.log") const { return program_ / "Log" / name; }

    void writeIni(const std::string& text) const { std::ofstream(program_ / "Veradyn.ini") << text; }

    static std::string contents(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static std::vector<std::string> lines(const std::filesystem::path& file) {
        std::vector<std::string> out;
        std::istringstream in(contents(file));
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

    // The texts of the lines of the log file that begin with one of the prefixes, without the
    // level, time and writer before them.
    std::vector<std::string> logTexts(std::initializer_list<const char*> prefixes,
                                      const std::string& name = "Veradyn.log") const {
        std::vector<std::string> out;
        for (std::string line : lines(logFile(name))) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            // The text starts after the first "),": "D @Veradyn(1a2b),ProfileSync Wait" gives
            // "ProfileSync Wait". Lines without that mark are skipped.
            const size_t writer = line.find("),");
            if (writer == std::string::npos) continue;
            const std::string text = line.substr(writer + 2);
            for (const char* prefix : prefixes)
                if (text.rfind(prefix, 0) == 0) out.push_back(text);
        }
        return out;
    }

private:
    std::filesystem::path program_;
};

}  // namespace vdtest
