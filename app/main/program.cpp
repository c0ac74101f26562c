/*
 * Builds the program's long-lived objects in one Parts structure, wires them together and carries
 * out the single steps of start-up, mode change and shutdown. The list frame and the simple-mode
 * window work on the same model and connection manager; while the simple window exists, the frame
 * stays hidden and events go to the simple window. Both leave their corner and show bits in
 * app_.placement(), which is how one mode hands its place to the other. Settings must be loaded
 * before createFrame, and the steps that use the frame or the manager need createFrame to have
 * run.
 */
#include "app/main/program.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

#include <cstdio>
#include <optional>

#include "app/dialogs/network_chooser.h"
#include "app/kit/agent_endpoint.h"
#include "app/kit/app_settings.h"
#include "app/kit/help.h"
#include "app/kit/interrupt.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "app/kit/single_instance.h"
#include "app/kit/system_events.h"
#include "app/kit/ui_post.h"
#include "app/kit/window_bridge.h"
#include "app/main/bar_state.h"
#include "app/main/busy_section.h"
#include "app/main/connection_manager.h"
#include "app/main/frame_commands.h"
#include "app/main/html_log_dialog.h"
#include "app/main/list_api.h"
#include "app/main/main_frame.h"
#include "app/main/main_list.h"
#include "app/main/network_api.h"
#include "app/main/program_host.h"
#include "app/main/simple_window.h"
#include "app/main/small_controls.h"
#include "app/main/wizard_host.h"
#include "common/library.h"
#include "common/log_file.h"
#include "platform/text/text.h"

namespace vdmain {

namespace {

// Simple mode's options and start-up password: the program's settings dialogs when it has them,
// else only the protection is read.
class CSimpleSettings final : public ISimpleSettings {
public:
    CSimpleSettings(CNetworkModel& model, const std::unique_ptr<ISettingsDialogs>& dialogs)
        : model_(model), dialogs_(dialogs) {}
    void RunOptions() override {
        // The wheel's own monitoring shows what the options changed.
        if (dialogs_) static_cast<void>(dialogs_->RunOptions());
    }
    void StartupPassword() override {
        if (dialogs_) dialogs_->PromptPassword();
        else model_.LoadProtectInfo();
    }

private:
    CNetworkModel& model_;
    // A reference to the owning pointer, not to the dialogs: this object is built with Parts,
    // while the dialogs are made later in createFrame. The pointer is therefore tested at each
    // call.
    const std::unique_ptr<ISettingsDialogs>& dialogs_;
};

// The first-profile offer over the program's model, frame and connection manager.
class CProgramFirstProfile final : public vddialogs::IFirstProfileHost {
public:
    // The chooser opens over window, the frame in list mode and the simple-mode window there.
    CProgramFirstProfile(CNetworkModel& model, CMainFrame& frame, QWidget* window, CConnectionManager& manager,
                         IProfileWizard& wizard, INetworkApi& api, const vdkit::ResourcePackage& package,
                         const IStrings& strings, IMessageBox& box, vddialogs::ContextHelp help)
        : model_(model),
          frame_(frame),
          window_(window),
          manager_(manager),
          wizard_(wizard),
          api_(api),
          package_(package),
          strings_(strings),
          box_(box),
          help_(std::move(help)) {}

    bool IsRestricted(uint32_t kind) const override { return model_.IsRestricted(kind); }
    AdaptorStatus Status() const override { return model_.GetStatus(); }
    // Every model item goes into the list in index order, so a position in the list is also the
    // index that CreateProfile, HasScan and StartConnect take.
    bool ChooseNetwork(int& index) override {
        std::vector<NETWORK_ITEM> items;
        for (int i = 0; i < model_.GetItemCount(); ++i) items.push_back(model_.GetItem(i));
        vddialogs::CSelectNetworkDlg chooser(package_, strings_, box_, vddialogs::chooserEntries(items), window_,
                                             help_);
        return chooser.Run(index);
    }
    // The maker wraps the manager for this one call only. The administrator right is asked for at
    // each call and passed on with the index.
    uint32_t CreateProfile(int index) override {
        vddialogs::CManagerProfileMaker maker(manager_);
        return vddialogs::CreateProfileFromNetwork(maker, wizard_, api_.IsAdministrator() != 0, index);
    }
    void RefreshViews() override { frame_.refreshViews(); }
    int FindItemByProfileId(uint32_t id) const override { return model_.FindItemByProfileId(id); }
    // The scan pointer is null for an item that stands only for a stored profile, so this tells
    // whether the last scan found the network.
    bool HasScan(int index) const override { return model_.GetItem(index).scan != nullptr; }
    void StartConnect(int index) override { frame_.startConnect(index, false); }

private:
    CNetworkModel& model_;
    CMainFrame& frame_;
    QWidget* window_;
    CConnectionManager& manager_;
    IProfileWizard& wizard_;
    INetworkApi& api_;
    const vdkit::ResourcePackage& package_;
    const IStrings& strings_;
    IMessageBox& box_;
    vddialogs::ContextHelp help_;
};

}  // namespace

// The process-wide objects, in the order they are built.
struct CVeradynProgram::Parts {
    // Members are built in the order they are declared below, not in the order written here.
    // Several lambdas name members that are built later, such as simple, frame and model, so none
    // of them may be called until this constructor has finished. They look those members up at
    // each call and so follow later changes of window.
    Parts(CVeradynProgram& owner, ProfileEditorFactory editors)
        : editors(std::move(editors)),
          busy(
              [this]() -> MonitoredWindow* {
                  // The hidden frame still exists in simple mode, so the simple window has to be
                  // asked for first. Before createFrame there is neither, and the busy lock gets
                  // null.
                  if (simple) return &simple->logic();
                  return frame ? &frame->logic() : nullptr;
              },
              vdkit::postTo(&owner)),
          host(&owner, busy, interrupt, agent,
               [this] { return std::string(platform::fieldText(model.GetAdapterId().name)); }),
          package(vdkit::ResourcePackage::programFolderPath()),
          strings(package),
          box([this] { return activeWindow(); }),
          modal(busy),
          presenter(strings, box, log),
          model(api, host, presenter, log),
          window([this] { return activeWindow(); }),
          wizard({model, presenter, box, package, modal, log, [this] { return activeWindow(); }, contextHelp()}) {}

    // The application's context help, for every dialog.
    std::function<void(quint32)> contextHelp() {
        return [this](quint32 context) { help.OnContextHelp(context); };
    }

    // The simple-mode window while it exists, else the frame.
    QWidget* activeWindow() const {
        // The parent for message boxes and dialogs; null before createFrame, which Qt takes as no
        // parent.
        if (simple) return simple.get();
        return frame.get();
    }

    // After the settings are read: the manager keeps their MaxItems.
    void makeManager() {
        // Builds the profile editor first, because the manager is given a reference to it, and
        // then the command objects, which are given the manager.
        if (editors) {
            editor = editors(ProfileEditorParts{package, strings, box, log, [this] { return activeWindow(); },
                                                [this](uint32_t vendor) {
                                                    uint32_t vendorOffered = 0, wzcOffered = 0;
                                                    // The offered modes are worked out at each question
                                                    // from the model's current mode. Vendor 3 is refused
                                                    // even when the vendor mode is offered: with
                                                    // vendorOffered 1, vendor 2 gives true and vendor 3
                                                    // gives false. This is the test of
                                                    // IsVendorModeUsable, but for a vendor the editor
                                                    // names instead of the selected adapter's.
                                                    host.OfferedControlModes(model.CurrentControlMode(), vendorOffered,
                                                                             wzcOffered);
                                                    return vendorOffered != 0 && vendor != 3;
                                                },
                                                vdkit::appSettings().maxItems(), contextHelp()});
        }
        // Covers both a missing factory and a factory that returned null, so that *editor in the
        // next statement always has an object.
        if (!editor) editor = std::make_unique<CCancelledProfileEditor>();
        manager.emplace(CConnectionManager::Parts{model, api, connectionApi, presenter, agent, busy, window, *editor,
                                                  wizard, log, vdkit::appSettings().maxItems()});
        commands.emplace(*manager, model);
        listCommands.emplace(*manager);
        // The host is built before the manager, so its tray callback can be set only once the
        // manager exists.
        host.setTrayStatus([this](uint32_t event, int32_t signal) { manager->UpdateTrayStatus(event, signal); });
    }

    ProfileEditorFactory editors;
    vdkit::ContextHelpService help;
    platform::ipc::SharedMapping mapping;
    CLogFile log;
    vdkit::CInterrupt interrupt;
    CBusyLock busy;
    CAgentChannel agent;
    CProgramModelHost host;
    CLibraryNetworkApi api;
    vdkit::ResourcePackage package;
    CResourceStrings strings;
    CProgramMessageBox box;
    CBusyModalSection modal;
    CErrorPresenter presenter;
    CNetworkModel model;
    CLibraryConnectionApi connectionApi;
    CProgramManagerWindow window;
    // Declared before the manager, so it is destroyed after it; the manager is built with a
    // reference to the editor.
    std::unique_ptr<IProfileEditor> editor;
    CProgramProfileWizard wizard;
    std::optional<CConnectionManager> manager;
    std::optional<CManagerFrameCommands> commands;
    CLibraryListApi listApi;
    std::optional<CManagerListCommands> listCommands;
    CRegistryBarStore bars;
    // Optional so that releaseInstance can give up the single-instance claim before the other
    // parts are destroyed.
    std::optional<vdkit::SingleInstance> instance;
    // Filled by loadResources, because its presenter is made from the opened package.
    std::optional<vdkit::MessageBoxes::Scope> boxes;
    std::unique_ptr<vdkit::WindowBridge> bridge;
    std::unique_ptr<vdkit::SystemEvents> events;
    CBitmapGroupList symbols{{80, 80}};
    CBitmapGroupList overlaid{{80, 80}};
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<ISettingsDialogs> settingsDialogs;
    CSimpleSettings simpleSettings{model, settingsDialogs};
    // Its being set is what marks simple mode: runSimpleMode fills it, endSimpleMode empties it,
    // and the event handlers choose their target by it.
    std::unique_ptr<CSimpleModeDlg> simple;
};

// The settings factory is kept for createFrame, since the dialogs need objects made there; the
// editor factory goes to Parts for makeManager. The mapping is opened at once, because
// raiseRunningInstance uses it without needing a frame.
CVeradynProgram::CVeradynProgram(ProgramDialogFactories dialogs)
    : makeSettingsDialogs_(std::move(dialogs.settings)),
      parts_(std::make_unique<Parts>(*this, std::move(dialogs.editors))) {
    vdkit::openMainWindowMapping(parts_->mapping);
}

// The windows go first, while everything they refer to still exists. Member order alone would not
// do: settingsDialogs is declared after frame and would be destroyed before it, although the
// frame's logic holds a plain pointer to it. The workers are stopped before their frame is
// deleted.
CVeradynProgram::~CVeradynProgram() {
    parts_->simple.reset();
    if (parts_->frame) parts_->frame->stopWorkers();
    parts_->frame.reset();
}

// Null until createFrame has run.
CMainFrame* CVeradynProgram::frame() const { return parts_->frame.get(); }

CSimpleModeDlg* CVeradynProgram::simpleMode() const { return parts_->simple.get(); }

bool CVeradynProgram::start(std::vector<std::string> args) { return app_.InitInstance(std::move(args)); }

// The windows' work is stopped before app_ is ended, and the answer is 0 in every case. The
// destructor calls stopWorkers again afterwards, so that call has to bear being repeated.
int CVeradynProgram::exit() {
    if (parts_->simple) parts_->simple->shutdown(false);
    if (parts_->frame) parts_->frame->stopWorkers();
    app_.ExitInstance();
    return 0;
}

// False when the package could not be opened; the message-box scope is then left empty, since its
// presenter would have nothing to read from.
bool CVeradynProgram::loadResources() {
    if (!parts_->package.isOpen()) return false;
    parts_->boxes.emplace(vdkit::dialogPresenter(parts_->package, &parts_->modal));
    return true;
}

// Uses a plain Qt box and the given texts, so it works without the resource package.
void CVeradynProgram::showPlainError(std::string_view text, std::string_view caption) {
    std::fprintf(stderr, "%.*s\n", int(text.size()), text.data());
    // On the offscreen platform nobody could close a modal box and the call would never return, so
    // the line on stderr is all that is given.
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    QMessageBox::critical(nullptr, QString::fromUtf8(caption.data(), qsizetype(caption.size())),
                          QString::fromUtf8(text.data(), qsizetype(text.size())));
}

bool CVeradynProgram::acquireInstance() {
    bool first = false;
    parts_->instance.emplace();
    // acquire has to stay on the left of &&, because it writes first before first is read. A
    // failing acquire answers false, just as a second instance does.
    return parts_->instance->acquire(vdkit::kMainInstanceMutex, first) == 0 && first;
}

void CVeradynProgram::raiseRunningInstance() { vdkit::raiseRunningMain(parts_->mapping); }

void CVeradynProgram::configureLog() { parts_->log.Configure("Veradyn", nullptr); }

// The line is passed as an argument with its length: a percent sign in it is not taken as a
// format, and the view needs no terminating zero.
void CVeradynProgram::logInfo(std::string_view line) { parts_->log.Info("%.*s", int(line.size()), line.data()); }

void CVeradynProgram::logDebug(std::string_view line) { parts_->log.Debug("%.*s", int(line.size()), line.data()); }

// The help window is made when help is first asked for.
void CVeradynProgram::initHelp() {}

uint32_t CVeradynProgram::readPosition() { return vdkit::CAppSettings::ReadSettingsDword("Window", "Position", 0); }

uint32_t CVeradynProgram::readShow() {
    return vdkit::CAppSettings::ReadSettingsDword("Window", "Show", vdkit::kDefaultShow);
}

void CVeradynProgram::createImageLists() {
    parts_->symbols.LoadGroups(parts_->package, 5001, 4);
    parts_->overlaid.LoadGroups(parts_->package, 5201, 4);
    const QImage overlay = parts_->package.image(410);
    if (!overlay.isNull()) {
        parts_->overlaid.append(overlay);
        // The overlay was appended last, so its index is the count less one: with 5 pictures after
        // the append it is 4. When the image is missing, the list keeps its groups and no overlay
        // is set.
        parts_->overlaid.setOverlay(parts_->overlaid.count() - 1);
    }
}

void CVeradynProgram::showConversionReport() { CHtmlLogDlg::ShowConversionLog(parts_->package); }

void CVeradynProgram::selectAdapter(const std::string& name, bool disabled) {
    parts_->model.SelectAdapter(name, disabled);
}

void CVeradynProgram::loadSettings() { vdkit::appSettings().Load(); }

void CVeradynProgram::createFrame() {
    Parts& p = *parts_;
    const vdkit::CAppSettings& settings = vdkit::appSettings();
    // Must come first: it fills commands and listCommands, which are dereferenced below.
    p.makeManager();
    p.frame = std::make_unique<CMainFrame>(FrameParts{p.package,
                                                      p.model,
                                                      *p.commands,
                                                      p.busy,
                                                      p.presenter,
                                                      p.log,
                                                      p.interrupt,
                                                      p.bars,
                                                      app_.placement(),
                                                      {settings.refreshMs(), settings.allRefreshMs()},
                                                      settings.disable5G()});
    p.frame->buildListPanes({p.model, p.api, p.listApi, *p.listCommands, p.strings, p.package, p.log});
    // The list commands were built before the frame, so their connect action is added only now
    // that there is a frame to ask.
    p.listCommands->setConnect([this] { parts_->frame->logic().ConnectSelected(); });
    p.frame->LoadWindowSettings();
    p.host.setStopTimers([this] {
        if (parts_->simple) parts_->simple->logic().StopTimers();
        else parts_->frame->logic().StopTimers();
    });
    // Parts keeps ownership and the frame's logic gets a plain pointer. Setting p.settingsDialogs
    // also gives simple mode its dialogs, because simpleSettings refers to this same pointer.
    if (makeSettingsDialogs_) {
        p.settingsDialogs = makeSettingsDialogs_({p.package, p.strings, p.box, p.presenter, p.model, p.host, p.busy,
                                                  p.log, app_.placement().show,
                                                  [this] { return parts_->activeWindow(); }, p.contextHelp()});
        p.frame->logic().setSettingsDialogs(p.settingsDialogs.get());
    }
    p.frame->setSimpleMode([this] {
        WindowPlacement& placement = app_.placement();
        CMainFrame& frame = *parts_->frame;
        // A maximised frame's corner is not the place it would return to, so the position stored
        // earlier is kept then.
        if (!frame.isMaximized()) placement.position = vdkit::packWindowPoint({int16_t(frame.x()), int16_t(frame.y())});
        // Records simple mode in the show bits; endSimpleMode sets the bit again on the way back
        // to the list.
        placement.show &= ~vdkit::kShowListMode;
        runSimpleMode(false);
    });

    p.bridge = std::make_unique<vdkit::WindowBridge>(this);
    // 0 is success. Otherwise the program runs on without agent notices and raise requests.
    if (p.bridge->create(vdkit::kMainWindowClass, "Veradynite") == 0) {
        vdkit::acceptAgentNotices(*p.bridge, [this](const vdkit::AgentNotice& notice) {
            // The notice channel carries no answer back to the agent.
            static_cast<void>(parts_->manager->AgentNotify(notice.head));
            // The bands are read again after each notice, whatever the manager answered.
            parts_->frame->rereadBands();
        });
        // The window is looked up at each request, because the mode may have changed since the
        // last one.
        vdkit::answerRaiseRequests(*p.bridge, [this] { return parts_->activeWindow(); });
    }
    p.events = std::make_unique<vdkit::SystemEvents>(this);
    p.events->setListener([this](vdkit::SystemEvent e) { onSystemEvent(uint32_t(e)); });
}

bool CVeradynProgram::event(QEvent* event) {
    // The resume message goes to one window's logic only, the simple one if it exists. It counts
    // as handled even when there is no window yet.
    if (event->type() == vdkit::WindowMessageEvent::typeOf(vdkit::WM_AGENT_RESUME)) {
        if (parts_->simple) parts_->simple->logic().onAgentResume();
        else if (parts_->frame) parts_->frame->logic().onAgentResume();
        return true;
    }
    return QObject::event(event);
}

void CVeradynProgram::onSystemEvent(uint32_t event) {
    Parts& p = *parts_;
    // Nothing can be told or saved before the frame exists. Below, simple mode returns in every
    // case, so the hidden frame never handles the same event as well.
    if (!p.frame) return;
    if (p.simple) {
        CSimpleModeLogic& simple = p.simple->logic();
        switch (vdkit::SystemEvent(event)) {
        // Suspend and critical resume share one handler, which tells them apart by the number, 4
        // or 6; the frame's branch below passes the same numbers.
        case vdkit::SystemEvent::Suspend: simple.onSuspend(4); return;
        case vdkit::SystemEvent::CriticalResume: simple.onSuspend(6); return;
        case vdkit::SystemEvent::DeviceRemoval: simple.onDeviceRemoved(); return;
        case vdkit::SystemEvent::SessionEnd:
            p.log.Info("Session End");
            p.model.ReleaseAdapter();
            p.simple->shutdown(false);
            app_.placement().show = simple.SaveLayout(app_.placement().show);
            app_.placement().position = vdkit::packWindowPoint({int16_t(p.simple->x()), int16_t(p.simple->y())});
            // This has to be the last step: done makes the dialog emit finished, and endSimpleMode
            // then takes the window out of p.simple. The result 2 is not -1, so the program ends
            // instead of going back to the list.
            p.simple->done(2);
            return;
        default: return;
        }
    }
    switch (vdkit::SystemEvent(event)) {
    case vdkit::SystemEvent::Suspend: p.frame->logic().onSuspend(4); return;
    case vdkit::SystemEvent::CriticalResume: p.frame->logic().onSuspend(6); return;
    case vdkit::SystemEvent::DeviceRemoval: p.frame->logic().onDeviceRemoved(); return;
    case vdkit::SystemEvent::SessionEnd:
        p.log.Info("Session End");
        p.model.ReleaseAdapter();
        // Ends a wait on the interrupt before the frame is closed. It stays signalled, so later
        // waits end at once too.
        p.interrupt.signal();
        p.frame->SaveWindowSettings();
        p.frame->close();
        return;
    default: return;
    }
}

// Does nothing when the simple window is already open. The window's outcome arrives through its
// finished signal in endSimpleMode; the return value is 0 either way and tells nothing about it.
int CVeradynProgram::runSimpleMode(bool firstStart) {
    Parts& p = *parts_;
    if (p.simple) return 0;
    const vdkit::CAppSettings& settings = vdkit::appSettings();
    p.frame->hide();
    // Stops the hidden frame's monitoring, so that the two windows do not both drive the shared
    // model.
    p.frame->logic().UpdateEnable(false);
    // The frame stays hidden; the window's end decides whether the program ends.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    p.simple = std::make_unique<CSimpleModeDlg>(
        SimpleWindowParts{p.package, p.model, p.api, *p.manager, p.listApi, p.simpleSettings, p.presenter, p.busy,
                          p.interrupt, p.log, settings.refreshMs(), settings.allRefreshMs(),
                          [this] { parts_->frame->writeInfoReport(); }, [this] { parts_->frame->showHelp(); }});
    p.simple->logic().LoadLayout(app_.placement().show);
    p.simple->logic().BuildNetworkOrder();
    connect(p.simple.get(), &QDialog::finished, this, [this](int result) { endSimpleMode(result); });
    // After a switch from a frame that is not maximised this is the frame's own corner, so the
    // simple window opens in its place.
    const vdkit::WindowPoint at = vdkit::unpackWindowPoint(app_.placement().position);
    p.simple->start(firstStart, {at.low, at.high}, [this]() -> int {
        Parts& q = *parts_;
        // The show bit is read when the function runs. With the bit set, -1 is returned and no
        // profile is offered; otherwise the result of the offer is passed back. The host lives on
        // the stack for this one call.
        if (app_.placement().show & vdkit::kShowNoFirstProfile) return -1;
        CProgramFirstProfile host(q.model, *q.frame, q.simple.get(), *q.manager, q.wizard, q.api, q.package, q.strings,
                                  q.box, q.contextHelp());
        return vddialogs::CreateFirstProfile(host, q.busy);
    });
    // Published again on each change of window, here and in endSimpleMode and showFrame.
    if (p.bridge) vdkit::publishMainWindow(p.mapping, *p.bridge);
    return 0;
}

// A result of -1 goes back to the list frame; any other result ends the program.
void CVeradynProgram::endSimpleMode(int result) {
    Parts& p = *parts_;
    // Ownership is taken out first, so from here on activeWindow and the busy lock see the frame.
    // A second call finds null and leaves.
    CSimpleModeDlg* simple = p.simple.release();
    if (!simple) return;
    // Read while the window is still up, because it serves twice: as the saved position and as the
    // frame's new corner.
    const QPoint corner = simple->pos();
    simple->shutdown(result == -1);
    WindowPlacement& placement = app_.placement();
    placement.show = simple->logic().SaveLayout(placement.show);
    placement.position = vdkit::packWindowPoint({int16_t(corner.x()), int16_t(corner.y())});
    // The window may still be inside its own handler.
    simple->deleteLater();
    CMainFrame& frame = *p.frame;
    if (result == -1) {
        // A maximised frame keeps its place.
        if (!frame.isMaximized()) frame.move(corner);
        frame.refreshViews();
        frame.logic().UpdateEnable(true);
        frame.show();
        if (p.bridge) vdkit::publishMainWindow(p.mapping, *p.bridge);
        // Set only after SaveLayout's bits were stored above, so they cannot overwrite it.
        placement.show |= vdkit::kShowListMode;
        // Undoes what runSimpleMode switched off: closing the frame may end the program again.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        return;
    }
    frame.move(corner);
    frame.close();
    // Quitting on the last closed window is still switched off here, so the event loop has to be
    // ended explicitly.
    QCoreApplication::quit();
}

void CVeradynProgram::showFrame(bool maximized) {
    Parts& p = *parts_;
    if (maximized) p.frame->showMaximized();
    else p.frame->show();
    p.frame->update();
    if (p.bridge) vdkit::publishMainWindow(p.mapping, *p.bridge);
}

// Without settings dialogs there is no prompt, but the protection record is still read.
void CVeradynProgram::passwordPrompt() {
    if (parts_->settingsDialogs) parts_->settingsDialogs->PromptPassword();
    else parts_->model.LoadProtectInfo();
}

void CVeradynProgram::refreshViews() { parts_->frame->refreshViews(); }

// Shared and personal profiles count together: 1 shared and 0 personal already give false.
bool CVeradynProgram::hasNoProfile() { return parts_->model.GetProfileCount() == 0; }

// Unlike the function given to the simple window, this reads no show bits; a caller that wants to
// respect kShowNoFirstProfile has to test it beforehand.
void CVeradynProgram::offerFirstProfile() {
    Parts& p = *parts_;
    CProgramFirstProfile host(p.model, *p.frame, p.frame.get(), *p.manager, p.wizard, p.api, p.package, p.strings,
                              p.box, p.contextHelp());
    vddialogs::OfferFirstProfile(host, p.busy);
}

void CVeradynProgram::startMonitoring() { parts_->frame->logic().UpdateEnable(true); }

void CVeradynProgram::sendFinish() {
    // GetAdapterId returns a copy that lives only until the end of this statement, so the name has
    // to be taken and sent within the one call.
    parts_->agent.send(vdkit::STATUSMSG_VERADYN_FINISH, platform::fieldText(parts_->model.GetAdapterId().name), 0, {});
}

// The section and key names must stay the same as in readPosition and readShow, which read these
// values back.
void CVeradynProgram::savePlacement(uint32_t position, uint32_t show) {
    vdkit::CAppSettings::WriteSettingsDword("Window", "Position", position);
    vdkit::CAppSettings::WriteSettingsDword("Window", "Show", show);
}

void CVeradynProgram::releaseInstance() { parts_->instance.reset(); }

// Saves a picture of the window in use and then closes it, for the picture needs the window to be
// still there. In simple mode only that window is taken, and the result 2 ends the program;
// otherwise the frame is taken, and its list as well when it has one.
void CVeradynProgram::picturesAndClose(const QString& folder) {
    QDir().mkpath(folder);
    if (CSimpleModeDlg* simple = parts_->simple.get()) {
        simple->grab().save(QDir(folder).filePath(QStringLiteral("simple.png")));
        simple->done(2);
        return;
    }
    if (CMainFrame* f = parts_->frame.get()) {
        f->grab().save(QDir(folder).filePath(QStringLiteral("frame.png")));
        if (QWidget* list = f->networkList()) list->grab().save(QDir(folder).filePath(QStringLiteral("list.png")));
        f->close();
    }
}

}  // namespace vdmain
