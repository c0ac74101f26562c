/*
 * Holds the process's one library log, silent-import log and profile mutex handle in a single
 * state object built on first use. The log configures itself on its first use unless the start-up
 * did so earlier, and the mutex handle is likewise made on demand, under its own lock.
 */
#include "common/library_state.h"

#include <mutex>

#include "common/library.h"
#include "common/silent_import_log.h"

#include "platform/core/error.h"
#include "platform/core/immortal.h"
#include "platform/text/text.h"

namespace vdlan {

namespace {

constexpr const char* kLibraryName = "vdlancmn";

struct State {
    std::once_flag logConfigured;
    CLogFile log;
    CLogSilentImport silentLog;
    std::mutex mutexLock;
    bool mutexOpened = false;
    platform::NamedMutex profileMutex;
};

// Never destroyed: lines may still be logged from other objects' destructors at exit.
// The process's end closes the handles.
State& state() {
    static platform::Immortal<State> instance;
    return instance.get();
}

}  // namespace

CLogFile& libraryLog() {
    State& s = state();
    std::call_once(s.logConfigured, [&] { s.log.Configure(kLibraryName, nullptr); });
    return s.log;
}

void configureLibraryLog() {
    State& s = state();
    // Uses up the flag, so that a later libraryLog() does not configure the log again.
    std::call_once(s.logConfigured, [] {});
    s.log.Configure(kLibraryName, nullptr);
}

const platform::NamedMutex& profileMutex() {
    State& s = state();
    std::lock_guard guard(s.mutexLock);
    if (!s.mutexOpened) {
        s.profileMutex = createSharedMutex(kLibraryName);
        // Set even when the handle came back invalid: creation is tried again only after
        // closeProfileMutex or through openProfileMutex.
        s.mutexOpened = true;
    }
    return s.profileMutex;
}

CLogSilentImport& silentImportLog() { return state().silentLog; }

void closeProfileMutex() {
    State& s = state();
    std::lock_guard guard(s.mutexLock);
    s.profileMutex.close();
    s.mutexOpened = false;
}

void openProfileMutex() {
    State& s = state();
    std::lock_guard guard(s.mutexLock);
    s.profileMutex = createSharedMutex(kLibraryName);
    s.mutexOpened = true;
}

platform::NamedMutex createSharedMutex(std::string_view name) {
    platform::NamedMutex mutex;
    // Neither made nor opened: the mutex stays invalid and every wait on it fails and is logged.
    if (platform::NamedMutex::create(name, mutex) != platform::kErrorSuccess)
        static_cast<void>(platform::NamedMutex::open(name, mutex));
    return mutex;
}

// For example, "/opt/my app/Log/a.log" gives "WLANLOG::OPT:MY?APP:LOG:A.LOG"; paths that differ
// only in case share one mutex.
std::string logMutexName(std::string_view path) {
    std::string name = platform::toUpper(path);
    for (char& c : name) {
        if (c == '/' || c == '\\') c = ':';
        else if (c == ' ') c = '?';
    }
    return "WLANLOG:" + name;
}

}  // namespace vdlan
