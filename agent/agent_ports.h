#pragma once
// What an adapter child talks to besides the libraries: its tray icon, its timers, the frame,
// and the parts of the agent that live elsewhere (the service pipe client, the WZC
// synchronisation, the logon update, the notifier popup), each behind a small interface.
#include <QString>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/kit/agent_messages.h"

namespace vdagent {

class CChildFrame;

// The icon's events, as the notification area reports them.
enum class TrayEvent { MouseMove, LeftDown, DoubleClick, ContextMenu, BalloonTimeout, BalloonClick };
enum class BalloonIcon : uint32_t { None = 0, Information = 1, Warning = 2 };

// What the context menu offers, decided before it is shown.
struct ProfileMenuItem {
    uint32_t command = 0;  // 1320 + the profile's position
    QString name;
    bool checked = false;  // the network the adapter is on
    bool greyed = false;   // the back-end cannot carry the profile
};
struct MenuPlan {
    bool radioOn = false, radioOff = false;     // 1301, 1302
    bool bandAOff = false, bandAOn = false;     // 1303, 1304
    bool profiles = false;                      // the profile submenu stays
    std::vector<ProfileMenuItem> profileItems;  // in menu order
};

// One adapter's icon in the notification area. Every call answers 0 or the failure's status
// (kTrayTimeout when the area did not answer in time).
class ITray {
public:
    static constexpr uint32_t kTrayTimeout = 1460;
    virtual ~ITray() = default;
    virtual uint32_t add(uint32_t iconId, const QString& tip) = 0;
    // Only what is given changes.
    virtual uint32_t modify(const uint32_t* iconId, const QString* tip) = 0;
    virtual uint32_t remove() = 0;
    // An empty title and text take the balloon away.
    virtual uint32_t balloon(const QString& title, const QString& text, BalloonIcon icon, uint32_t milliseconds) = 0;
    // Shows the menu at the cursor and answers the chosen command, 0 for none.
    virtual uint32_t popup(const MenuPlan& plan) = 0;
    virtual void setListener(std::function<void(TrayEvent)> listener) = 0;
};

// The system's window timers of one child, by id.
class ITimers {
public:
    virtual ~ITimers() = default;
    virtual void setTimer(uint32_t id, int milliseconds) = 0;
    virtual void killTimer(uint32_t id) = 0;
    virtual bool isArmed(uint32_t id) const = 0;
};

// What the frame offers its children.
class IFrameServices {
public:
    virtual ~IFrameServices() = default;
    virtual void RemoveAdapter(std::string_view name, bool quit) = 0;
    virtual uint32_t GetAdapterState(std::string_view name) const = 0;
    virtual bool IsMainRunning() = 0;
    virtual bool ActivateMainWindow() = 0;
    virtual void SendSyncToMain(const vdkit::AGENT_NOTIFY& record) = 0;
    virtual int32_t GetDisable5G() const = 0;
    virtual int32_t GetMaxItems() const = 0;
    // One mark for the whole agent: some child's context menu is open.
    virtual bool& menuOpen() = 0;
    // Logon renewals that found no user hive yet, counted for the whole agent.
    virtual uint32_t& logonFailures() = 0;
};

// The parts of the agent built elsewhere; every call does nothing by default.
class IAgentParts {
public:
    virtual ~IAgentParts() = default;
    // The service pipe client: started once the frame is up; stopped (its read cancelled and
    // the thread joined) before the children go.
    virtual void startPipeClient() {}
    virtual void stopPipeClient() {}
    // A WZC list from the service, for one child.
    virtual void synchronise(CChildFrame&, std::span<const uint8_t> body) { (void)body; }
    // The logon update of one child.
    virtual void logonUpdate(CChildFrame&) {}
    // The notifier popup with the information icon (appear 500 ms, stay 15000 ms, hide 1000 ms).
    virtual void showNotifier(const QString& text) { (void)text; }
    virtual void hideNotifier() {}
};

}  // namespace vdagent
