// The simple-mode window over the real libraries on a simulated machine: a user connects to a
// stored profile from the wheel, and the link and the agent's notices follow.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/kit/interrupt.h"
#include "app/kit/resource_package.h"
#include "app/main/busy_section.h"
#include "app/main/list_api.h"
#include "app/main/simple_window.h"
#include "tests/main/manager_fakes.h"
#include "tests/main/model_machine.h"

namespace {

struct NoSettings final : vdmain::ISimpleSettings {
    void RunOptions() override {}
    void StartupPassword() override {}
};

class SimpleOnMachine : public maintest::ModelOnMachine {
protected:
    void TearDown() override {
        window_.reset();
        manager_.reset();
        ModelOnMachine::TearDown();
    }

    vdkit::ResourcePackage package_{QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc")};
    vdmain::CLibraryListApi listApi_;
    vdkit::CInterrupt interrupt_;
    vdmain::CBusyLock busy_{[] { return nullptr; }, [](std::function<void()>) {}};
    vdmain::CLibraryConnectionApi conn_;
    maintest::RecordingAgent agent_;
    maintest::FakeManagerWindow window0_;
    maintest::FakeEditor editor_;
    maintest::FakeWizard wizard_;
    NoSettings settings_;
    std::unique_ptr<vdmain::CConnectionManager> manager_;
    std::unique_ptr<vdmain::CSimpleModeDlg> window_;
};

TEST_F(SimpleOnMachine, ADoubleClickedStoredNetworkLinksAfterTheQuestion) {
    ASSERT_TRUE(package_.isOpen());
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    ASSERT_TRUE(model_->Refresh());
    manager_ = std::make_unique<vdmain::CConnectionManager>(
        vdmain::CConnectionManager::Parts{*model_, api_, conn_, presenter_, agent_, busy_, window0_, editor_, wizard_,
                                          log_, 20});
    window_ = std::make_unique<vdmain::CSimpleModeDlg>(vdmain::SimpleWindowParts{
        package_, *model_, api_, *manager_, listApi_, settings_, presenter_, busy_, interrupt_, log_, 0, 0, {}, {}});
    window_->logic().BuildNetworkOrder();
    window_->show();
    window_->logic().LayoutWheel(true);
    // The stored profile sorts before the networks without one: the first symbol.
    vdmain::CNetSymbolButton* symbol = window_->symbol(0);
    ASSERT_TRUE(symbol->isVisible());
    ASSERT_EQ(symbol->item().index, itemOf("Meridian"));

    box_.answers = {vdmain::mb::kIdYes};
    QTest::mouseDClick(symbol, Qt::LeftButton, {}, {40, 40});
    ASSERT_EQ(box_.shown.size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return agent_.sent().size() >= 2 && window_->isEnabled(); }, 20000));
    window_->shutdown(false);
    const std::vector<maintest::RecordingAgent::Sent> sent = agent_.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, 3u);
    EXPECT_EQ(sent[1].value, 0u);
    EXPECT_EQ(model_->GetStatus(), vdmain::AdaptorStatus::LinkOn);
    EXPECT_EQ(model_->GetLinkedItem().GetName(), "My Meridian");
    // The wheel was laid out again after the connect: the linked network carries the line.
    EXPECT_TRUE(window_->symbol(0)->item().linked);
}

}  // namespace
