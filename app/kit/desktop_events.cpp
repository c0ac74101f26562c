/*
 * Turns desktop signals into SystemEvent values for a listener. Sleep and shutdown arrive from
 * logind over the system D-Bus, the end of a session also from Qt's session management; all of
 * them go through raise(), which lets SessionEnd pass once, and on to deliver(). SystemEvents
 * pairs this source with a simulated one and gives both the same listener.
 */
#include <QDBusConnection>
#include <QGuiApplication>
#include <QSessionManager>

#include "app/kit/system_events.h"

namespace vdkit {

namespace {
constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindManager = "org.freedesktop.login1.Manager";
}  // namespace

DesktopEvents::DesktopEvents(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (bus.isConnected()) {
        // The && stops at a failed sleep subscription, so logind_ becomes true only with both
        // signals connected.
        logind_ = bus.connect(kLogindService, kLogindPath, kLogindManager, "PrepareForSleep", this,
                              SLOT(onPrepareForSleep(bool))) &&
                  bus.connect(kLogindService, kLogindPath, kLogindManager, "PrepareForShutdown", this,
                              SLOT(onPrepareForShutdown(bool)));
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The session manager asks every program to commit its data before the session ends.
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager&) { raise(SystemEvent::SessionEnd); });
        // A quit that the session manager brings about while it saves the session.
        connect(app, &QCoreApplication::aboutToQuit, this, [this, app] {
            if (app->isSavingSession()) raise(SystemEvent::SessionEnd);
        });
    }
}

// A CriticalResume makes two calls, CriticalResume and then Resume, so a listener that handles
// just Resume still sees the wake.
void deliver(const SystemEventSource::Listener& listener, SystemEvent event) {
    if (!listener) return;
    listener(event);
    if (event == SystemEvent::CriticalResume) listener(SystemEvent::Resume);
}

// A wake without the sleep announced before it is a critical resume.
void DesktopEvents::onPrepareForSleep(bool start) {
    // Read before it is overwritten: true then false gives Suspend and Resume, a further false
    // gives CriticalResume.
    const bool announced = sleeping_;
    sleeping_ = start;
    if (start) raise(SystemEvent::Suspend);
    else raise(announced ? SystemEvent::Resume : SystemEvent::CriticalResume);
}

void DesktopEvents::onPrepareForShutdown(bool start) {
    if (start) raise(SystemEvent::SessionEnd);
}

void DesktopEvents::raise(SystemEvent event) {
    if (event == SystemEvent::SessionEnd) {
        // Shutdown, commit request and quit can report the same end; setting the flag before
        // delivery also drops a nested raise.
        if (sessionEnded_) return;
        sessionEnded_ = true;
    }
    deliver(listener_, event);
}

SystemEvents::SystemEvents(QObject* parent)
    : QObject(parent), simulated_(new SimulatedEvents(this)), desktop_(new DesktopEvents(this)) {}

void SystemEvents::setListener(Listener listener) {
    // Must come before the next line, which moves the listener away.
    simulated_->setListener(listener);
    desktop_->setListener(std::move(listener));
}

}  // namespace vdkit
