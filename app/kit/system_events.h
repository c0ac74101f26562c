#pragma once
// Device removal and arrival, suspend and resume, and the end of the session, from whatever
// raises them, behind one interface:
// - on a simulated machine, vdsim (SimulatedEvents): each watcher binds a datagram socket
//   $VERADYN_MACHINE/run/events/<uid>/<pid>.<random>.sock in the user's private folder, and vdsim sends
//   an 8-byte record to every socket there. A record counts only when the kernel names a
//   sender of this user and it is exactly {kEventMagic, event};
// - on a desktop, logind over the system bus (PrepareForSleep, PrepareForShutdown) and the
//   session manager (DesktopEvents).
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>

class QSocketNotifier;

namespace vdkit {

enum class SystemEvent : uint32_t {
    DeviceArrival = 1,
    DeviceRemoval = 2,
    Suspend = 3,
    Resume = 4,
    SessionEnd = 5,
    // The system woke from a suspend that it could not announce (a critical one); the resume of
    // every wake follows it.
    CriticalResume = 6,
};

inline constexpr uint32_t kEventMagic = 0x56455644;  // "DEVV" in memory: the record's first word
inline constexpr const char* kEventArea = "run/events";

class SystemEventSource {
public:
    using Listener = std::function<void(SystemEvent)>;
    virtual ~SystemEventSource() = default;
    // Events arrive on the thread that created the source.
    virtual void setListener(Listener listener) = 0;
};

// Hands an event to a listener; a critical resume brings the resume after it.
void deliver(const SystemEventSource::Listener& listener, SystemEvent event);

class SimulatedEvents : public QObject, public SystemEventSource {
public:
    explicit SimulatedEvents(QObject* parent = nullptr);
    ~SimulatedEvents() override;
    uint32_t status() const { return status_; }  // 0 when the socket listens
    const std::filesystem::path& socketPath() const { return path_; }
    void setListener(Listener listener) override { listener_ = std::move(listener); }

private:
    void receive();

    Listener listener_;
    int fd_ = -1;
    uint32_t status_ = 0;
    std::filesystem::path path_;
    QSocketNotifier* notifier_ = nullptr;  // child
};

class DesktopEvents : public QObject, public SystemEventSource {
    Q_OBJECT
public:
    // Without a system bus, or without logind on it, only the session end is heard.
    explicit DesktopEvents(QObject* parent = nullptr);
    bool connectedToLogind() const { return logind_; }
    void setListener(Listener listener) override { listener_ = std::move(listener); }

private Q_SLOTS:
    void onPrepareForSleep(bool start);
    void onPrepareForShutdown(bool start);

private:
    void raise(SystemEvent event);

    Listener listener_;
    bool logind_ = false;
    bool sleeping_ = false;      // logind announced a sleep that has not ended yet
    bool sessionEnded_ = false;  // the session ends once
};

// Both sources at once, for a program that runs on either kind of machine.
class SystemEvents : public QObject, public SystemEventSource {
public:
    explicit SystemEvents(QObject* parent = nullptr);
    void setListener(Listener listener) override;
    const SimulatedEvents& simulated() const { return *simulated_; }

private:
    SimulatedEvents* simulated_;  // children
    DesktopEvents* desktop_;
};

}  // namespace vdkit
