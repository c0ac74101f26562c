#pragma once
// The log classes of every process of the system. A log is configured from a section
// of Veradyn.ini in the program folder and writes one line per message into a file in
// the folder Log beside it. Each file is guarded by a named mutex derived from its path,
// so processes and threads may share it; the file is opened and closed around each line
// (a CLogNetwork keeps it open between OpenFile and CloseFile), so others may read,
// roll or delete it between writes.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/export.h"
#include "common/status_codes.h"
#include "platform/sync/sync.h"

class VDLANCMN_API CLogFile {
public:
    struct _tagCONFIG {
        uint32_t Interval;  // seconds between the link-speed lines of the tray agent
        uint32_t LogLevel;
    };

    // A message under way.
    class VDLANCMN_API CMsg {
    public:
        CMsg(std::string text, uint32_t level) : text_(std::move(text)), level_(level) {}
        virtual ~CMsg();
        const char* GetText() const { return text_.c_str(); }
        uint32_t GetLevel() const { return level_; }

    private:
        std::string text_;
        uint32_t level_;
    };

    enum Level : uint32_t { kError = 1, kWarn = 2, kInfo = 3, kDebug = 4, kWrite = 5 };

    CLogFile();
    virtual ~CLogFile();
    CLogFile(const CLogFile&) = delete;
    CLogFile& operator=(const CLogFile&) = delete;

    // Sets the log up from the section "<name>Log" (a dotted name falls back dot by dot,
    // then to "Log"). May be called again; each call releases what the last one set up.
    ERROR_CODE Configure(const char* name, _tagCONFIG* config);

    // printf-style writers of level 5 (written whenever the log is on), 4, 3, 2 and 1.
    // 1 when the line was written; 0 when the level is off or the write failed.
    int Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Warn(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int Error(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The slots in this order, which the derived logs replace in part.
    virtual int WriteLog(CMsg& msg);
    virtual int OpenFile();
    virtual int WriteFile(CMsg& msg);
    virtual int CloseFile();
    virtual std::string FormatLog(CMsg& msg);  // the line; empty: nothing to write
    virtual int RollingFile();
    virtual const char* GetDefaultFile();

protected:
    static constexpr uint32_t kMutexWait = 1000;  // a line that waits longer is dropped

    // Drops what the last configuration set up: name, stream, the held file, the mutex.
    void release();
    // "<local time>,<text>\n", the line of the logs that carry no level.
    static std::string timedLine(const CMsg& msg);
    int writeLevel(uint32_t level, const char* format, va_list args);
    bool openStream();
    void closeStream();
    // Takes the file's mutex (one more level for a thread that owns it) within
    // kMutexWait, timed by the system clock.
    bool lockFile();
    void unlockFile();

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    std::optional<std::string> name_;
    std::string module_;  // the running program's base name
    std::string path_;
    std::unique_ptr<std::FILE, FileCloser> stream_;
    uint32_t LogLevel = 0;  // 0 off, else the highest level written, compared signed
    uint32_t Maxsize = 0;   // KB
    platform::NamedMutex mutex_;
    uint32_t Backup = 0;    // 0 delete, 2 time-stamped backup, any other one ".bak" backup
    bool holding_ = false;  // a CLogNetwork between OpenFile and CloseFile owns the file's mutex
};

// The information report of the network management library: plain lines, never
// rolled, emptied by every configuration.
class VDLANCMN_API CLogInformation : public CLogFile {
public:
    ERROR_CODE Configure(const char* name, _tagCONFIG* config);
    std::string FormatLog(CMsg& msg) override;
    int RollingFile() override;
    const char* GetDefaultFile() override;
};

// The tray agent's link-speed log: the owner opens it once (taking the file's mutex),
// writes lines, and closes it (releasing the mutex).
class VDLANCMN_API CLogNetwork : public CLogFile {
public:
    int WriteLog(CMsg& msg) override;
    int OpenFile() override;
    int CloseFile() override;
    std::string FormatLog(CMsg& msg) override;
    const char* GetDefaultFile() override;
};

namespace vdlan {

// The program whose folder holds Veradyn.ini and Log, and whose base name the lines
// carry: the running executable, unless a test names another (empty: back to it).
VDLANCMN_API void setProgramPath(const std::filesystem::path& program);
VDLANCMN_API std::filesystem::path programPath();
// The program folder: the folder of programPath().
inline std::filesystem::path programFolder() { return programPath().parent_path(); }

}  // namespace vdlan
