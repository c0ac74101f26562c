// The add-profile wizard in the main program on a simulated machine: a profile made in the wizard
// for a network in range is stored and connects.
#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>

#include <gtest/gtest.h>

#include "app/kit/resource_package.h"
#include "app/main/wizard_host.h"
#include "tests/main/model_machine.h"

namespace {

using maintest::ModelOnMachine;

// Walks the add-profile wizard from key to summary for a network that has no profile yet, then
// connects with the profile it stored. The struct stands in for the program's modal section and
// merely counts enters against leaves. The pages depend on order: Prepare picks the network before
// the dialog is shown, and each click on next is checked before the following one.
struct NoSection final : vdkit::ModalSection {
    void enter() override { ++entered; }
    void leave() override { --entered; }
    int entered = 0;
};

TEST_F(ModelOnMachine, AProfileMadeInTheWizardConnects) {
    const vdkit::ResourcePackage package(
        QDir(QStringLiteral(VDTEST_PROGRAM_DIR)).absoluteFilePath(vdkit::ResourcePackage::kFileName));
    ASSERT_TRUE(package.isOpen());
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_TRUE(model_->Refresh());
    const int quayside = itemOf("Quayside");
    ASSERT_GE(quayside, 0);
    ASSERT_EQ(model_->GetItem(quayside).profile, nullptr);

    NoSection busy;
    vdmain::ProgramWizardSession session({*model_, presenter_, box_, package, busy, log_, {}});
    vddialogs::CProfileWizardDlg& dialog = session.dialog;
    ASSERT_TRUE(dialog.Prepare(quayside, false, model_->CurrentControlMode(), model_->GetAdapterId().vendor));
    dialog.show();
    // The scan tells the network asks for a pre-shared key.
    ASSERT_EQ(dialog.shownPage(), dialog.page(vddialogs::kWizPageKey));
    dialog.page(vddialogs::kWizPageKey)
        ->find<QLineEdit>(vddialogs::CWizardKeyPage::kKey)
        ->setText("quayside-passphrase");
    QAbstractButton* next = dialog.button(vddialogs::CProfileWizardDlg::kNext);
    next->click();
    ASSERT_EQ(dialog.shownPage(), dialog.page(vddialogs::kWizPageName));
    // The name page is left as it came, so the name checked later is the one the wizard proposed
    // from the network.
    next->click();
    ASSERT_EQ(dialog.shownPage(), dialog.page(vddialogs::kWizPageSummary));
    next->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted) << box_.shown.size() << " boxes shown";
    const BASICPROFILE_INFO made = session.wizard.basic();
    EXPECT_NE(made.profileId, 0u);
    EXPECT_STREQ(made.name, "Quayside");

    ASSERT_TRUE(model_->Refresh());
    // The index is looked up again because the refresh may have changed the order of the items.
    const vdmain::NETWORK_ITEM item = model_->GetItem(itemOf("Quayside"));
    ASSERT_NE(item.profile, nullptr);
    EXPECT_EQ(item.profile->profileId, made.profileId);
    // Copied because the item only points at the profile; connect and wait then use the same
    // record whatever the model does with its own.
    const BASICPROFILE_INFO stored = *item.profile;
    ASSERT_TRUE(model_->Connect(stored));
    EXPECT_TRUE(model_->WaitConnect(stored));
    EXPECT_EQ(model_->GetStatus(), vdmain::AdaptorStatus::LinkOn);
}

}  // namespace
