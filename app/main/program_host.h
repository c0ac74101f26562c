#pragma once
// The main program's own collaborators of the core: resource strings from the package, the
// message box through the kit's one door, and the host of the network model on the UI thread.
#include <QObject>

#include <functional>
#include <optional>
#include <string>

#include "app/kit/interrupt.h"
#include "app/kit/message_dialog.h"
#include "app/main/connection_manager.h"
#include "app/main/error_presentation.h"
#include "app/main/network_model.h"

namespace vdkit {
class ResourcePackage;
}

namespace vdmain {

class CBusyLock;

class CResourceStrings final : public IStrings {
public:
    explicit CResourceStrings(const vdkit::ResourcePackage& package) : package_(package) {}
    QString text(uint32_t id) const override;

private:
    const vdkit::ResourcePackage& package_;
};

// Every box with the caption "Veradynite " over the window that parentOf names.
class CProgramMessageBox final : public IMessageBox {
public:
    explicit CProgramMessageBox(std::function<QWidget*()> parentOf) : parentOf_(std::move(parentOf)) {}
    int show(const QString& text, unsigned type) override;

private:
    std::function<QWidget*()> parentOf_;
};

// The busy lock as the message dialog holds it.
class CBusyModalSection final : public vdkit::ModalSection {
public:
    explicit CBusyModalSection(CBusyLock& busy) : busy_(busy) {}
    void enter() override;
    void leave() override;

private:
    CBusyLock& busy_;
};

class CProgramModelHost final : public IModelHost {
public:
    // context: a UI-thread object that outlives every worker; adapterName: the model's adapter.
    CProgramModelHost(QObject* context, CBusyLock& busy, const vdkit::CInterrupt& interrupt, IAgentChannel& agent,
                      std::function<std::string()> adapterName);
    void SetPending(bool on) override;
    void NotifyAgent(uint32_t code, uint32_t value, std::span<const uint8_t> extra) override;
    void UpdateTrayStatus(uint32_t event, int32_t signal) override;
    void StopTimers() override;
    void PostToUi(std::function<void()> call) override;
    bool WaitInterruptible(uint32_t milliseconds) override;
    uint32_t ConnectTimeout() const override;
    void OfferedControlModes(uint32_t currentMode, uint32_t& vendorOffered, uint32_t& wzcOffered) const override;
    void SetWaitCursor(bool on) override;

    // The active main window's timers; set once the frame exists.
    void setStopTimers(std::function<void()> stop) { stopTimers_ = std::move(stop); }
    // The connection manager's tray state; until it is bound nothing is sent.
    void setTrayStatus(std::function<void(uint32_t, int32_t)> tray) { tray_ = std::move(tray); }

private:
    QObject* context_;
    CBusyLock& busy_;
    const vdkit::CInterrupt& interrupt_;
    IAgentChannel& agent_;
    std::function<std::string()> adapterName_;
    std::function<void()> stopTimers_;
    std::function<void(uint32_t, int32_t)> tray_;
};

// The connection manager's window: the frame that activeWindow names, when there is one.
class CProgramManagerWindow final : public IManagerWindow {
public:
    explicit CProgramManagerWindow(std::function<QWidget*()> activeWindow) : activeWindow_(std::move(activeWindow)) {}
    void RedrawActiveWindow() override;
    void SetWaitCursor(bool on) override;

private:
    std::function<QWidget*()> activeWindow_;
};

// Until the profile manager comes: every edit is cancelled.
class CCancelledProfileEditor final : public IProfileEditor {
public:
    bool Run(const ProfileEditorRequest&) override { return false; }
};

}  // namespace vdmain
