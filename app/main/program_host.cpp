/*
 * Connects the core's interfaces to Qt and the kit: strings, message boxes, the busy lock, the
 * agent channel and calls posted to the UI thread. Nearly all methods forward at once and keep no
 * result. The callbacks for windows, timers, tray and adapter name are asked at each call, so an
 * object that appears later is picked up without rebuilding the host. An unset callback turns the
 * call into nothing, or into a null parent or empty name.
 */
#include "app/main/program_host.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "app/kit/agent_messages.h"
#include "app/kit/app_settings.h"
#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/kit/ui_post.h"
#include "app/main/application.h"
#include "app/main/busy_section.h"

namespace vdmain {

QString CResourceStrings::text(uint32_t id) const { return package_.string(id); }

int CProgramMessageBox::show(const QString& text, unsigned type) {
    vdkit::MessageRequest request;
    request.text = text;
    request.caption = QString::fromLatin1(CVeradynApp::messageCaption());
    request.type = type;
    return vdkit::MessageBoxes::show(parentOf_ ? parentOf_() : nullptr, request).result;
}

void CBusyModalSection::enter() { busy_.enter(); }
void CBusyModalSection::leave() { busy_.leave(); }

namespace {

// Qt stacks override cursors, so each call with true needs one with false; a missed one leaves the
// wait cursor over the whole application.
void setWaitCursor(bool on) {
    if (on) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

}  // namespace

CProgramModelHost::CProgramModelHost(QObject* context, CBusyLock& busy, const vdkit::CInterrupt& interrupt,
                                     IAgentChannel& agent, std::function<std::string()> adapterName)
    : context_(context), busy_(busy), interrupt_(interrupt), agent_(agent), adapterName_(std::move(adapterName)) {}

void CProgramModelHost::SetPending(bool on) {
    if (on) busy_.SetPending();
    else busy_.ClearPending();
}

// The adapter name is fetched at the moment of sending, so a message after an adapter change
// carries the new name.
void CProgramModelHost::NotifyAgent(uint32_t code, uint32_t value, std::span<const uint8_t> extra) {
    agent_.send(code, adapterName_ ? adapterName_() : std::string(), value, extra);
}

void CProgramModelHost::UpdateTrayStatus(uint32_t event, int32_t signal) {
    if (tray_) tray_(event, signal);
}

void CProgramModelHost::StopTimers() {
    if (stopTimers_) stopTimers_();
}

void CProgramModelHost::PostToUi(std::function<void()> call) { vdkit::postTo(context_)(std::move(call)); }

bool CProgramModelHost::WaitInterruptible(uint32_t milliseconds) { return interrupt_.sleepFor(milliseconds); }

uint32_t CProgramModelHost::ConnectTimeout() const { return vdkit::appSettings().connectTimeout(); }

void CProgramModelHost::OfferedControlModes(uint32_t currentMode, uint32_t& vendorOffered, uint32_t& wzcOffered) const {
    const vdkit::ControlModeOffer offer = vdkit::appSettings().offeredControlModes(currentMode);
    vendorOffered = offer.vendorOffered;
    wzcOffered = offer.wzcOffered;
}

void CProgramModelHost::SetWaitCursor(bool on) { setWaitCursor(on); }

// update() only schedules the repaint; the window is drawn once control is back in the event loop.
void CProgramManagerWindow::RedrawActiveWindow() {
    if (QWidget* window = activeWindow_ ? activeWindow_() : nullptr) window->update();
}

void CProgramManagerWindow::SetWaitCursor(bool on) { setWaitCursor(on); }

}  // namespace vdmain
