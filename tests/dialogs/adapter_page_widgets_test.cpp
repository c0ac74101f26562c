// The adapter pages offscreen: the controls show the logic's state, clicks reach it, every
// change tells the holder, and the parameters page shows one editor at a time.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "app/dialogs/adapter_page_widgets.h"
#include "app/dialogs/options_dialog.h"
#include "app/kit/app_settings.h"
#include "app/kit/window_bridge.h"
#include "common/log_file.h"
#include "tests/dialogs/adapter_fakes.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/options_fakes.h"
#include "tests/support/machine.h"

using namespace vddialogs;

namespace {

// Counts the page-modified notices of its pages.
class Holder final : public QWidget {
public:
    // Swallows the notice by returning true; any other event still needs QWidget's own handling.
    bool event(QEvent* e) override {
        if (e->type() == vdkit::WindowMessageEvent::typeOf(kPageModifiedMessage)) {
            ++notices;
            return true;
        }
        return QWidget::event(e);
    }
    int notices = 0;
};

// The pages are locals of the test bodies, so they are destroyed before the holder and before the
// fakes that env refers to.
class AdapterPageWidgets : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        std::strcpy(api.detail.deviceDescription, "Test adapter");
    }
    // Controls carry their numeric id as object name. The result is null when no child has that id
    // or when it is of another type, hence the asserts before the pointers are used.
    template <class T>
    T* find(QWidget* page, unsigned id) {
        return page->findChild<T*>(QString::number(id));
    }
    bool create(COptionPage& page, unsigned layout) {
        return PageCreateAt(&page, vdtest::dialogPackage(), layout, {0, 0}, &holder);
    }

    vdtest::FixedAdapterApi api;
    vdtest::QuietAdapterHost host;
    vdtest::IdStrings strings;
    vdtest::RecordingBox box;
    CLogFile log;
    AdapterPageEnv env{api, host, strings, box, log, "{adapter}", 1, 2, true, true, 1};
    Holder holder;
};

// The fake's switch mode 2 opens the page with radio 1044 chosen. Choosing 1045 unticks and
// disables the agent box and disables the Windows mode box.
TEST_F(AdapterPageWidgets, ControlPageFollowsTheManagerRadios) {
    CAdapterCtrlPage page(env, vdtest::dialogPackage());
    ASSERT_TRUE(create(page, kTemplateAdapterCtrl));
    auto* vendor = find<QRadioButton>(&page, 1045);
    auto* windows = find<QCheckBox>(&page, 1046);
    auto* agent = find<QCheckBox>(&page, 1047);
    ASSERT_TRUE(vendor && windows && agent);
    EXPECT_TRUE(find<QRadioButton>(&page, 1044)->isChecked());
    EXPECT_TRUE(agent->isChecked());
    EXPECT_TRUE(windows->isEnabled());
    EXPECT_FALSE(page.IsModified());

    QTest::mouseClick(vendor, Qt::LeftButton);
    EXPECT_FALSE(agent->isChecked());
    EXPECT_FALSE(agent->isEnabled());
    EXPECT_FALSE(windows->isEnabled());
    EXPECT_TRUE(page.IsModified());
    // A lower bound only, because the one click changes several controls.
    EXPECT_GE(holder.notices, 1);

    // Without the vendor's tool its radio cannot be chosen.
    api.vendorTool = 0;
    // env refers to the same api object, so a page built now sees the changed answer.
    CAdapterCtrlPage bare(env, vdtest::dialogPackage());
    ASSERT_TRUE(create(bare, kTemplateAdapterCtrl));
    EXPECT_FALSE(find<QRadioButton>(&bare, 1045)->isEnabled());
}

// The fake's Cisco options are all zero, so the page opens with the extensions off and sub-option
// 1203 disabled until 1205 is ticked.
TEST_F(AdapterPageWidgets, CiscoSubOptionsNeedTheExtensions) {
    CCcxPage page(env, vdtest::dialogPackage());
    ASSERT_TRUE(page.Prepare());
    ASSERT_TRUE(create(page, kTemplateCcx));
    auto* enable = find<QCheckBox>(&page, 1205);
    auto* radio = find<QCheckBox>(&page, 1203);
    ASSERT_TRUE(enable && radio);
    EXPECT_FALSE(radio->isEnabled());
    QTest::mouseClick(enable, Qt::LeftButton);
    EXPECT_TRUE(radio->isEnabled());
    EXPECT_TRUE(page.IsModified());
    // Exactly one: enabling the sub-options as a result of the click must not count as another
    // change.
    EXPECT_EQ(holder.notices, 1);
}

// Intel=2 goes with the two ParamDesc entries, and each of those names a section. The section name
// is the key under which the driver value is stored, while ParamDesc inside the section is the
// text in the list. Type 1 is edited in a text field, type 4 with a slider.
TEST_F(AdapterPageWidgets, ParameterPageShowsOneEditorAtATime) {
    // The unnamed stream is closed at the end of this statement, so the whole file is on disk
    // before Load reads it.
    std::ofstream(machine() / "Veradyn.ini")
        << "[CustomParam]\nIntel=2\n[Intel]\nParamDesc1=Frag\nParamDesc2=Power\n"
           "[Frag]\ntype=1\nParamDesc=Fragmentation\nhelp=Bytes<br>per frame\nValuetype=4\nmin=256\nmax=2346\n"
           "default=2346\n"
           "[Power]\ntype=4\nParamDesc=Power\nValuetype=4\nmin=1\nmax=5\ndefault=-1\nMinDesc=Low\nMaxDesc=High\n";
    vdkit::CAppSettings settings;
    settings.Load(machine());
    // The fake goes in twice: inside env as the pages interface, and here as the parameter
    // interface.
    CAdapterParamPage page(env, vdtest::dialogPackage(), api);
    ASSERT_TRUE(page.Prepare(settings));
    ASSERT_TRUE(create(page, kTemplateAdapterParam));
    auto* list = find<QListWidget>(&page, 1183);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Fragmentation");
    // The <br> of the help text arrives as a line break.
    EXPECT_EQ(find<QLabel>(&page, 1207)->text(), "Bytes\nper frame");
    EXPECT_FALSE(find<QPushButton>(&page, 1210)->isHidden());
    CParamEditorWidget* frag = page.editorWidget(0);
    CParamEditorWidget* power = page.editorWidget(1);
    EXPECT_FALSE(frag->isHidden());
    EXPECT_TRUE(power->isHidden());

    list->setCurrentRow(1);
    EXPECT_TRUE(frag->isHidden());
    EXPECT_FALSE(power->isHidden());
    auto* slider = qobject_cast<QSlider*>(power->control(1185));
    auto* automatic = qobject_cast<QCheckBox*>(power->control(1333));
    ASSERT_TRUE(slider && automatic);
    // The driver holds no value for Power, so its default of -1 applies. That shows as a ticked
    // box with the slider disabled.
    EXPECT_TRUE(automatic->isChecked());
    EXPECT_FALSE(slider->isEnabled());
    automatic->click();
    EXPECT_TRUE(slider->isEnabled());
    // The slider counts from the minimum: position 3 with min=1 is the value 4 expected after
    // Apply.
    slider->setValue(3);
    EXPECT_GE(holder.notices, 2);

    // A value out of range keeps the page on its parameter; a good one is written.
    auto* edit = qobject_cast<QLineEdit*>(frag->control(1185));
    ASSERT_TRUE(edit);
    // Without the selection the digits would be added to the 2346 already in the field.
    edit->selectAll();
    QTest::keyClicks(edit, "99");
    // 99 is below min=256. Apply refuses, shows message 3122 and moves the list from row 1 back to
    // row 0, where the bad value is.
    EXPECT_FALSE(page.Apply());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(box.ids, std::vector<uint32_t>{3122});
    edit->selectAll();
    QTest::keyClicks(edit, "1500");
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(api.numbers["Frag"], 1500u);
    EXPECT_EQ(api.numbers["Power"], 4u);
    EXPECT_FALSE(page.IsModified());

    // The Default button: every editor back to its default.
    page.ResetAll();
    EXPECT_EQ(edit->text(), "2346");
    EXPECT_TRUE(automatic->isChecked());
    // The defaults differ from the 1500 and 4 just written, so going back to them is a change that
    // still has to be applied.
    EXPECT_TRUE(page.IsModified());
}

// SetUp fills in the description alone. The rest of the detail is zero, which gives the MAC
// address of six zero bytes.
TEST_F(AdapterPageWidgets, InformationPageShowsTheAdapter) {
    CAdapterInfoPage page(env, vdtest::dialogPackage(), 0x1111);
    ASSERT_TRUE(create(page, kTemplateAdapterInfo));
    EXPECT_EQ(find<QLabel>(&page, 1119)->text(), "Test adapter");
    EXPECT_EQ(find<QLabel>(&page, 1139)->text(), "00:00:00:00:00:00");
    EXPECT_FALSE(find<QLabel>(&page, 1166)->pixmap().isNull());
    EXPECT_FALSE(find<QLabel>(&page, 1167)->isHidden());
}

// The settings are empty at first, so the dialog has no parameters page. The context keeps a
// pointer to them, and the second dialog finds what was loaded in between.
TEST_F(AdapterPageWidgets, OptionsDialogOffersTheParametersOnlyWhenOneLoads) {
    vdtest::OptionsRig rig;
    vdkit::CAppSettings settings;
    rig.context.settings = &settings;
    {
        COptionDlg dialog(rig.context);
        dialog.OnInitDialog();
        EXPECT_EQ(dialog.page(kItemParameters), nullptr);
    }
    // All three sections lead to the same parameter P, so the test does not depend on which of
    // them is used for the rig's adapter.
    std::ofstream(machine() / "Veradyn.ini") << "[CustomParam]\nIntel=1\nAtheros=1\nUNKNOWN=1\n[Intel]\nParamDesc1=P\n"
                                                "[Atheros]\nParamDesc1=P\n[UNKNOWN]\nParamDesc1=P\n"
                                                "[P]\ntype=2\nParamDesc=Name\nValuetype=1\n";
    settings.Load(machine());
    COptionDlg dialog(rig.context);
    dialog.OnInitDialog();
    ASSERT_NE(dialog.page(kItemParameters), nullptr);
    EXPECT_EQ(dialog.page(kItemParameters)->ownerTree(), dialog.tree());
}

// The Cisco extensions are on before the dialog is built, and the refusal comes from the control
// page when the dialog is accepted.
TEST_F(AdapterPageWidgets, OptionsDialogRefusesWindowsModeWhileCiscoIsOn) {
    vdtest::OptionsRig rig;
    rig.adapterApi.ccx = {1, 0, 0};
    COptionDlg dialog(rig.context);
    dialog.OnInitDialog();
    COptionPage* control = dialog.page(kItemAdapterControl);
    ASSERT_NE(control, nullptr);
    ASSERT_NE(dialog.page(kItemCcx), nullptr);
    auto* windows = find<QCheckBox>(control, 1046);
    // The click below toggles, so the box has to start enabled and unticked for it to ask for
    // Windows mode.
    ASSERT_TRUE(windows && windows->isEnabled() && !windows->isChecked());
    windows->click();
    dialog.accept();
    // Still 0, the value before any successful accept: the refusal keeps the dialog open, with the
    // refusing page brought to the front.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(dialog.tree()->currentPage(), control);
    EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{3130});
}

}  // namespace
