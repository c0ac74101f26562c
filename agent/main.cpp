// vdlanrun: the tray agent. One per session; a hidden window of class "VeradynRun" that the
// main program and the common library's KillWlanAgent find, one child per wireless adapter.
#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <memory>

#include "agent/agent_api.h"
#include "agent/child_frame.h"
#include "agent/main_frame.h"
#include "agent/qt_side.h"
#include "agent/sync/store_calls.h"
#include "agent/sync/taskbar_notifier.h"
#include "agent/sync_binding.h"
#include "app/kit/agent_endpoint.h"
#include "app/kit/app_settings.h"
#include "app/kit/help.h"
#include "app/kit/message_dialog.h"
#include "app/kit/resource_package.h"
#include "app/kit/single_instance.h"
#include "app/kit/system_events.h"
#include "app/kit/ui_post.h"
#include "app/kit/window_bridge.h"
#include "common/log_file.h"
#include "common/vdlancmn.h"
#include "platform/process/process.h"
#include "platform/registry/registry.h"

namespace {

using namespace vdagent;

constexpr uint32_t kHelpMessage = 0x400 + 123;

// The hidden frame window's target: the help request.
class CFrameTarget final : public QObject {
public:
    std::function<void()> onHelp;
    bool event(QEvent* e) override {
        if (e->type() == vdkit::WindowMessageEvent::typeOf(kHelpMessage)) {
            if (onHelp) onHelp();
            return true;
        }
        return QObject::event(e);
    }
};

// What a child owns; the child itself goes first.
struct ChildOwned {
    ChildOwned(IAgentApi& libraries, CLibraryGate& gate, const vdkit::ResourcePackage& resources)
        : calls(libraries, gate), tray(resources) {}
    CAdapterCalls calls;
    CQtTray tray;
    QObject context;
    std::unique_ptr<CQtTimers> timers;
    CChildFrame* child = nullptr;
};

constexpr uint32_t kHelpFailed = 0xF107;  // "failed to launch help"

uint32_t startProgram(const std::vector<std::string>& argv) {
    platform::Process process;
    return platform::startProcess(argv, process).code();
}

uint32_t openUserHive() {
    platform::registry::Key key;
    return platform::registry::Key::open(platform::registry::Hive::CurrentUser, "", platform::registry::Access::Read,
                                         key)
        .code();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);

    vdkit::SingleInstance instance;
    bool first = false;
    if (instance.acquire(vdkit::kAgentInstanceMutex, first) != 0 || !first) return 0;
    if (VdlanCmnStart() != 1) return 1;

    // The agent runs without the package, on its drawn icons.
    const vdkit::ResourcePackage resources(vdkit::ResourcePackage::programFolderPath());
    const vdkit::MessageBoxes::Scope boxes(vdkit::dialogPresenter(resources, nullptr));
    std::unique_ptr<vdkit::HelpSystem> help;

    CLogFile log;
    log.Configure("vdlanrun", nullptr);
    vdkit::CAppSettings settings;
    settings.Load(platform::programFolder());

    CLibraryAgentApi libraries;
    CLibraryGate gate;
    CAdapterCalls frameCalls(libraries, gate);
    CMappingMainLink mainLink;
    CPackageStrings strings(resources);
    auto showHelp = [&](const QString& topic) {
        if (!help)
            help = std::make_unique<vdkit::HelpSystem>(vdkit::HelpSystem::programFolderPath(),
                                                       QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        if (!help->isReady() || !help->showTopic(topic))
            static_cast<void>(vdkit::MessageBoxes::show(  // only an OK to answer
                nullptr, {strings.text(kHelpFailed), QString(), vdkit::mb::kOk | vdkit::mb::kIconExclamation,
                          vdkit::CMessageDlg::Form::Agent}));
    };
    CTaskbarNotifier notifier(resources);
    if (!SetupAgentNotifier(notifier)) log.Warn("the notifier has no skin");
    notifier.setHelp(showHelp);
    CLibraryStoreCalls store;
    CServiceControl service;
    CAgentSyncParts parts(SyncBindingContext{store, service, strings, log, &notifier});
    const std::string mainProgram = (platform::programFolder() / "Veradyn").string();

    auto makeChild = [&](IFrameServices& frame) {
        auto owned = std::make_shared<ChildOwned>(libraries, gate, resources);
        ChildOwned* o = owned.get();
        o->timers = std::make_unique<CQtTimers>([o](uint32_t id) {
            if (o->child) o->child->OnTimer(id);
        });
        ChildContext context{o->calls,     o->tray,     *o->timers,  frame,
                             parts,        strings,     log,         vdkit::postTo(&o->context),
                             startProgram, mainProgram, openUserHive};
        ChildSlot slot{owned, std::make_unique<CChildFrame>(context, &o->calls)};
        o->child = slot.child.get();
        return slot;
    };
    CMainFrame frame(FrameContext{frameCalls, mainLink, parts, strings, log, makeChild, int32_t(settings.disable5G()),
                                  int32_t(settings.maxItems())});

    parts.attach(frame);

    CFrameTarget target;
    vdkit::WindowBridge bridge(&target);
    if (bridge.create(vdkit::kAgentWindowClass, vdkit::kAgentWindowClass) != 0) return 1;
    target.onHelp = [&] { frame.OnHelp([&] { showHelp(QStringLiteral("Basic/Radio.htm")); }); };
    vdkit::acceptAgentNotices(bridge, [&](const vdkit::AgentNotice& notice) { frame.Relay(notice); });
    bridge.setHandler(platform::ipc::WM_CLOSE, [&](const platform::ipc::Message&) -> int64_t {
        frame.Close();
        QCoreApplication::quit();
        return 0;
    });

    vdkit::SystemEvents events;
    events.setListener([&](vdkit::SystemEvent event) { frame.OnSystemEvent(event); });

    frame.Start();
    const int code = app.exec();
    frame.Close();
    VdlanCmnEnd();
    return code;
}
