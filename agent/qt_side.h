#pragma once
// The agent's collaborators on Qt: the icon as a QSystemTrayIcon, the child's timers, the
// context menu built from menu 507 of the package, the main program through the window
// mapping, and the package's strings.
#include <QObject>
#include <QPointer>

#include <memory>

#include "agent/agent_ports.h"
#include "agent/main_frame.h"
#include "app/kit/program_ui.h"
#include "app/kit/resource_package.h"
#include "app/kit/timer_bridge.h"
#include "platform/ipc/mapping.h"

class QMenu;
class QSystemTrayIcon;
class QTimer;

namespace vdagent {

// Menu 507's first popup with the plan applied; null without the menu.
std::unique_ptr<QMenu> buildTrayMenu(const vdkit::ResourcePackage& resources, const MenuPlan& plan);
// The picture of a tray state: the package's icon, or a drawn one when the package lacks it.
QIcon trayIcon(const vdkit::ResourcePackage& resources, uint32_t state);

class CQtTray final : public QObject, public ITray {
public:
    static constexpr uint32_t kNoIcon = 1168;  // not registered
    explicit CQtTray(const vdkit::ResourcePackage& resources, QObject* parent = nullptr);
    ~CQtTray() override;

    uint32_t add(uint32_t iconId, const QString& tip) override;
    uint32_t modify(const uint32_t* iconId, const QString* tip) override;
    uint32_t remove() override;
    uint32_t balloon(const QString& title, const QString& text, BalloonIcon icon, uint32_t milliseconds) override;
    uint32_t popup(const MenuPlan& plan) override;
    void setListener(std::function<void(TrayEvent)> listener) override { listener_ = std::move(listener); }

private:
    void raise(TrayEvent event);

    const vdkit::ResourcePackage& resources_;
    QSystemTrayIcon* icon_ = nullptr;  // child, while registered
    QTimer* balloonTimer_;             // child
    std::function<void(TrayEvent)> listener_;
};

class CQtTimers final : public ITimers {
public:
    explicit CQtTimers(std::function<void(uint32_t)> elapsed) : bridge_(std::move(elapsed)) {}
    void setTimer(uint32_t id, int milliseconds) override { bridge_.setTimer(id, milliseconds); }
    void killTimer(uint32_t id) override { bridge_.killTimer(id); }
    bool isArmed(uint32_t id) const override { return bridge_.isArmed(id); }

private:
    vdkit::TimerBridge bridge_;
};

class CMappingMainLink final : public IMainWindowLink {
public:
    CMappingMainLink();
    bool isRunning() override;
    bool activate() override;
    void send(const vdkit::AGENT_NOTIFY& record) override;
    void postResume() override;

private:
    platform::ipc::SharedMapping mapping_;
};

class CPackageStrings final : public vdkit::IStrings {
public:
    explicit CPackageStrings(const vdkit::ResourcePackage& resources) : resources_(resources) {}
    QString text(uint32_t id) const override { return resources_.string(id); }

private:
    const vdkit::ResourcePackage& resources_;
};

}  // namespace vdagent
