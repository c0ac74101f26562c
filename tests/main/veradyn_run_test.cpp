// The main program itself on a simulated machine with its services, offscreen: the frame comes
// up on the machine's adapter, writes its picture and closes cleanly; a second start ends at once.
// This process stands in for the tray agent and hears the finish notices.
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/kit/agent_endpoint.h"
#include "app/kit/agent_messages.h"
#include "app/kit/app_settings.h"
#include "app/kit/window_bridge.h"
#include "platform/registry/registry.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

int run(const std::vector<std::string>& args) {
    QProcess p;
    QStringList list;
    for (size_t i = 1; i < args.size(); ++i) list << QString::fromStdString(args[i]);
    p.start(QString::fromStdString(args[0]), list);
    if (!p.waitForFinished(30000)) return -1;
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

std::string readAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class VeradynRun : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vdrun.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        machine_ = root_ / "machine";
        ::setenv("VERADYN_MACHINE", machine_.c_str(), 1);
        ASSERT_EQ(run({VDSIM_PATH, "init", machine_.string()}), 0);
        ASSERT_EQ(run({VDSIM_PATH, "control-mode", "1"}), 0);
        ASSERT_EQ(run({VDSIM_PATH, "start-service", "WZCSVC"}), 0);
        ASSERT_EQ(run({VDSIM_PATH, "start-service", "XVERADYN"}), 0);
        // A program folder of its own, so that its Veradyn.ini and Log stay here.
        program_ = root_ / "program";
        fs::create_directory(program_);
        for (const auto& entry : fs::directory_iterator(VDTEST_PROGRAM_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "Veradyn" || name == "Log" || name == "Veradyn.ini") continue;
            fs::create_symlink(entry.path(), program_ / name);
        }
        fs::copy_file(fs::path(VDTEST_PROGRAM_DIR) / "Veradyn", program_ / "Veradyn");
        std::ofstream(program_ / "Veradyn.ini") << "[VeradynLog]\nLogLevel=5\n";

        agent_ = std::make_unique<vdkit::WindowBridge>(&target_);
        ASSERT_EQ(agent_->create(vdkit::kAgentWindowClass, vdkit::kAgentWindowClass), 0u);
        vdkit::acceptAgentNotices(*agent_, [this](const vdkit::AgentNotice& n) {
            if (n.head.code == vdkit::STATUSMSG_VERADYN_FINISH) finishes_.emplace_back(n.adapter());
        });
    }
    void TearDown() override {
        agent_.reset();
        run({VDSIM_PATH, "stop-service", "XVERADYN"});
        run({VDSIM_PATH, "stop-service", "WZCSVC"});
        ::unsetenv("VERADYN_MACHINE");
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // Starts the program and serves this end until it has ended; its exit code.
    int veradyn(const QStringList& args, const fs::path& pictures = {}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        if (!pictures.empty()) env.insert("VERADYN_PICTURES", QString::fromStdString(pictures.string()));
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString((program_ / "Veradyn").string()), args);
        if (!p.waitForStarted(10000)) return -1;
        if (!QTest::qWaitFor([&] { return p.state() == QProcess::NotRunning; }, 30000)) {
            p.kill();
            p.waitForFinished();
            return -3;
        }
        QCoreApplication::processEvents();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    // Starts the program offscreen and leaves it running.
    void startRunning(QProcess& p, const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.start(QString::fromStdString((program_ / "Veradyn").string()), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    fs::path logFile() const { return program_ / "Log" / "Veradyn.log"; }
    // Waits (20 s at most) for the text in the program's log.
    bool logged(const std::string& text) const {
        return QTest::qWaitFor([&] { return readAll(logFile()).find(text) != std::string::npos; }, 20000);
    }

    fs::path root_, machine_, program_;
    QObject target_;
    std::unique_ptr<vdkit::WindowBridge> agent_;
    std::vector<std::string> finishes_;
};

TEST_F(VeradynRun, FrameComesUpOnTheAdapterPaintsAndClosesCleanly) {
    const fs::path pictures = root_ / "pictures";
    ASSERT_EQ(veradyn({kAdapter}, pictures), 0);

    const QImage frame(QString::fromStdString((pictures / "frame.png").string()));
    ASSERT_FALSE(frame.isNull());
    // No profile is stored yet: the start offers the first one, with the networks in range.
    const QImage offer(QString::fromStdString((pictures / "start-dialog-1.png").string()));
    ASSERT_FALSE(offer.isNull());
    EXPECT_FALSE(fs::exists(pictures / "start-dialog-2.png")) << "the offer ends when it is closed";
    EXPECT_GE(frame.width(), 400);
    // The network list pane draws the machine's networks: below its header, rows of text.
    const QImage list(QString::fromStdString((pictures / "list.png").string()));
    ASSERT_FALSE(list.isNull());
    int inked = 0;
    for (int y = 30; y < list.height(); ++y)
        for (int x = 0; x < list.width(); ++x) inked += qGray(list.pixel(x, y)) < 128 ? 1 : 0;
    EXPECT_GT(inked, 500);

    const std::string log = readAll(program_ / "Log" / "Veradyn.log");
    EXPECT_NE(log.find("Veradyn.Main Start..."), std::string::npos) << log;
    EXPECT_NE(log.find(std::string("Select Adapter ") + kAdapter), std::string::npos) << log;
    EXPECT_NE(log.find("ListMode Window Initialize..."), std::string::npos) << log;
    EXPECT_EQ(log.find(",E,"), std::string::npos) << log;
    EXPECT_EQ(log.find("\nE,"), std::string::npos) << log;
    EXPECT_NE(log.find("Veradyn.Main Exit..."), std::string::npos) << log;
    // The agent heard the end, with the adapter's name.
    EXPECT_EQ(finishes_, std::vector<std::string>{kAdapter});
}

TEST_F(VeradynRun, ShowWithBit31ClearStartsInSimpleModeAndKeepsIt) {
    platform::registry::Key key;
    ASSERT_EQ(platform::registry::Key::create(platform::registry::Hive::CurrentUser, vdkit::kSettingsKeyPath, key),
              platform::kErrorSuccess);
    ASSERT_TRUE(vdkit::CAppSettings::WriteSettingsDword("Window", "Show", 0x00000003));
    const fs::path pictures = root_ / "pictures";
    ASSERT_EQ(veradyn({kAdapter}, pictures), 0);

    const QImage simple(QString::fromStdString((pictures / "simple.png").string()));
    ASSERT_FALSE(simple.isNull()) << readAll(program_ / "Log" / "Veradyn.log");
    EXPECT_FALSE(fs::exists(pictures / "frame.png"));
    // No profile is stored: the simple-mode start offers the first one too.
    EXPECT_FALSE(QImage(QString::fromStdString((pictures / "start-dialog-1.png").string())).isNull());
    const std::string log = readAll(program_ / "Log" / "Veradyn.log");
    EXPECT_NE(log.find("SimpleMode Window Initialize..."), std::string::npos) << log;
    EXPECT_EQ(log.find("ListMode Window Initialize..."), std::string::npos) << log;
    EXPECT_NE(log.find("Veradyn.Main Exit..."), std::string::npos) << log;
    // Closed from simple mode: the next start is in simple mode again, with the bar and panel bits.
    EXPECT_EQ(vdkit::CAppSettings::ReadSettingsDword("Window", "Show", 0) & 0x80000003u, 0x00000003u);
    EXPECT_EQ(finishes_, std::vector<std::string>{kAdapter});
}

TEST_F(VeradynRun, WithoutResourcesTheProgramEndsWithoutLog) {
    fs::remove(program_ / "VdlanRes.rcc");
    EXPECT_EQ(veradyn({kAdapter}), 0);
    EXPECT_FALSE(fs::exists(program_ / "Log" / "Veradyn.log"));
    // A start that failed tells the agent its end without an adapter's name.
    EXPECT_EQ(finishes_, std::vector<std::string>{""});
}

TEST_F(VeradynRun, ASecondStartEndsAtOnceAndTheFirstRunsOn) {
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(startRunning(first, {kAdapter}));
    const fs::path log = logFile();
    ASSERT_TRUE(logged("ListMode Window Initialize..."));

    EXPECT_EQ(veradyn({kAdapter}), 0);
    EXPECT_EQ(finishes_, std::vector<std::string>{""});
    EXPECT_EQ(first.state(), QProcess::Running);
    // One start, no second one in the log.
    const std::string text = readAll(log);
    EXPECT_EQ(text.find("Veradyn.Main Start..."), text.rfind("Veradyn.Main Start..."));
    first.kill();
    first.waitForFinished();
}

// A wake from a suspend that was never announced stops the monitoring; the agent's resume
// message brings it back.
TEST_F(VeradynRun, ACriticalResumeStopsTheMonitoringUntilTheAgentsResume) {
    QProcess program;
    ASSERT_NO_FATAL_FAILURE(startRunning(program, {kAdapter}));
    const fs::path log = logFile();
    EXPECT_TRUE(logged("ListMode Window Initialize..."));

    EXPECT_EQ(run({VDSIM_PATH, "resume-critical"}), 0);
    EXPECT_TRUE(logged("Suspend.(6)")) << readAll(log);
    EXPECT_EQ(readAll(log).find("OnUserResume."), std::string::npos);

    platform::ipc::SharedMapping mapping;
    ASSERT_EQ(vdkit::openMainWindowMapping(mapping), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return vdkit::postResumeToMain(mapping) == 0; }, 10000));
    EXPECT_TRUE(logged("OnUserResume.")) << readAll(log);
    program.kill();
    program.waitForFinished();
}

}  // namespace
