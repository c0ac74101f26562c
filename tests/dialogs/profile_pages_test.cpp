// The general, network name, IP settings and root pages: their rules as tables, and offscreen
// the moves between the lists, the mask proposal and the keys a page leaves to its dialog.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "app/dialogs/ip_address_ctrl.h"
#include "app/dialogs/profile_pages.h"
#include "app/dialogs/state_image_list.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/dialogs/profile_fakes.h"

using namespace vddialogs;

namespace {

// Checks what the profile pages accept, store and show. The first half calls the rule functions
// directly on a form or a CProfileBook: they return 0 or the id of a message and write into the
// record passed in. The second half builds the real pages offscreen, drives their controls and
// reads the outcome in the host's book, in the list of calls the host recorded and in the message
// ids of rig.box. Load or Show has to come before any click, since it tells a page which profile
// it works on.
IpField ip(int a, int b, int c, int d) { return IpField{{a, b, c, d}}; }
// The value of a field in which nothing was typed. A single octet left open is written as -1 in
// the tables below.
const IpField kBlank{};

// An empty mask means that no mask is proposed for the address.
struct MaskCase {
    std::array<uint8_t, 4> address;
    int addressClass;
    std::optional<std::array<uint8_t, 4>> mask;
};
class ClassMaskTest : public testing::TestWithParam<MaskCase> {};
// Class and mask are asked for separately from the same address, so the two functions cannot drift
// apart unnoticed.
TEST_P(ClassMaskTest, FollowsTheFirstOctet) {
    EXPECT_EQ(IpAddressClass(GetParam().address.data()), GetParam().addressClass);
    EXPECT_EQ(ClassMask(GetParam().address.data()), GetParam().mask);
}
// Most cases sit on the edges of the classes: 127 is still class 0 and 128 the first of class 1,
// 223 is the last of class 2 and 224 the first of class 3. From 224 on there is no mask.
INSTANTIATE_TEST_SUITE_P(Classes, ClassMaskTest,
                         testing::Values(MaskCase{{10, 1, 2, 3}, 0, std::array<uint8_t, 4>{255, 0, 0, 0}},
                                         MaskCase{{127, 0, 0, 1}, 0, std::array<uint8_t, 4>{255, 0, 0, 0}},
                                         MaskCase{{128, 0, 0, 1}, 1, std::array<uint8_t, 4>{255, 255, 0, 0}},
                                         MaskCase{{172, 16, 0, 1}, 1, std::array<uint8_t, 4>{255, 255, 0, 0}},
                                         MaskCase{{192, 168, 1, 1}, 2, std::array<uint8_t, 4>{255, 255, 255, 0}},
                                         MaskCase{{223, 255, 255, 1}, 2, std::array<uint8_t, 4>{255, 255, 255, 0}},
                                         MaskCase{{224, 0, 0, 1}, 3, std::nullopt},
                                         MaskCase{{240, 0, 0, 1}, 4, std::nullopt}));

// A form that passes as it stands. All three automatic settings are off, so no group of fields
// escapes the checks, and a case has to change only what it is about. Gateway and servers stay
// blank, which is allowed.
IpForm fixedForm() {
    IpForm f;
    f.dhcp = f.dnsAuto = f.winsAuto = false;
    f.address = ip(192, 168, 1, 10);
    f.mask = ip(255, 255, 255, 0);
    return f;
}

// The change is applied to a fresh fixed form, and message is the id SaveIpForm must answer, with
// 0 for an accepted form.
struct IpCase {
    const char* name;
    std::function<void(IpForm&)> change;
    uint32_t message;
};
class IpSaveTest : public testing::TestWithParam<IpCase> {};
TEST_P(IpSaveTest, AnswersTheFirstFailure) {
    IpForm form = fixedForm();
    GetParam().change(form);
    IP_INFO out{};
    // A mark in the record that a refused save must leave alone; a save that wrote field by field
    // before it had checked them all would risk losing it.
    out.reserved = 7;
    EXPECT_EQ(SaveIpForm(form, out), GetParam().message);
    // A refused form leaves the record as it was.
    if (GetParam().message != 0) {
        EXPECT_EQ(out.reserved, 7u);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Fields, IpSaveTest,
    testing::Values(IpCase{"fixed", [](IpForm&) {}, 0},
                    IpCase{"address_part", [](IpForm& f) { f.address.octets[3] = -1; }, 2500},
                    IpCase{"address_none", [](IpForm& f) { f.address = {}; }, 2500},
                    IpCase{"mask_part", [](IpForm& f) { f.mask.octets[2] = -1; }, 2501},
                    IpCase{"broadcast", [](IpForm& f) { f.address = ip(192, 168, 1, 255); }, 2502},
                    IpCase{"gateway_part",
                           [](IpForm& f) {
                               // Half a gateway is refused, while a blank one passes in the first
                               // case and a full one in the next.
                               f.gateway = IpField{{192, 168, -1, -1}};
                           },
                           2503},
                    IpCase{"gateway_full", [](IpForm& f) { f.gateway = ip(192, 168, 1, 1); }, 0},
                    IpCase{"dhcp_ignores_address",
                           [](IpForm& f) {
                               // With DHCP on, address and mask are not checked, so even blank
                               // ones pass.
                               f.dhcp = true;
                               f.address = f.mask = {};
                           },
                           0},
                    IpCase{"dns1_part",
                           [](IpForm& f) {
                               // A gap in the middle counts as incomplete, just like a missing
                               // end. The next two cases are complete but begin with 224 or 0, and
                               // each gets the message of the field that holds it.
                               f.dns1 = IpField{{8, -1, 8, 8}};
                           },
                           2504},
                    IpCase{"dns1_class_d", [](IpForm& f) { f.dns1 = ip(224, 0, 0, 1); }, 2504},
                    IpCase{"dns2_zero", [](IpForm& f) { f.dns1 = ip(8, 8, 8, 8), f.dns2 = ip(0, 1, 2, 3); }, 2505},
                    IpCase{"wins1_part",
                           [](IpForm& f) {
                               f.wins1 = IpField{{10, -1, -1, -1}};
                           },
                           2506},
                    IpCase{"wins2_high", [](IpForm& f) { f.wins1 = ip(10, 0, 0, 1), f.wins2 = ip(230, 0, 0, 1); },
                           2507},
                    IpCase{"dns2_alone", [](IpForm& f) { f.dns2 = ip(8, 8, 4, 4); }, 2555},
                    IpCase{"wins2_alone", [](IpForm& f) { f.wins2 = ip(10, 0, 0, 2); }, 2556},
                    IpCase{"dns_checked_before_wins",
                           [](IpForm& f) {
                               // A second server without a first is an error of its own, 2555 for
                               // DNS and 2556 for WINS. With both present only the DNS one is
                               // reported, since the checks stop at the first failure.
                               f.dns2 = ip(8, 8, 4, 4);
                               f.wins2 = ip(10, 0, 0, 2);
                           },
                           2555}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IpForm, StoresWhatItShowsAndLoadsItBack) {
    IpForm form = fixedForm();
    form.gateway = ip(192, 168, 1, 1);
    form.dns1 = ip(192, 168, 1, 2);
    form.dns2 = ip(8, 8, 8, 8);
    form.wins1 = ip(192, 168, 1, 3);
    IP_INFO out{};
    ASSERT_EQ(SaveIpForm(form, out), 0u);
    EXPECT_EQ(out.dhcp, 0u);
    EXPECT_EQ(out.address[3], 10);
    EXPECT_EQ(out.dns2[0], 8);
    // The blank second WINS server is stored as zeros, and the load below turns zeros back into a
    // blank field.
    EXPECT_EQ(out.wins2[0], 0);
    const IpForm back = LoadIpForm(out);
    EXPECT_FALSE(back.dhcp);
    EXPECT_EQ(back.address, form.address);
    EXPECT_EQ(back.gateway, form.gateway);
    EXPECT_EQ(back.dns2, form.dns2);
    EXPECT_EQ(back.wins1, form.wins1);
    EXPECT_EQ(back.wins2, kBlank);

    // Automatic settings store no addresses, whatever the fields held.
    form.dhcp = form.dnsAuto = form.winsAuto = true;
    ASSERT_EQ(SaveIpForm(form, out), 0u);
    EXPECT_EQ(out.dhcp, 1u);
    EXPECT_EQ(out.address[0], 0);
    EXPECT_EQ(out.dns1[0], 0);
    EXPECT_EQ(LoadIpForm(out).address, kBlank);
}

class GeneralRules : public testing::Test {
protected:
    // One profile in each list, so a clash of names or SSIDs is found only if both lists are
    // searched.
    void SetUp() override {
        vdtest::addProfile(book, 0x1001, "Office", "corp", kKindShared);
        vdtest::addProfile(book, 0x2001, "Home", "home");
    }
    CProfileBook book;
};

TEST_F(GeneralRules, NameAndIconChecks) {
    EXPECT_EQ(SaveGeneral(book, 0x2001, {"", 0}), kMsgNameEmpty);
    // Office is in the shared list and 0x2001 in the personal one: a name has to be unique across
    // both.
    EXPECT_EQ(SaveGeneral(book, 0x2001, {"Office", 0}), kMsgNameTaken);
    // Its own name is no duplicate; the name is written even when the icon is missing.
    EXPECT_EQ(SaveGeneral(book, 0x2001, {"Home at night", -1}), kMsgNoIcon);
    // A refused save is not undone as a whole: the name check passed, so the new name is already
    // in the book when the icon check fails.
    EXPECT_STREQ(book.basic(0x2001)->name, "Home at night");
    // The third value is the automatic check. The record keeps its opposite, so false here becomes
    // manual = 1.
    EXPECT_EQ(SaveGeneral(book, 0x2001, {"Home", 2, false}), 0u);
    EXPECT_EQ(book.basic(0x2001)->icon, 2u);
    EXPECT_EQ(book.basic(0x2001)->manual, 1u);
    EXPECT_EQ(book.basic(0x2001)->newProfile, 1u);
}

TEST_F(GeneralRules, NameIsCutToItsFieldInBytes) {
    // 20 two-byte characters: the field keeps 16 of them, never half of one.
    std::string name;
    // Each pass adds one character of two bytes in UTF-8, 40 bytes in all. The field keeps the
    // first 32, which are 16 whole characters.
    for (int i = 0; i < 20; ++i) name += "\xC3\xA9";
    ASSERT_EQ(SaveGeneral(book, 0x2001, {name, 0}), 0u);
    EXPECT_EQ(std::string(book.basic(0x2001)->name), name.substr(0, 32));
}

// The local check counts only together with the shared one: alone it leaves the kind at 2, with
// shared it turns 1 into 3. All rows save into the same record, so each also has to replace the
// kind of the row before.
TEST_F(GeneralRules, KindFollowsTheChecks) {
    struct Row {
        bool shared, local;
        uint32_t kind;
    };
    for (const Row row : {Row{false, false, 2}, Row{false, true, 2}, Row{true, false, 1}, Row{true, true, 3}}) {
        ASSERT_EQ(SaveGeneral(book, 0x2001, {"Home", 0, true, row.shared, row.local}), 0u);
        EXPECT_EQ(book.basic(0x2001)->kind, row.kind) << row.shared << row.local;
    }
}

TEST_F(GeneralRules, ShareChecksByKindAndRights) {
    vdtest::ScriptedProfileStore store;
    vdtest::addProfile(book, 0x1002, "Lab", "lab", kKindLocal);
    vdtest::addProfile(book, 0x2002, "Party", "party", kKindPersonal, 1);
    book.sharedEditable = true;
    const ShareChecks shared = shareChecks(book, store, 0x1001);
    EXPECT_TRUE(shared.sharedOn && !shared.localOn && shared.sharedEnabled && shared.visible);
    const ShareChecks local = shareChecks(book, store, 0x1002);
    // A local profile lies in the shared list, so both checks are on.
    EXPECT_TRUE(local.sharedOn && local.localOn);
    const ShareChecks personal = shareChecks(book, store, 0x2001);
    // The local check is offered only once the profile is shared, so it is off limits for a
    // personal one.
    EXPECT_TRUE(!personal.sharedOn && personal.sharedEnabled && !personal.localEnabled);
    // An ad hoc profile gets no share checks at all.
    EXPECT_FALSE(shareChecks(book, store, 0x2002).visible);
    store.sharePossible = 0;
    EXPECT_FALSE(shareChecks(book, store, 0x2001).sharedEnabled);
    // Sharing is made possible again so that the missing right alone disables the check in the
    // last line. Either condition is enough.
    store.sharePossible = 1;
    book.sharedEditable = false;
    EXPECT_FALSE(shareChecks(book, store, 0x1001).sharedEnabled);
}

TEST_F(GeneralRules, SsidChecks) {
    vdtest::addProfile(book, 0x2002, "Party", "party", kKindPersonal, 1);
    EXPECT_EQ(ValidateSsid(book, 0x2001, ""), kMsgSsidEmpty);
    EXPECT_EQ(ValidateSsid(book, 0x2001, "corp"), kMsgSsidTaken);
    // The same SSID in the other network type is another network.
    EXPECT_EQ(ValidateSsid(book, 0x2001, "party"), 0u);
    // An accepted SSID goes straight into the book; the check is also the save.
    EXPECT_STREQ(book.basic(0x2001)->ssid, "party");
    // The last character takes two bytes in UTF-8 and is refused. The line after shows that the
    // SSID accepted before is still in place.
    EXPECT_EQ(ValidateSsid(book, 0x2001, "caf\xC3\xA9"), kMsgSsidDoubleByte);
    EXPECT_STREQ(book.basic(0x2001)->ssid, "party");
    // A longer text keeps only what the field holds, the rest of the field cleared.
    ASSERT_EQ(ValidateSsid(book, 0x2001, std::string(40, 'x')), 0u);
    // Building the string stops at the first zero byte, so exactly 32 characters also means that
    // the field is terminated behind them.
    EXPECT_EQ(std::string(book.basic(0x2001)->ssid), std::string(32, 'x'));
}

TEST(RootRules, ButtonsByGroupRightsAndCounts) {
    CProfileBook book;
    struct Row {
        uint32_t group;
        bool editable;
        bool withProfiles;
        RootButtons buttons;
    };
    // Shared profiles need the right for both buttons, and export also needs something to export.
    // The personal group ignores the right: without profiles it can still import. The local group
    // offers neither, even with the right and with profiles present.
    const Row rows[] = {
        {kGroupShared, true, true, {true, true}},    {kGroupShared, true, false, {true, false}},
        {kGroupShared, false, true, {false, false}}, {kGroupPersonal, false, false, {true, false}},
        {kGroupPersonal, false, true, {true, true}}, {kGroupLocal, true, true, {false, false}},
    };
    for (const Row& row : rows) {
        // Starts each row from an empty book, so profiles of an earlier row do not count.
        book = {};
        book.sharedEditable = row.editable;
        if (row.withProfiles) {
            // Both lists get a profile, so one flag serves the rows of either group.
            vdtest::addProfile(book, 0x1001, "a", "a", kKindShared);
            vdtest::addProfile(book, 0x2001, "b", "b");
        }
        const RootButtons b = rootButtons(book, row.group);
        EXPECT_EQ(b.import, row.buttons.import) << std::hex << row.group << row.editable << row.withProfiles;
        EXPECT_EQ(b.exportButton, row.buttons.exportButton) << std::hex << row.group << row.editable;
    }
}

// The move has to be stable: 1, 2, 3, 4 with 1 and 3 ad hoc becomes 2, 4, 1, 3, so neither half is
// reordered within itself. The lists hold only ids; network type and kind are looked up in basics.
TEST(ProfileOrders, AdhocAndLocalProfilesMoveLastInTheirOwnOrder) {
    CProfileBook book;
    vdtest::addProfile(book, 1, "a", "a", kKindPersonal, 1);
    vdtest::addProfile(book, 2, "b", "b");
    vdtest::addProfile(book, 3, "c", "c", kKindPersonal, 1);
    vdtest::addProfile(book, 4, "d", "d");
    MoveAdhocLast(book.personal, book.basics);
    EXPECT_EQ(book.personal, (ProfileOrder{2, 4, 1, 3}));
    vdtest::addProfile(book, 11, "e", "e", kKindLocal);
    vdtest::addProfile(book, 12, "f", "f", kKindShared);
    MoveKind3Last(book.shared, book.basics);
    EXPECT_EQ(book.shared, (ProfileOrder{12, 11}));
    // An empty list must pass through unchanged.
    ProfileOrder empty;
    MoveAdhocLast(empty, book.basics);
    EXPECT_TRUE(empty.empty());
}

// Pages offscreen.
class ProfilePageTest : public testing::Test {
protected:
    void SetUp() override {
        vdtest::fillSymbols(symbols, 3);
        vdtest::addProfile(host.profiles, 0x1001, "Office", "corp", kKindShared);
        vdtest::addProfile(host.profiles, 0x2001, "Home", "home");
        vdtest::addProfile(host.profiles, 0x2002, "Party", "party", kKindPersonal, 1);
        // Without this right the shared check would be disabled and the clicks in the tests below
        // would do nothing.
        host.profiles.sharedEditable = true;
    }
    QCheckBox* check(CProfilePage& page, unsigned id) { return page.find<QCheckBox>(id); }

    // The environment is built from the members above it, so it has to be declared after them.
    vdtest::SecurityRig rig;
    vdtest::RecordingPageHost host;
    vdmain::CBitmapGroupList symbols{QSize(32, 32)};
    ProfilePageEnv env{vdtest::dialogPackage(), rig.context, host, symbols};
};

TEST_F(ProfilePageTest, GeneralPageShowsTheProfile) {
    CProfileGeneralPage page(env);
    ASSERT_NE(page.icons(), nullptr);
    EXPECT_EQ(page.icons()->count(), 3);
    EXPECT_EQ(page.icons()->item(1)->text(), rig.strings.text(5002));
    // Set before Load, which is when the page takes the icon from the record.
    host.profiles.basic(0x2001)->icon = 1;
    page.Load(0x2001);
    EXPECT_EQ(page.find<QLineEdit>(CProfileGeneralPage::kName)->text(), QStringLiteral("Home"));
    EXPECT_EQ(page.icons()->focusedItem(), 1);
    // The focused item shows the focus image of its group.
    EXPECT_EQ(page.icons()->imageIndex(1), 5);
    // The numbers fit four images to a group: the focused item 1 shows 1 * 4 + 1 = 5, while item 2
    // without the focus shows the first of its group, 2 * 4 = 8.
    EXPECT_EQ(page.icons()->imageIndex(2), 8);
    EXPECT_TRUE(check(page, CProfileGeneralPage::kAutomatic)->isChecked());
    // Asks isHidden and not isVisible: the page was never shown, and children of an unshown window
    // are not visible whatever their own state.
    EXPECT_FALSE(check(page, CProfileGeneralPage::kShared)->isHidden());
    EXPECT_TRUE(check(page, CProfileGeneralPage::kLocal)->isHidden());
    page.Load(0x2002);
    // The same page now shows an ad hoc profile, so the check has to be hidden again after it was
    // offered for Home.
    EXPECT_TRUE(check(page, CProfileGeneralPage::kShared)->isHidden());
}

TEST_F(ProfilePageTest, MovingToAFullSharedListIsRefused) {
    // Office already fills the shared list at this limit, so one more profile is too many.
    host.profiles.maxItems = 1;
    CProfileGeneralPage page(env);
    page.Load(0x2001);
    check(page, CProfileGeneralPage::kShared)->click();
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgSharedFull}));
    // The click itself has already set the check, so the page has to take it back. List and kind
    // must not have changed either.
    EXPECT_FALSE(check(page, CProfileGeneralPage::kShared)->isChecked());
    EXPECT_EQ(host.profiles.personal, (ProfileOrder{0x2001, 0x2002}));
    EXPECT_EQ(host.profiles.basic(0x2001)->kind, kKindPersonal);
}

TEST_F(ProfilePageTest, MovingBetweenTheLists) {
    CProfileGeneralPage page(env);
    page.Load(0x2001);
    // Changed after Load, so the check is still enabled and the click has to ask the store again.
    host.storeApi.sharePossible = 0;
    check(page, CProfileGeneralPage::kShared)->click();
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgCannotShare}));
    EXPECT_FALSE(check(page, CProfileGeneralPage::kShared)->isChecked());

    host.storeApi.sharePossible = 1;
    check(page, CProfileGeneralPage::kShared)->click();
    // The moved profile goes to the end of its new list, and its kind changes along with the list.
    EXPECT_EQ(host.profiles.shared, (ProfileOrder{0x1001, 0x2001}));
    EXPECT_EQ(host.profiles.personal, (ProfileOrder{0x2002}));
    EXPECT_EQ(host.profiles.basic(0x2001)->kind, kKindShared);
    // 8193 is 0x2001 in decimal: the host is told to select the profile at its new place.
    EXPECT_EQ(host.calls.back(), "select 8193");

    // Back to the personal list: the ad hoc profile stays last.
    page.Load(0x2001);
    check(page, CProfileGeneralPage::kShared)->click();
    // Appending alone would give 0x2002, 0x2001. The ad hoc profile is moved last again after each
    // change of the list.
    EXPECT_EQ(host.profiles.personal, (ProfileOrder{0x2001, 0x2002}));
    EXPECT_EQ(host.profiles.basic(0x2001)->kind, kKindPersonal);

    // A failing save moves nothing and puts the check back.
    page.Load(0x1001);
    // The page is saved before the move, so an empty name stops it although the list has room.
    page.find<QLineEdit>(CProfileGeneralPage::kName)->setText(QString());
    check(page, CProfileGeneralPage::kShared)->click();
    EXPECT_EQ(rig.box.ids.back(), kMsgNameEmpty);
    EXPECT_TRUE(check(page, CProfileGeneralPage::kShared)->isChecked());
    EXPECT_EQ(host.profiles.shared, (ProfileOrder{0x1001}));
}

TEST_F(ProfilePageTest, RemoveDropsTheRecords) {
    CProfileGeneralPage page(env);
    page.Load(0x2001);
    page.find<QPushButton>(CProfileGeneralPage::kRemove)->click();
    // Both records and the entry in the order have to go together; an id left in the list would
    // point to no record.
    EXPECT_EQ(host.profiles.basic(0x2001), nullptr);
    EXPECT_EQ(host.profiles.security(0x2001), nullptr);
    EXPECT_EQ(host.profiles.personal, (ProfileOrder{0x2002}));
    // The change is reported before the removal, so the dialog already counts as modified when the
    // item goes.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"modified", "removed 2"}));
    EXPECT_TRUE(rig.box.ids.empty());
}

TEST_F(ProfilePageTest, SsidPageLimitsByNetworkType) {
    CSsidPage page(env);
    page.Show(0x2002);
    auto* edit = page.find<QLineEdit>(CSsidPage::kSsid);
    EXPECT_EQ(edit->text(), QStringLiteral("party"));
    EXPECT_EQ(page.find<QLabel>(CSsidPage::kType)->text(), rig.strings.text(194));
    edit->clear();
    // Types 40 characters to run into the limit, which is 31 for an ad hoc network.
    QTest::keyClicks(edit, QString(40, 'a'));
    EXPECT_EQ(edit->text().size(), 31);
    // Showing another profile sets the limit anew: an infrastructure network takes 32.
    page.Show(0x2001);
    edit->clear();
    QTest::keyClicks(edit, QString(40, 'a'));
    EXPECT_EQ(edit->text().size(), 32);
    edit->setText(QStringLiteral("corp"));
    // The text fits, but Office in the shared list already has this SSID for the same network
    // type.
    EXPECT_FALSE(page.Validate(0x2001));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgSsidTaken}));
}

TEST_F(ProfilePageTest, MaskProposedOnFocus) {
    CIpSettingsPage page(env);
    page.Load(IP_INFO{});
    page.show();
    // Focus changes reach the fields only in the active window, and the proposal hangs on the mask
    // receiving the focus.
    QApplication::setActiveWindow(&page);
    EXPECT_EQ(page.form().mask, kBlank);
    auto* address = page.address(CIpSettingsPage::kAddress);
    auto* mask = page.address(CIpSettingsPage::kMask);
    ASSERT_TRUE(address && mask);
    ASSERT_TRUE(mask->isEnabled());
    struct Row {
        IpField address, mask;
    };
    // A full class 1 address brings a mask; one from 224 on has none, and an address with open
    // octets is not enough to propose from.
    for (const Row& row : {Row{ip(172, 16, 0, 1), ip(255, 255, 0, 0)}, Row{ip(224, 0, 0, 1), kBlank},
                           Row{IpField{{10, -1, -1, -1}}, kBlank}}) {
        address->setValue(row.address);
        // A mask left from the row before would count as typed and block the proposal.
        mask->clear();
        // The focus has to leave the mask first. After the first row it is still there, and
        // setting it again would bring no focus event.
        address->field(0)->setFocus();
        mask->field(0)->setFocus();
        EXPECT_EQ(mask->value(), row.mask) << row.address.octets[0];
    }
    // A mask already typed stays.
    address->setValue(ip(10, 0, 0, 1));
    mask->setValue(ip(255, 255, 255, 0));
    address->field(0)->setFocus();
    mask->field(0)->setFocus();
    EXPECT_EQ(mask->value(), ip(255, 255, 255, 0));
}

TEST_F(ProfilePageTest, IpChecksFollowTheAddressMode) {
    CIpSettingsPage page(env);
    IP_INFO info{};
    info.dhcp = 1;
    info.dnsAuto = 1;
    info.winsAuto = 0;
    // Only the WINS server is filled in; it must outlast all the switching below.
    info.wins1[0] = 10, info.wins1[3] = 5;
    page.Load(info);
    auto* dnsAuto = check(page, CIpSettingsPage::kDnsAuto);
    // Each group is locked by its own automatic setting: the address by DHCP, the DNS fields by
    // theirs. WINS is manual and stays open.
    EXPECT_FALSE(page.address(CIpSettingsPage::kAddress)->isEnabled());
    EXPECT_TRUE(dnsAuto->isEnabled());
    EXPECT_FALSE(page.address(CIpSettingsPage::kDns1)->isEnabled());
    EXPECT_TRUE(page.address(CIpSettingsPage::kWins1)->isEnabled());
    EXPECT_EQ(page.form().wins1, ip(10, 0, 0, 5));

    // A fixed address: automatic servers are off and not offered.
    check(page, CIpSettingsPage::kDhcp)->click();
    EXPECT_TRUE(page.address(CIpSettingsPage::kAddress)->isEnabled());
    EXPECT_FALSE(dnsAuto->isEnabled());
    EXPECT_FALSE(dnsAuto->isChecked());
    EXPECT_TRUE(page.address(CIpSettingsPage::kDns1)->isEnabled());
    IP_INFO out{};
    // Turning DHCP off opened the address fields but left them blank, so the save stops at the
    // address.
    EXPECT_FALSE(page.Save(out));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgIpAddress}));

    // Back to automatic: the fixed fields are emptied.
    page.address(CIpSettingsPage::kAddress)->setValue(ip(192, 168, 0, 9));
    check(page, CIpSettingsPage::kDhcp)->click();
    EXPECT_EQ(page.form().address, kBlank);
    // Going back to DHCP does not restore the automatic DNS that was switched off with it, so it
    // takes a click of its own.
    check(page, CIpSettingsPage::kDnsAuto)->click();
    EXPECT_FALSE(page.address(CIpSettingsPage::kDns1)->isEnabled());
    EXPECT_TRUE(page.Save(out));
    EXPECT_EQ(out.wins1[3], 5);
}

TEST_F(ProfilePageTest, RootPageWritesTheWorkCopyBeforeExport) {
    CProfileRootPage page(env);
    page.ShowRoot(kGroupPersonal);
    EXPECT_EQ(page.find<QLabel>(CProfileRootPage::kCaption)->text(), rig.strings.text(170));
    auto* exportButton = page.find<QPushButton>(CProfileRootPage::kExport);
    ASSERT_TRUE(exportButton->isEnabled());
    exportButton->click();
    // Export works on what was written, so the order is fixed: check the page, save the work copy,
    // then export.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"validate", "save", "export"}));
    host.calls.clear();
    // A failed save ends the import before it starts, and the user gets a message about the work
    // copy.
    host.saves = false;
    page.find<QPushButton>(CProfileRootPage::kImport)->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"validate", "save"}));
    EXPECT_EQ(rig.box.ids, (std::vector<uint32_t>{kMsgWorkCopyWrite}));
    host.calls.clear();
    // When the check fails, nothing is saved either.
    host.validates = false;
    exportButton->click();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"validate"}));
}

TEST_F(ProfilePageTest, EscAndEnterGoToTheDialog) {
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        QDialog holder;
        // Page and buttons belong to the dialog on the stack and are deleted with it at the end of
        // each pass.
        auto* page = new CSsidPage(env, &holder);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &holder);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &holder, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &holder, &QDialog::reject);
        // Return in a field triggers the default button, so this is what makes Enter mean OK.
        buttons->button(QDialogButtonBox::Ok)->setDefault(true);
        auto* layout = new QVBoxLayout(&holder);
        layout->addWidget(page);
        layout->addWidget(buttons);
        holder.show();
        // Rejected is 0, which is also the result a dialog starts with. With -1 set first, either
        // outcome shows that the key really arrived.
        holder.setResult(-1);
        page->Show(0x2001);
        auto* edit = page->find<QLineEdit>(CSsidPage::kSsid);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key(key));
        EXPECT_EQ(holder.result(), key == Qt::Key_Escape ? QDialog::Rejected : QDialog::Accepted) << key;
        EXPECT_FALSE(holder.isVisible());
    }
}

}  // namespace
