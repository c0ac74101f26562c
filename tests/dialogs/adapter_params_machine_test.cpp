// Driver parameters on a simulated machine through the real libraries: the adapter that the
// service back-end serves in WZC control mode keeps what the parameters page writes.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/dialogs/adapter_api.h"
#include "app/dialogs/adapter_page_widgets.h"
#include "app/dialogs/adapter_params.h"
#include "app/kit/app_settings.h"
#include "common/vdlancmn.h"
#include "netmgmt/vdlannet.h"
#include "tests/dialogs/adapter_fakes.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/support/service_machine.h"

using namespace vddialogs;

namespace {

// The initialise and release calls and the page's environment all use this same adapter name.
constexpr const char* kAdapter = "{6B4B4D35-2F5E-4C8A-9D1B-3A7E5C2F8B41}";

// Each test gets its own machine, an initialised adapter and loaded settings. The page and the
// later check both work on that adapter, so a value counts as saved only when it comes back
// through the library.
class ParamsOnMachine : public vdtest::ServiceMachineTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ServiceMachineTest::SetUp());
        // The flag on the next line is set only once this call has returned 0; a failed assertion
        // leaves SetUp early, and TearDown then has nothing to release.
        ASSERT_EQ(InitializeAdapter(kAdapter, 3, 0), 0u);
        initialised_ = true;

        // The 2 after UNKNOWN is the number of ParamDesc entries to read. The temporary stream
        // closes at the end of this statement, so the text is on disk before Load reads it.
        std::ofstream(machine() / "Veradyn.ini") << "[CustomParam]\nUNKNOWN=2\n[UNKNOWN]\nParamDesc1=FragThreshold\n"
                                                    "ParamDesc2=NetworkAddress\n"
                                                    "[FragThreshold]\ntype=1\nValuetype=4\nmin=256\nmax=2346\n"
                                                    "default=2346\n"
                                                    "[NetworkAddress]\ntype=2\nValuetype=1\nLimitText=12\ndefault=\n";
        settings_.Load(machine());
    }
    // Release comes before the base class's TearDown, the reverse of the order in SetUp.
    void TearDown() override {
        if (initialised_) ReleaseAdapter(kAdapter, 3);
        ServiceMachineTest::TearDown();
    }

    bool initialised_ = false;
    vdkit::CAppSettings settings_;
    CLibraryAdapterApi api_;
    CLogFile log_;
    vdtest::SecurityRig rig_;
};

TEST_F(ParamsOnMachine, ChangedValuesReachTheAdapter) {
    vdtest::QuietAdapterHost host;
    AdapterPageEnv env{api_, host, rig_.strings, rig_.box, log_, kAdapter, 3, 4, false, true, 1};
    QWidget holder;
    CAdapterParamPage page(env, vdtest::dialogPackage(), api_);
    ASSERT_TRUE(page.Prepare(settings_));
    ASSERT_TRUE(PageCreateAt(&page, vdtest::dialogPackage(), kTemplateAdapterParam, {0, 0}, &holder));
    // Nothing stored yet: the defaults.
    auto* frag = qobject_cast<QLineEdit*>(page.editorWidget(0)->control(1185));
    auto* address = qobject_cast<QLineEdit*>(page.editorWidget(1)->control(1185));
    ASSERT_TRUE(frag && address);
    EXPECT_EQ(frag->text(), "2346");
    EXPECT_EQ(address->text(), "");

    // Selecting first makes the typed digits replace 2346. The address field starts empty, and its
    // 12 characters just fill LimitText=12.
    frag->selectAll();
    QTest::keyClicks(frag, "1500");
    QTest::keyClicks(address, "02AA00112233");
    ASSERT_TRUE(page.IsModified());
    ASSERT_TRUE(page.Apply());

    uint32_t number = 0;
    // The size goes in as the room in the buffer.
    uint32_t size = sizeof number;
    ASSERT_EQ(GetAdapterParam("FragThreshold", &size, &number), 0u);
    EXPECT_EQ(number, 1500u);

    // A new load reads them back from the adapter.
    CAdapterParamModel again;
    // A separate model cannot see the page's editors, so these texts come from stored values,
    // which are also the new baseline for IsModified.
    ASSERT_TRUE(again.Load(settings_, api_, log_, 3));
    EXPECT_EQ(again.Editor(0).GetText(), "1500");
    EXPECT_EQ(again.Editor(1).GetText(), "02AA00112233");
    EXPECT_FALSE(again.IsModified());
}

}  // namespace
