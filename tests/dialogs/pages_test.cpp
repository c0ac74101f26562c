// The EAP pages offscreen: enabling rules, saving into the model, the checks that keep the sheet open.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/eap_pages.h"
#include "app/dialogs/masked_edit.h"
#include "app/dialogs/security_choices.h"
#include "tests/dialogs/cert_fixtures.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/support/machine.h"

using namespace vddialogs;

namespace {

// Runs the EAP pages against settings built in memory and checks which controls are enabled, what
// is saved and which message keeps a sheet open. A setup is turned into a raw block and a model,
// and a page built on that model loads its controls from it. OnApply checks the controls and
// writes them back, while certificate and PAC choices go into the model as soon as they are made.
// The choosers are replaced by callbacks that return what the test prepared. Values have to be in
// the block before the page is built, because the page loads them at that point.
struct PageSetup {
    uint32_t type;
    uint32_t mode = 1;
    uint32_t vendor = 1;
    uint32_t source = 0;
    uint32_t kind = kKindPersonal;
    uint32_t sso = 0;
};

class PageTest : public vdtest::MachineTest {
protected:
    CEapSettings model(const PageSetup& s) {
        EapBlockBytes block{};
        writeU32(block, 12, s.type);
        writeU32(block, 16, 596);
        // The place of the source depends on the type, and a type without such a field gets none
        // written.
        if (const auto source = eapFields(s.type).source) writeU32(block, *source, s.source);
        BASICPROFILE_INFO basic{};
        basic.kind = s.kind;
        CEapSettings m;
        m.Init(block, s.mode, s.vendor, s.sso, basic, rig.api);
        return m;
    }
    // The page works on the caller's model and not on a copy, so the model has to outlive the
    // page, and tests read results straight from it.
    std::unique_ptr<CEapPage> page(CEapSettings& m) { return std::make_unique<CEapPage>(m, m.GetEapType(), env); }
    // Gives null when the id is unknown or belongs to another kind of control.
    QLineEdit* edit(CEapPage& p, unsigned id) { return qobject_cast<QLineEdit*>(p.control(id)); }
    QCheckBox* check(CEapPage& p, unsigned id) { return qobject_cast<QCheckBox*>(p.control(id)); }
    // Picks by the stored value and not by position, since the sources on offer can differ from
    // page to page.
    void chooseSource(CEapPage& p, uint32_t source) {
        const int index = p.sourceList()->findData(QVariant::fromValue(source));
        // A failure here leaves only this helper; the calling test goes on with the old source.
        ASSERT_GE(index, 0) << "source " << source << " not offered";
        p.sourceList()->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, so it is raised by hand after the
        // index is set from code.
        emit p.sourceList()->activated(index);
    }

    vdtest::SecurityRig rig;
    std::vector<uint32_t> chooserModes;
    // What the certificate chooser will return; left empty, it stands for a cancelled chooser.
    std::optional<CertChoice> nextCertificate;
    std::optional<PAC_ENTRY> nextPac;
    CERT_ID issuer{};
    // Initialized after the rig and the prepared answers, which it uses. The callbacks read those
    // members when they are called, so a test can change an answer after the page has been built.
    EapPageEnv env{vdtest::dialogPackage(), rig.context,
                   [this](uint32_t mode, const CERT_ID&) {
                       chooserModes.push_back(mode);
                       return nextCertificate;
                   },
                   [this](const PAC_ENTRY&) { return nextPac; }, [this](const CERT_ID&) { return issuer; }};
};

CERT_ID someCert(uint8_t first) {
    CERT_ID id{};
    // The 20 bytes count up from the given one: 0x10 gives 0x10 to 0x23. Different first bytes
    // therefore give different identities.
    for (int i = 0; i < 20; ++i) id.hash[i] = uint8_t(first + i);
    id.length = 20;
    return id;
}

}  // namespace

TEST_F(PageTest, ControlsFollowSourceModeAndVendor) {
    struct Expect {
        unsigned id;
        bool enabled;
    };
    // A case lists only the controls it is about; those left out are not checked.
    struct Case {
        const char* name;
        PageSetup setup;
        std::vector<Expect> expected;
    };
    // For kEapTls in mode 1, going from source 1 to 2 enables 1273, 1272 and 1274. With the same
    // source in mode 0 only 1273 stays enabled of these, and 1278 is enabled instead. For
    // kEapPeapMschapv2 in mode 1 it is source 5 that enables 1297 to 1299, and source 4 that
    // disables them.
    const Case cases[] = {
        {"tls vendor, source 1",
         {kEapTls, 1, 1, 1},
         {{1273, false}, {1272, false}, {1230, false}, {1274, false}, {1278, false}}},
        {"tls vendor, source 2",
         {kEapTls, 1, 1, 2},
         {{1273, true}, {1272, true}, {1274, true}, {1232, true}, {1278, false}}},
        {"tls wzc, source 2",
         {kEapTls, 0, 1, 2},
         {{1273, true}, {1272, false}, {1230, false}, {1274, false}, {1278, true}}},
        {"mschap wzc",
         {kEapPeapMschapv2, 0, 1, 4},
         {{1297, false}, {1298, false}, {1299, false}, {1300, false}, {1237, false}}},
        {"mschap vendor, source 5",
         {kEapPeapMschapv2, 1, 1, 5},
         {{1297, true}, {1298, true}, {1226, true}, {1299, true}}},
        {"mschap vendor, source 4", {kEapPeapMschapv2, 1, 1, 4}, {{1297, false}, {1298, false}, {1299, false}}},
        {"mschap atheros: no server text", {kEapPeapMschapv2, 2, 2, 5}, {{1303, false}, {1233, false}, {1301, true}}},
        {"peap-tls wzc", {kEapPeapTls, 0, 1, 2}, {{1197, true}, {1214, true}, {1215, false}, {1222, false}}},
        {"peap-tls intel", {kEapPeapTls, 1, 1, 1}, {{1197, true}, {1215, true}, {1222, true}, {1218, false}}},
        {"peap-tls atheros", {kEapPeapTls, 2, 2, 2}, {{1215, true}, {1222, false}, {1218, false}}},
        {"ttls intel, source 4", {kEapTtls, 0, 1, 4}, {{1280, false}, {1281, false}, {1282, false}, {1283, true}}},
        {"ttls atheros, source 3",
         {kEapTtls, 0, 2, 3, kKindPersonal, 1},
         {{1280, false}, {1283, false}, {1286, false}, {1233, false}}},
        {"ttls atheros, source 5", {kEapTtls, 0, 2, 5}, {{1280, true}, {1283, true}}},
        {"leap source 5", {kEapLeap, 0, 1, 5}, {{1305, true}, {1306, true}, {1307, true}}},
        {"leap atheros option", {kEapLeap, 0, 2, 4}, {{1305, false}, {1308, false}}},
        {"fast source 3",
         {kEapFast, 0, 1, 3, kKindPersonal, 1},
         {{1215, false}, {1219, false}, {1221, false}, {1202, true}}},
        {"fast shared", {kEapFast, 0, 1, 5, kKindShared}, {{1215, true}, {1202, false}, {1200, false}}},
        {"fast local", {kEapFast, 0, 2, 5, kKindLocal}, {{1202, false}, {1229, false}}},
        {"gtc intel, source 4", {kEapPeapGtc, 0, 1, 4}, {{1288, false}, {1289, false}, {1290, false}}},
        {"gtc atheros, source 4", {kEapPeapGtc, 0, 2, 4}, {{1288, true}, {1289, false}, {1290, true}, {1292, false}}},
        {"gtc intel, source 3",
         {kEapPeapGtc, 0, 1, 3, kKindPersonal, 1},
         {{1288, false}, {1289, false}, {1290, false}}},
        {"gtc atheros, source 3",
         {kEapPeapGtc, 0, 2, 3, kKindPersonal, 1},
         {{1288, false}, {1289, false}, {1290, true}}},
        {"sim intel", {kEapSim, 0, 1}, {{1215, true}, {1232, true}, {1194, true}}},
        {"sim atheros", {kEapSim, 0, 2}, {{1215, false}, {1232, false}}},
    };
    for (const Case& c : cases) {
        CEapSettings m = model(c.setup);
        // A new model and page for each case, so the rules are tested as they apply at load and
        // not after a change.
        auto p = page(m);
        for (const Expect& e : c.expected) {
            QWidget* w = p->control(e.id);
            ASSERT_NE(w, nullptr) << c.name << " control " << e.id;
            EXPECT_EQ(w->isEnabled(), e.enabled) << c.name << " control " << e.id;
        }
    }
    // The option of PEAP-MSCHAP-V2 shows only in WZC mode.
    CEapSettings wzc = model({kEapPeapMschapv2, 0, 1, 4}), vendor = model({kEapPeapMschapv2, 1, 1, 4});
    // isHidden() tells whether the control itself was hidden. isVisible() would be false in both
    // modes, because these pages are never shown.
    EXPECT_FALSE(page(wzc)->control(1270)->isHidden());
    EXPECT_TRUE(page(vendor)->control(1270)->isHidden());
}

TEST_F(PageTest, ChangingTheSourceReappliesTheRulesAndMarksTheChange) {
    CEapSettings m = model({kEapLeap, 0, 1, 5});
    writeText(m.block(), 24, 64, "bob");
    auto p = page(m);
    EXPECT_FALSE(p->modified());
    EXPECT_EQ(edit(*p, 1305)->text(), "bob");
    chooseSource(*p, 4);
    EXPECT_TRUE(p->modified());
    EXPECT_FALSE(edit(*p, 1305)->isEnabled());
    // A disabled edit still accepts text from code, which makes it possible to check that saving
    // skips it.
    edit(*p, 1305)->setText("changed while disabled");
    ASSERT_TRUE(p->OnApply());
    // The new source is saved although the name field is skipped, so the two are decided
    // separately.
    EXPECT_EQ(readU32(m.block(), 20), 4u);
    EXPECT_EQ(readText(m.block(), 24, 64), "bob") << "a disabled field keeps the stored value";
    chooseSource(*p, 5);
    EXPECT_TRUE(edit(*p, 1305)->isEnabled());

    CEapSettings other = model({kEapTtls, 0, 1, 5});
    auto typed = page(other);
    typed->show();
    // Real key events make the edit emit textEdited, which setText does not do.
    QTest::keyClicks(edit(*typed, 1280), "x");
    EXPECT_TRUE(typed->modified());
}

TEST_F(PageTest, SheetStaysOpenWithTheMessageOfTheFirstFailingCheck) {
    struct Case {
        const char* name;
        PageSetup setup;
        // A std::function and not a plain pointer, since some of the edits capture the fixture.
        std::function<void(CEapPage&)> edit;
        uint32_t message;
    };
    // Builds an edit that fills one field. The texts are string literals, so keeping only the
    // pointer is enough.
    auto type = [this](unsigned id, const char* text) {
        return [this, id, text](CEapPage& p) { edit(p, id)->setText(QString::fromUtf8(text)); };
    };
    const Case cases[] = {
        {"mschap without user", {kEapPeapMschapv2, 1, 1, 5}, [](CEapPage&) {}, kMsgUserNameEmpty},
        {"no source chosen", {kEapPeapMschapv2, 1, 1, 0}, [](CEapPage&) {}, kMsgSourceUnavailable},
        {"fast domain too long",
         {kEapFast, 0, 1, 5},
         type(1221, "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"),
         kMsgDomainLong},
        {"ttls user too long",
         {kEapTtls, 0, 2, 5},
         type(
             1280,
             "\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5\xe6\x97\xa5"),
         kMsgUserNameLong},
        {"sim on atheros", {kEapSim, 0, 2}, [](CEapPage&) {}, kMsgModeUnsupported},
        {"tls root unchecked in vendor mode",
         {kEapTls, 1, 1, 1},
         [this](CEapPage& p) { check(p, 1318)->setChecked(false); },
         kMsgRootNotChecked},
    };
    for (const Case& c : cases) {
        CEapSettings m = model(c.setup);
        // Only the TLS case needs a root that is already unchecked: a length of 0 would load as
        // checked, and in mode 1 the box is then locked. It has to be written before the sheet
        // loads the block.
        if (c.setup.type == kEapTls) {
            CERT_ID unchecked{};
            unchecked.length = kRootNotChecked;
            writeCert(m.block(), 192, unchecked);
        }
        auto sheet = makeEapSheet(m, c.setup.type, env);
        ASSERT_NE(sheet, nullptr);
        // Taken after the sheet is made, because making it can already change the block by
        // converting the type or clearing certificates that are gone.
        const EapBlockBytes loaded = m.block();
        c.edit(*sheet->page());
        // The rig is shared by all cases, so messages of the case before have to go.
        rig.box.ids.clear();
        sheet->accept();
        EXPECT_NE(sheet->result(), QDialog::Accepted) << c.name;
        EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{c.message}) << c.name;
        // The whole block is compared, so a check that fails late must not leave earlier fields
        // already written.
        EXPECT_EQ(m.block(), loaded) << c.name << ": the model is unchanged";
    }
}

TEST_F(PageTest, FastAcceptsLongUserNamesAndSavesIntoTheModel) {
    CEapSettings m = model({kEapFast, 0, 1, 5});
    auto sheet = makeEapSheet(m, kEapFast, env);
    CEapPage& p = *sheet->page();
    edit(p, 1215)->setText(QString(40, 'u'));
    p.control(1219)->setFocus();
    static_cast<QLineEdit*>(p.control(1219))->setText("pw");
    // setText does not emit textEdited, so it is raised by hand to stand for typing; a password
    // counts as new only once it has been typed.
    emit static_cast<QLineEdit*>(p.control(1219))->textEdited("pw");
    sheet->accept();
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_TRUE(rig.box.ids.empty());
    EXPECT_EQ(readText(m.block(), 24, 64), std::string(40, 'u'));
    // The name starts at 24 and takes 64 bytes, so the password follows at 88.
    EXPECT_EQ(readText(m.block(), 88, 64), "pw");
    EXPECT_EQ(readU32(m.block(), 172), 1u) << "no PAC: the PAC-less flag";
}

TEST_F(PageTest, StoredPasswordIsMaskedAndKeptUntilTyped) {
    CEapSettings m = model({kEapPeapMschapv2, 1, 1, 5});
    writeText(m.block(), 24, 64, "carol");
    writeText(m.block(), 88, 64, "s3cret");
    // Offsets belong to the type: 172 holds a text here, but a number for kEapFast.
    writeText(m.block(), 172, 64, "anon");
    auto p = page(m);
    auto* password = static_cast<CSecretEdit*>(p->control(1298));
    // Ten stars stand for a stored password of six characters. They are only a display, so saving
    // must not write them over the real one.
    EXPECT_EQ(password->text(), QString(10, '*'));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(p->OnApply());
    EXPECT_EQ(readText(m.block(), 88, 64), "s3cret");
}

TEST_F(PageTest, RootCheckOffSavesTheNotCheckedIdentity) {
    CEapSettings m = model({kEapTls, 0, 1, 1});
    auto p = page(m);
    ASSERT_TRUE(check(*p, 1318)->isChecked()) << "a stored length 0 is a checked none";
    EXPECT_TRUE(check(*p, 1318)->isEnabled());
    check(*p, 1318)->setChecked(false);
    // Called directly, so the test does not depend on which signal of the check box leads to it.
    p->OnRootCheck();
    EXPECT_FALSE(p->control(1275)->isEnabled());
    EXPECT_FALSE(p->control(1277)->isEnabled());
    ASSERT_TRUE(p->OnApply()) << "WZC mode does not insist on the server check";
    const CERT_ID root = readCert(m.block(), 192);
    // The marker is in the length alone: the identity still counts as empty, and a length of 0
    // would mean checked with no root chosen.
    EXPECT_EQ(root.length, kRootNotChecked);
    EXPECT_TRUE(certIdEmpty(root));

    // In a vendor mode a checked root cannot be switched off.
    CEapSettings vendor = model({kEapTls, 1, 1, 1});
    EXPECT_FALSE(check(*page(vendor), 1318)->isEnabled());
}

TEST_F(PageTest, CertificatesThatLeftTheStoreAreClearedAtLoad) {
    const auto root = vdtest::makeCertificate({{NID_commonName, "Corp Root"}});
    // The page looks certificates up in the store, so the label can show a name only for one that
    // is really there.
    ASSERT_EQ(platform::cert::addCertificate("ROOT", root.pem(), std::nullopt), platform::kErrorSuccess);
    CEapSettings m = model({kEapPeapMschapv2, 1, 1, 4});
    writeCert(m.block(), 236, root.id());
    auto p = page(m);
    EXPECT_EQ(static_cast<QLabel*>(p->control(1301))->text(), "Corp Root");
    EXPECT_TRUE(certIdEquals(readCert(m.block(), 236), root.id()));

    CEapSettings gone = model({kEapPeapMschapv2, 1, 1, 4});
    writeCert(gone.block(), 236, someCert(0x77));
    auto q = page(gone);
    EXPECT_EQ(static_cast<QLabel*>(q->control(1301))->text(), "");
    // Read without OnApply: loading the page has already removed the identity from the model.
    const CERT_ID cleared = readCert(gone.block(), 236);
    EXPECT_TRUE(certIdEquals(cleared, CERT_ID{}));
    EXPECT_EQ(cleared.length, 0u);
    // The cleared identity has a length of 0 and not the unchecked marker, so the server check
    // stays on.
    EXPECT_TRUE(check(*q, 1317)->isChecked());
}

TEST_F(PageTest, CertificateAndPacChoicesGoIntoTheModelAtOnce) {
    CEapSettings m = model({kEapPeapTls, 1, 1, 2});
    auto p = page(m);
    nextCertificate = CertChoice{someCert(0x10), "Alice"};
    issuer = someCert(0x40);
    p->OnClientCertificate();
    // The client certificate is asked for with mode 0 and the root below with mode 1.
    EXPECT_EQ(chooserModes, std::vector<uint32_t>{0});
    EXPECT_TRUE(certIdEquals(readCert(m.block(), 24), someCert(0x10)));
    // The issuer is looked up when the certificate is chosen and stored along with it, so the two
    // stay a pair.
    EXPECT_TRUE(certIdEquals(readCert(m.block(), kPeapTlsIssuer), someCert(0x40)));
    EXPECT_EQ(static_cast<QLabel*>(p->control(1214))->text(), "Alice");
    nextCertificate = CertChoice{someCert(0x60), "Root"};
    p->OnRootCertificate();
    EXPECT_EQ(chooserModes.back(), 1u);
    EXPECT_TRUE(certIdEquals(readCert(m.block(), 256), someCert(0x60)));
    // An empty answer is a cancelled chooser, which must leave the earlier root in place.
    nextCertificate.reset();
    p->OnRootCertificate();  // cancelled
    EXPECT_TRUE(certIdEquals(readCert(m.block(), 256), someCert(0x60)));

    CEapSettings fast = model({kEapFast, 0, 1, 5});
    auto f = page(fast);
    EXPECT_EQ(static_cast<QLabel*>(f->control(1258))->text(), "#626");
    EXPECT_TRUE(check(*f, 1200)->isChecked());
    // Without a PAC the option is ticked and locked; choosing one below unlocks it.
    EXPECT_FALSE(check(*f, 1200)->isEnabled());
    nextPac = vdtest::makePac({5, 6}, "corp", "second");
    f->OnPac();
    EXPECT_EQ(readPac(fast.block(), 176).aidLength, 2u);
    EXPECT_EQ(static_cast<QLabel*>(f->control(1258))->text(), "corp");
    EXPECT_TRUE(check(*f, 1200)->isEnabled());
}

TEST_F(PageTest, GtcAlwaysStoresTwoAndSaveRefusesAnotherType) {
    CEapSettings m = model({kEapPeapGtc, 0, 1, 4});
    // Any value other than 2 would do here: saving replaces it and does not keep what was loaded.
    writeU32(m.block(), 24, 7);
    writeText(m.block(), 176, 64, "outer");
    auto p = page(m);
    ASSERT_TRUE(p->OnApply());
    EXPECT_EQ(readU32(m.block(), 24), 2u);

    CEapSettings changed = model({kEapLeap, 0, 1, 4});
    auto q = page(changed);
    // Changes the type under a page that was built for kEapLeap. Its fields would land at offsets
    // of another layout, so saving has to refuse.
    changed.Copy(changed.ConvertToType(kEapFast));
    rig.box.ids.clear();
    EXPECT_FALSE(q->OnApply());
    EXPECT_TRUE(rig.box.ids.empty()) << "no message";
}

TEST_F(PageTest, EditEapRefusesTypesOutsideTheEight) {
    CEapSettings m = model({kEapTls});
    // 0 and 9 lie just outside the valid types 1 to 8. Both calls have to return at once, since an
    // opened sheet would wait for a user.
    EXPECT_EQ(EditEap(m, 0, env), 0);
    EXPECT_EQ(EditEap(m, 9, env), 0);
    EXPECT_EQ(makeEapSheet(m, 9, env), nullptr);
    auto sheet = makeEapSheet(m, kEapPeapMschapv2, env);
    ASSERT_NE(sheet, nullptr);
    // The conversion happens when the sheet is made and not when it is accepted.
    EXPECT_EQ(m.GetEapType(), kEapPeapMschapv2) << "the model was converted";
    EXPECT_EQ(sheet->windowTitle(), "#360");
}
