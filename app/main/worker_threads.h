#pragma once
// The workers of the main program: a set of threads that the UI thread starts and joins, the
// parameter of a connect thread, and the bodies of the search and connect threads.
//
// Workers never touch a widget: a body returns its result, and the caller posts what the owner
// must see to the UI thread. Every wait of a worker ends at the application's interrupt.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/kit/interrupt.h"
#include "common/profile_records.h"
#include "netmgmt/scan_records.h"

class CLogFile;

namespace vdmain {

class CBusyLock;

// Which of the copies of a connect parameter its item carries. The copies sit in the record
// itself, so the item holds marks instead of pointers and the record can be copied freely.
struct CONNECT_ITEM {
    uint32_t hasEntry;    // 1: the scan entry below
    uint32_t hasProfile;  // 1: the profile below
    uint32_t shared;      // 0 in every connect parameter
};
static_assert(sizeof(CONNECT_ITEM) == 12);

struct CONNECT_PARAM {
    uint32_t owner;      // window handle of the starter (the frame, or a simple-mode button)
    uint32_t reconnect;  // the item is the linked network
    CONNECT_ITEM item;
    BASICPROFILE_INFO profile;  // zero when the item has none
    NETWORK_ENTRY entry;        // zero when the item has none

    const BASICPROFILE_INFO* profileOrNull() const { return item.hasProfile ? &profile : nullptr; }
    const NETWORK_ENTRY* entryOrNull() const { return item.hasEntry ? &entry : nullptr; }
    // The profile's name, else the scanned SSID, else empty.
    std::string name() const;
};
static_assert(sizeof(CONNECT_PARAM) == 244);
static_assert(offsetof(CONNECT_PARAM, item) == 8);
static_assert(offsetof(CONNECT_PARAM, profile) == 20);
static_assert(offsetof(CONNECT_PARAM, entry) == 140);

// Copies the records of an item; either may be null.
CONNECT_PARAM makeConnectParam(uint32_t owner, bool reconnect, const BASICPROFILE_INFO* profile,
                               const NETWORK_ENTRY* entry);

// What the connect thread calls: the connection manager waits for the link (ending at the
// interrupt), tells the agent, and answers true when linked.
class ConnectReporter {
public:
    virtual ~ConnectReporter() = default;
    virtual bool connectAndReport(const CONNECT_PARAM& param, const vdkit::CInterrupt& interrupt) = 0;
};

struct WorkerContext {
    CBusyLock& busy;
    const vdkit::CInterrupt& interrupt;
    CLogFile& log;
};

// The end of a worker as its owner learns it on the UI thread.
struct SearchOutcome {
    int result;        // 0 searched, -1 quit because a search or refresh was running
    bool interrupted;  // the interrupt cut the minimum time short
};
struct ConnectOutcome {
    uint32_t owner;
    bool linked;
    bool interrupted;
    std::string name;
};

// The search thread: holds the animation for at least minimumMs; the scan runs afterwards on the
// UI thread. Quits at once when the pending mark is set already.
SearchOutcome runNetSearch(const WorkerContext& context, uint32_t minimumMs);
// The connect thread: marks the search pending, waits for the link through the reporter.
ConnectOutcome runConnect(const WorkerContext& context, const CONNECT_PARAM& param, ConnectReporter& reporter);

// Threads that the UI thread starts and joins. A thread object is dropped only after its thread
// has been joined; the set's end joins whatever still runs.
class CWorkerThreads {
public:
    CWorkerThreads() = default;
    ~CWorkerThreads();
    CWorkerThreads(const CWorkerThreads&) = delete;
    CWorkerThreads& operator=(const CWorkerThreads&) = delete;

    // Starts body on a thread of its own; answers the number of threads in the set.
    size_t add(std::function<void()> body);
    size_t count() const;
    // The system's handle of the thread added last, for the log.
    std::jthread::native_handle_type lastHandle();
    bool allFinished() const;
    // Blocks until every thread has ended.
    void joinAll();
    // Called on the worker's thread whenever the last running thread ends; empty: nothing.
    void setOnAllFinished(std::function<void()> call);

private:
    void finished();

    mutable std::mutex lock_;
    size_t started_ = 0;
    size_t finished_ = 0;
    std::function<void()> onAllFinished_;
    std::vector<std::jthread> threads_;  // UI thread only
};

}  // namespace vdmain
