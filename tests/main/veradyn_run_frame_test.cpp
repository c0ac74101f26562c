// The list-mode frame with its panes over the real libraries on a simulated machine: the list
// shows the world's networks and the stored profile, the status view the adapter's state.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/busy_section.h"
#include "app/main/list_api.h"
#include "app/main/main_frame.h"
#include "app/main/main_list.h"
#include "app/main/program_host.h"
#include "app/main/status_view.h"
#include "tests/main/bar_store_fake.h"
#include "tests/main/model_machine.h"

namespace {

class FrameOnMachine : public maintest::ModelOnMachine {
protected:
    vdkit::ResourcePackage package_{QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc")};
    vdmain::CResourceStrings strings_{package_};
    vdmain::CLibraryListApi listApi_;
    vdkit::CInterrupt interrupt_;
    vdmain::CBusyLock busy_{[] { return nullptr; }, [](std::function<void()>) {}};
    maintest::MemoryBarStore bars_;
    vdmain::WindowPlacement placement_;
};

TEST_F(FrameOnMachine, TheListShowsTheWorldAndTheStoredProfile) {
    ASSERT_TRUE(package_.isOpen());
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    vdmain::CModelFrameCommands commands(*model_);
    vdmain::CModelListCommands listCommands(*model_);
    vdmain::CMainFrame frame(vdmain::FrameParts{
        package_, *model_, commands, busy_, presenter_, log_, interrupt_, bars_, placement_, {0, 0}, 1});
    frame.buildListPanes({*model_, api_, listApi_, listCommands, strings_, package_, log_});
    frame.LoadWindowSettings();
    frame.show();
    frame.refreshViews();
    QCoreApplication::processEvents();

    QStringList names;
    vdmain::CListModel& rows = frame.networkList()->listModel();
    for (int line = 0; line < rows.rowCount(); ++line)
        if (const vdmain::ListRow* row = rows.rowAt(line); row && row->modelIndex >= 0) names << row->text[1];
    // A stored profile shows its name, a network without one "---", each with the SSID.
    for (const char* name : {"My Meridian(Meridian)", "---(Harbour)", "---(Lantern)", "---(Quayside)",
                             "---(Beacon-Corp)", "---(Driftwood)"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name << " in " << names.join(", ").toStdString();
    EXPECT_EQ(names.size(), model_->GetItemCount());
    // Not linked: the status view shows no link pictures.
    EXPECT_FALSE(frame.statusView()->pictures().linkVisible);
    EXPECT_TRUE(box_.shown.empty()) << box_.shown.front().first.toStdString();
    frame.stopWorkers();
}

}  // namespace
