/*
 * Writes log lines to files that several processes share. Configure picks the settings, the path
 * and the mutex; until it has run, the level is 0 and the printf-style writers drop their lines. A
 * writer filters by level, formats the text into a CMsg and passes it to the virtual WriteLog,
 * which locks, opens, rolls a full file, writes, closes and unlocks. The derived logs replace
 * single steps: one writes bare text and never rolls, the other holds the lock and the stream
 * across many lines.
 */
#include "common/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <utility>

#include "common/library_state.h"
#include "platform/ini/ini.h"
#include "platform/process/process.h"
#include "platform/time/clock.h"

namespace {

constexpr std::size_t kFileNameMax = 260;
constexpr uint32_t kPollStep = 5;  // ms between tries for a file's mutex

std::mutex programLock;
std::filesystem::path programOverride;

// The host's "%c" in its default locale, as the lines have always shown it.
std::string localTimeText(const std::tm& tm, const char* format = "%m/%d/%y %H:%M:%S") {
    char text[64];
    const std::size_t size = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, size);
}

char levelLetter(uint32_t level) {
    switch (level) {
    case CLogFile::kError: return 'E';
    case CLogFile::kWarn: return 'W';
    case CLogFile::kInfo: return 'I';
    case CLogFile::kDebug: return 'D';
    case CLogFile::kWrite: return '*';
    // Levels without a letter show as their digit, so 7 gives '7' and 12 gives '?'.
    default: return level <= 9 ? char('0' + level) : '?';
    }
}

std::string vformat(const char* format, va_list args) {
    va_list again;
    // The sizing pass consumes its argument list, so it works on a copy and leaves args for the
    // real pass.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (size <= 0) return {};
    std::string text(std::size_t(size) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(std::size_t(size));
    return text;
}

// The backup of a full log: the file name up to its last '.', then ".bak" or, for
// Backup 2, ".<month><day><hour><minute>.bak".
std::string backupPath(const std::string& path, uint32_t backup) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "/a.b/log" becomes "/a.b/log.bak", while
    // "/a/x.log" becomes "/a/x.bak".
    std::string stem = (dot == std::string::npos || (slash != std::string::npos && dot < slash)) ? path
                                                                                                 : path.substr(0, dot);
    if (backup == 2) stem += "." + localTimeText(platform::clock().localNow().tm, "%m%d%H%M");
    return stem + ".bak";
}

}  // namespace

namespace vdlan {

void setProgramPath(const std::filesystem::path& program) {
    std::lock_guard guard(programLock);
    programOverride = program;
}

std::filesystem::path programPath() {
    {
        std::lock_guard guard(programLock);
        if (!programOverride.empty()) return programOverride;
    }
    return platform::programPath();
}

}  // namespace vdlan

CLogFile::CMsg::~CMsg() = default;

CLogFile::CLogFile() = default;
CLogFile::~CLogFile() {
    closeStream();
    if (holding_) unlockFile();  // a CLogNetwork dropped while open must not keep the file
}

// The stream is closed while the file's mutex is still held, so buffered text is flushed under it;
// the handle goes last because unlockFile needs it.
void CLogFile::release() {
    name_.reset();
    closeStream();
    if (std::exchange(holding_, false)) unlockFile();
    mutex_.close();
}

std::string CLogFile::timedLine(const CMsg& msg) {
    return localTimeText(platform::clock().localNow().tm) + "," + msg.GetText() + "\n";
}

ERROR_CODE CLogFile::Configure(const char* name, _tagCONFIG* config) {
    release();
    if (name) name_ = name;

    const std::filesystem::path program = vdlan::programPath();
    const std::filesystem::path folder = program.parent_path();
    module_ = program.stem().string();
    const auto settings = platform::ini::IniFile::load(folder / "Veradyn.ini");

    std::string section = "Log";
    // The name "a.b" tries "a.bLog", then "aLog", and ends at "Log" when neither section exists.
    if (name) {
        std::string tried = std::string(name) + "Log";
        while (!settings.hasSection(tried) && tried.find('.') != std::string::npos)
            tried = tried.substr(0, tried.rfind('.')) + "Log";
        if (settings.hasSection(tried)) section = tried;
    }
    LogLevel = uint32_t(settings.getInt(section, "LogLevel", 0));
    Backup = uint32_t(settings.getInt(section, "Backup", 1));
    // The virtual call lets a derived log supply its own default name through this shared routine.
    std::string file = settings.getString(section, "FileName", GetDefaultFile());
    if (file.size() > kFileNameMax) file.resize(kFileNameMax);
    Maxsize = uint32_t(settings.getInt(section, "Maxsize", 100));
    if (config) {
        config->Interval = uint32_t(settings.getInt(section, "Interval", 2));
        config->LogLevel = LogLevel;
    }

    const std::filesystem::path logFolder = folder / "Log";
    path_ = (logFolder / file).string();
    if (LogLevel != 0) ::mkdir(logFolder.c_str(), 0755);
    // The mutex name comes from the full path, so path_ must be settled first.
    mutex_ = vdlan::createSharedMutex(vdlan::logMutexName(path_));
    return vdlan::kSuccess;
}

int CLogFile::writeLevel(uint32_t level, const char* format, va_list args) {
    if (LogLevel == 0) return 0;
    // Level 2 writes errors and warnings but not information (2 < 3). A negative setting such as
    // -1 passes the zero test above, yet lets only Write lines through.
    if (level != kWrite && int32_t(LogLevel) < int32_t(level)) return 0;
    CMsg msg(vformat(format, args), level);
    return WriteLog(msg);
}

// The five writers differ only in their level. Each starts and ends its own argument list, which
// writeLevel receives as a va_list.
#define VD_LOG_WRITER(method, level)                         \
    int CLogFile::method(const char* format, ...) {          \
        va_list args;                                        \
        va_start(args, format);                              \
        const int written = writeLevel(level, format, args); \
        va_end(args);                                        \
        return written;                                      \
    }
VD_LOG_WRITER(Write, kWrite)
VD_LOG_WRITER(Debug, kDebug)
VD_LOG_WRITER(Info, kInfo)
VD_LOG_WRITER(Warn, kWarn)
VD_LOG_WRITER(Error, kError)
#undef VD_LOG_WRITER

int CLogFile::WriteLog(CMsg& msg) {
    if (!lockFile()) return 0;
    int written = 0;
    if (OpenFile()) {
        written = WriteFile(msg);
        // Closing flushes the buffered line, so a full disk may show only here; the line counts as
        // written only if both steps succeed.
        const int closed = CloseFile();
        if (written) written = closed;
    }
    unlockFile();
    return written;
}

int CLogFile::OpenFile() {
    if (path_.empty() || stream_) return 0;
    return openStream() ? 1 : 0;
}

int CLogFile::WriteFile(CMsg& msg) {
    // Rolling comes before the write, so the new line goes into the fresh file. It may fail to
    // reopen the stream, hence the test after it.
    RollingFile();
    if (!stream_) return 0;
    const std::string line = FormatLog(msg);
    if (line.empty()) return 0;
    return std::fwrite(line.data(), 1, line.size(), stream_.get()) == line.size() ? 1 : 0;
}

int CLogFile::CloseFile() {
    if (!stream_) return 0;
    // Releasing the pointer first keeps the deleter from closing the file a second time and makes
    // the result of fclose available.
    return std::fclose(stream_.release()) == 0 ? 1 : 0;
}

std::string CLogFile::FormatLog(CMsg& msg) {
    const platform::LocalTime now = platform::clock().localNow();
    char millis[8];
    std::snprintf(millis, sizeof millis, "%03d", now.millisecond);
    char thread[24];
    std::snprintf(thread, sizeof thread, "%x", unsigned(::gettid()));
    std::string line(1, levelLetter(msg.GetLevel()));
    line += "," + localTimeText(now.tm) + "." + millis + ",";
    // An error from thread 500 reads "E,<date time>.042,vdlancmn@tool(1f4),text"; without a
    // configured name the part up to '@' is left out.
    if (name_) line += *name_ + "@";
    line += module_ + "(" + thread + ")," + msg.GetText() + "\n";
    return line;
}

int CLogFile::RollingFile() {
    if (path_.empty()) return 0;
    struct stat st {};
    const int got = stream_ ? ::fstat(::fileno(stream_.get()), &st) : ::lstat(path_.c_str(), &st);
    // Whole KB are compared: with Maxsize 100, a file of 102399 bytes (99) stays and one of 102400
    // rolls. Maxsize 0 rolls before each line.
    if (got != 0 || uint64_t(st.st_size) / 1024 < Maxsize) return 0;
    if (Backup == 0) {
        closeStream();
        ::unlink(path_.c_str());
    } else {
        // With Backup 2, two rolls within the same minute get the same name, and the later one
        // replaces the earlier.
        const std::string backup = backupPath(path_, Backup);
        ::unlink(backup.c_str());
        closeStream();
        // When the rename fails, the full log is deleted instead, so that logging starts over in
        // an empty file.
        if (::rename(path_.c_str(), backup.c_str()) != 0) ::unlink(path_.c_str());
    }
    openStream();
    return 1;
}

const char* CLogFile::GetDefaultFile() { return "Veradyn.log"; }

// Lines end in "\n" alone: this host has no text mode, and its readers expect LF.
// A symbolic link in the log's place is refused, not followed.
bool CLogFile::openStream() {
    // O_APPEND puts each write at the file's current end, and O_CLOEXEC keeps the descriptor out
    // of programs started meanwhile.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    stream_.reset(::fdopen(fd, "a"));
    // Without a stream nothing else owns the descriptor, so it is closed here.
    if (!stream_) ::close(fd);
    return stream_ != nullptr;
}

void CLogFile::closeStream() { stream_.reset(); }

bool CLogFile::lockFile() {
    platform::Clock& clock = platform::clock();
    const uint64_t start = clock.tickCount();
    for (;;) {
        switch (mutex_.wait(0)) {
        case platform::WaitResult::Acquired:
        // The former owner ended without releasing the mutex; it now belongs to this thread and is
        // used as usual.
        case platform::WaitResult::Abandoned: return true;
        case platform::WaitResult::Failed: return false;
        case platform::WaitResult::Timeout: break;
        }
        const uint64_t spent = clock.tickCount() - start;
        if (spent >= kMutexWait) return false;
        // The last sleep is cut to the time left: after 998 ms it lasts 2 ms, not 5.
        clock.sleep(uint32_t(std::min<uint64_t>(kPollStep, kMutexWait - spent)));
    }
}

void CLogFile::unlockFile() { mutex_.release(); }

ERROR_CODE CLogInformation::Configure(const char* name, _tagCONFIG* config) {
    const ERROR_CODE status = CLogFile::Configure(name, config);
    // The old report goes even when the level is 0; the next line written creates the file anew.
    if (status == vdlan::kSuccess && !path_.empty()) ::unlink(path_.c_str());
    return status;
}

std::string CLogInformation::FormatLog(CMsg& msg) { return std::string(msg.GetText()) + "\n"; }

int CLogInformation::RollingFile() { return 1; }

const char* CLogInformation::GetDefaultFile() { return "VdInfo.log"; }

// Only between OpenFile and CloseFile: a closed log must not roll the file, or leave
// it open, without its mutex.
int CLogNetwork::WriteLog(CMsg& msg) { return holding_ ? WriteFile(msg) : 0; }

int CLogNetwork::OpenFile() {
    // The holding_ test is needed because the owning thread could take the mutex once more, and
    // CloseFile gives back only one level.
    if (holding_ || !lockFile()) return 0;
    if (CLogFile::OpenFile()) {
        holding_ = true;
        return 1;
    }
    unlockFile();
    return 0;
}

int CLogNetwork::CloseFile() {
    const int closed = CLogFile::CloseFile();
    // Runs after the stream is closed, and also when a failed roll left no stream. Clearing the
    // flag makes a second CloseFile release nothing.
    if (std::exchange(holding_, false)) unlockFile();
    return closed;
}

std::string CLogNetwork::FormatLog(CMsg& msg) { return timedLine(msg); }

const char* CLogNetwork::GetDefaultFile() { return "Linkspd.log"; }
