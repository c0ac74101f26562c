// The list-mode frame with its panes and the connection manager over the real libraries on a
// simulated machine: the list shows the world's networks and the stored profile, the status view
// the adapter's state; a connect from the frame links and is reported to the agent.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/busy_section.h"
#include "app/main/frame_commands.h"
#include "app/main/list_api.h"
#include "app/main/main_frame.h"
#include "app/main/main_list.h"
#include "app/main/program_host.h"
#include "app/main/status_view.h"
#include "tests/main/bar_store_fake.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_machine.h"

namespace {

// Runs the list-mode frame over a real model and connection manager, with fakes where the agent,
// editor, wizard and manager window would be. A test selects the adapter and stores a profile
// first, then makeFrame wires manager, commands and frame together and fills the list. Commands
// given to the frame go through the manager to the model, and the results are read from the list
// rows, the recorded agent notices and the model's status. Workers are stopped while the frame
// still exists.
class FrameOnMachine : public maintest::ModelOnMachine {
protected:
    vdkit::ResourcePackage package_{QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc")};
    vdmain::CResourceStrings strings_{package_};
    vdmain::CLibraryListApi listApi_;
    vdkit::CInterrupt interrupt_;
    // No window is monitored and posted calls are dropped.
    vdmain::CBusyLock busy_{[] { return nullptr; }, [](std::function<void()>) {}};
    maintest::MemoryBarStore bars_;
    vdmain::WindowPlacement placement_;
    vdmain::CLibraryConnectionApi conn_;
    maintest::RecordingAgent agent_;
    maintest::FakeManagerWindow window_;
    maintest::FakeEditor editor_;
    maintest::FakeWizard wizard_;
    std::unique_ptr<vdmain::CConnectionManager> manager_;
    std::unique_ptr<vdmain::CManagerFrameCommands> commands_;
    std::unique_ptr<vdmain::CManagerListCommands> listCommands_;

    // Taken down from the users to the used: both command objects refer to the manager, and the
    // manager to the model that the base class holds. The frame is a local of the test and is gone
    // by then.
    void TearDown() override {
        listCommands_.reset();
        commands_.reset();
        manager_.reset();
        ModelOnMachine::TearDown();
    }
    // The frame over the manager, shown and filled.
    std::unique_ptr<vdmain::CMainFrame> makeFrame() {
        // The manager and the commands are kept in the fixture because the frame gets them by
        // reference and must not outlive them.
        manager_ = std::make_unique<vdmain::CConnectionManager>(
            vdmain::CConnectionManager::Parts{*model_, api_, conn_, presenter_, agent_, busy_, window_, editor_,
                                              wizard_, log_, 20});
        commands_ = std::make_unique<vdmain::CManagerFrameCommands>(*manager_, *model_);
        listCommands_ = std::make_unique<vdmain::CManagerListCommands>(*manager_);
        auto frame = std::make_unique<vdmain::CMainFrame>(vdmain::FrameParts{
            package_, *model_, *commands_, busy_, presenter_, log_, interrupt_, bars_, placement_, {0, 0}, 1});
        // The panes are built before the settings are loaded and the views refreshed, so that both
        // find them in place.
        frame->buildListPanes({*model_, api_, listApi_, *listCommands_, strings_, package_, log_});
        frame->LoadWindowSettings();
        frame->show();
        frame->refreshViews();
        // Handles the events that showing and refreshing have queued, so a test sees the settled
        // frame.
        QCoreApplication::processEvents();
        return frame;
    }
};

TEST_F(FrameOnMachine, TheListShowsTheWorldAndTheStoredProfile) {
    ASSERT_TRUE(package_.isOpen());
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    // A failed assertion inside the helper would only leave the helper; the wrapper ends the test
    // here as well.
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    const std::unique_ptr<vdmain::CMainFrame> made = makeFrame();
    vdmain::CMainFrame& frame = *made;

    QStringList names;
    // Rows with a negative model index stand for no item of the model and are skipped, which lets
    // the count be compared with the model's.
    vdmain::CListModel& rows = frame.networkList()->listModel();
    for (int line = 0; line < rows.rowCount(); ++line)
        if (const vdmain::ListRow* row = rows.rowAt(line); row && row->modelIndex >= 0) names << row->text[1];
    // A stored profile shows its name, a network without one "---", each with the SSID.
    for (const char* name : {"My Meridian(Meridian)", "---(Harbour)", "---(Lantern)", "---(Quayside)",
                             "---(Beacon-Corp)", "---(Driftwood)"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << " in " << names.join(", ").toStdString();
    // Catches a missing or doubled row that the search by name would let pass.
    EXPECT_EQ(names.size(), model_->GetItemCount());
    // Not linked: the status view shows no link pictures.
    EXPECT_FALSE(frame.statusView()->pictures().linkVisible);
    // The message is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(box_.shown.empty()) << box_.shown.front().first.toStdString();
    frame.stopWorkers();
}

TEST_F(FrameOnMachine, AConnectFromTheFrameLinksTheStoredProfileAndTellsTheAgent) {
    ASSERT_TRUE(package_.isOpen());
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    const std::unique_ptr<vdmain::CMainFrame> frame = makeFrame();
    const int meridian = itemOf("Meridian");
    ASSERT_GE(meridian, 0);
    // The list has rows that are no items, so a model index is translated to its row first; the
    // check after it confirms the way back.
    frame->networkList()->selectRow(frame->networkList()->listModel().rowOfModelIndex(meridian));
    ASSERT_EQ(frame->selectedIndex(), meridian);

    frame->logic().onCommand(vdmain::cmd::kConnect);
    // The connect runs on a worker, and waiting this way keeps the event loop going for its
    // result. A timeout is not fatal, so that the workers are still stopped below.
    EXPECT_TRUE(QTest::qWaitFor([&] { return agent_.sent().size() >= 2; }, 20000));
    frame->stopWorkers();
    // The start of the connect with the item, then its end: linked.
    const std::vector<maintest::RecordingAgent::Sent> sent = agent_.sent();
    // Fatal, because the entries are indexed next; it also rules out a third notice.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, 3u);
    EXPECT_EQ(sent[0].value, 1u);
    EXPECT_EQ(sent[1].code, 3u);
    EXPECT_EQ(sent[1].value, 0u);
    EXPECT_EQ(model_->GetStatus(), vdmain::AdaptorStatus::LinkOn);
    EXPECT_EQ(model_->GetLinkedItem().GetName(), "My Meridian");
    EXPECT_TRUE(box_.shown.empty()) << box_.shown.front().first.toStdString();
}

}  // namespace
