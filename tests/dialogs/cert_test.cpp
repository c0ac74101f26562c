// The certificate stores, the look-ups by identity and the selection dialog, on certificates that
// libcrypto makes.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/dialogs/cert_select_dialog.h"
#include "app/dialogs/eap_settings.h"
#include "platform/cert/cert_store.h"
#include "tests/dialogs/cert_fixtures.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"
#include "tests/support/machine.h"

using namespace vddialogs;

namespace {

// Starts each test with three certificates in memory and empty stores; a test adds what it needs.
// The root signs the other two, so their issuer name is "Test Root".
class CertTest : public vdtest::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The root comes first because the next two calls sign with its key.
        root = vdtest::makeCertificate({{NID_commonName, "Test Root"}, {NID_organizationName, "Veradyn QA"}});
        alice = vdtest::makeCertificate({{NID_commonName, "Alice"}}, &root, 2);
        orgOnly = vdtest::makeCertificate({{NID_organizationName, "Only An Org"}}, &root, 3);
    }
    // Leaving out friendly stores no friendly name at all, which the root list treats differently
    // from an empty one.
    void add(const char* store, const vdtest::TestCertificate& c, std::optional<std::string> friendly = std::nullopt) {
        ASSERT_EQ(platform::cert::addCertificate(store, c.pem(), friendly), platform::kErrorSuccess);
    }
    vdtest::TestCertificate root, alice, orgOnly;
    vdtest::SecurityRig rig;
};

// Takes one text field from every row, so a whole column can be compared in one step.
QStringList column(const CertList& list, QString CertRow::*field) {
    QStringList out;
    for (const CertRow& row : list.rows) out << row.*field;
    return out;
}

}  // namespace

TEST_F(CertTest, PersonalStoreListsSubjectIssuerFriendlyNameAndExpiryInOrder) {
    add("MY", alice, "Work");
    add("MY", orgOnly);
    add("MY", root, "");
    // Mode 0 reads the personal store, MY. Rows follow the order of adding, and the row whose
    // identity equals the second argument is selected, here the first.
    const CertList list = buildCertList(0, alice.id(), rig.strings);
    ASSERT_TRUE(list.storeOpened);
    EXPECT_EQ(column(list, &CertRow::subject), (QStringList{"Alice", "Only An Org", "Test Root"}));
    EXPECT_EQ(column(list, &CertRow::issuer), (QStringList{"Test Root", "Test Root", "Test Root"}));
    EXPECT_EQ(column(list, &CertRow::friendly), (QStringList{"Work", "", ""})) << "no issuer stand-in in mode 0";
    EXPECT_EQ(list.selected, 0);
    for (const CertRow& row : list.rows) {
        EXPECT_FALSE(row.expiry.isEmpty());
        EXPECT_LE(row.expiry.size(), 19);
    }
    EXPECT_TRUE(certIdEquals(list.rows[0].id, alice.id()));
}

TEST_F(CertTest, RootListOffersNoneFirstAndTellsAbsentFromEmptyFriendlyNames) {
    const auto other = vdtest::makeCertificate({{NID_commonName, "Other Root"}});
    add("ROOT", root);             // no friendly name: its issuer's, its own name
    add("ROOT", other, "");        // an empty friendly name: not listed
    add("ROOT", alice, "Signed");  // listed under its friendly name
    // Mode 1 reads ROOT and puts a none row at index 0. Three certificates were added but the one
    // with the empty name is skipped, so alice ends at index 2.
    CertList list = buildCertList(1, CERT_ID{}, rig.strings);
    EXPECT_EQ(column(list, &CertRow::friendly), (QStringList{"#625", "Test Root", "Signed"}));
    EXPECT_EQ(list.selected, 0) << "a stored length 0 selects the none row";
    EXPECT_TRUE(certIdEquals(list.rows[0].id, CERT_ID{}));

    list = buildCertList(1, alice.id(), rig.strings);
    EXPECT_EQ(list.selected, 2);
    CERT_ID unchecked{};
    // Only length 0 means "none chosen". This length matches neither the none row nor a
    // certificate, so nothing is selected.
    unchecked.length = 0xFFFFFFFF;
    EXPECT_EQ(buildCertList(1, unchecked, rig.strings).selected, -1);
}

TEST_F(CertTest, TheFirstOfTwoEqualCertificatesIsSelected) {
    add("ROOT", root, "First");
    add("ROOT", root, "Second");
    const CertList list = buildCertList(1, root.id(), rig.strings);
    // The none row and both copies. Equal certificates have equal identities, so the search stops
    // at index 1, and the display name below comes from the same first match.
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_EQ(list.selected, 1);
    QString name;
    ASSERT_TRUE(GetCertDisplayName(1, root.id(), rig.strings, name));
    EXPECT_EQ(name, "First");
}

TEST_F(CertTest, DisplayNamesByIdentityWithBoundedLengths) {
    add("MY", alice);
    add("ROOT", root);
    add("ROOT", orgOnly, "Friendly");
    QString name;
    ASSERT_TRUE(GetCertDisplayName(0, alice.id(), rig.strings, name));
    EXPECT_EQ(name, "Alice");

    CERT_ID stored = alice.id();
    // The hash bytes stay alice's and only the length changes. These lengths are replaced by 20,
    // the size of a SHA-1 hash, so the certificate is still found.
    for (uint32_t length : {0u, 33u, 0xFFFFu}) {
        stored.length = length;
        name.clear();
        EXPECT_TRUE(GetCertDisplayName(0, stored, rig.strings, name)) << "length " << length << " is read as 20";
        EXPECT_EQ(name, "Alice");
    }
    // 16 is taken as it stands, and no stored certificate has a hash of that length.
    stored.length = 16;
    EXPECT_FALSE(GetCertDisplayName(0, stored, rig.strings, name)) << "a hash of another length";

    ASSERT_TRUE(GetCertDisplayName(1, root.id(), rig.strings, name));
    EXPECT_EQ(name, "Test Root") << "no friendly name: the issuer's name";
    ASSERT_TRUE(GetCertDisplayName(1, orgOnly.id(), rig.strings, name));
    EXPECT_EQ(name, "Friendly");

    // In mode 1 an empty identity is the none row and has a name. In mode 0 the same identity is a
    // failed look-up, and mode 3 has no store behind it.
    ASSERT_TRUE(GetCertDisplayName(1, CERT_ID{}, rig.strings, name));
    EXPECT_EQ(name, "#625");
    EXPECT_FALSE(GetCertDisplayName(0, CERT_ID{}, rig.strings, name)) << "an empty identity is never found";
    EXPECT_FALSE(GetCertDisplayName(3, alice.id(), rig.strings, name));

    const auto vanished = vdtest::makeCertificate({{NID_commonName, "Gone"}});
    EXPECT_FALSE(GetCertDisplayName(0, vanished.id(), rig.strings, name));
    EXPECT_FALSE(GetCertDisplayName(1, vanished.id(), rig.strings, name));
}

TEST_F(CertTest, RootHashIsTheIssuerOfTheChosenCertificate) {
    add("MY", alice);
    CERT_ID out{};
    // A leftover length shows that a failed call clears the result instead of leaving the caller's
    // old value.
    out.length = 7;
    EXPECT_FALSE(rootHashOf(alice.id(), out)) << "the root is not trusted yet";
    EXPECT_TRUE(certIdEquals(out, CERT_ID{}));
    // Added ahead of the real root, so taking simply the first trusted certificate would fail this
    // test.
    add("ROOT", vdtest::makeCertificate({{NID_commonName, "Unrelated"}}));
    add("ROOT", root);
    ASSERT_TRUE(rootHashOf(alice.id(), out));
    EXPECT_TRUE(certIdEquals(out, root.id()));
    EXPECT_EQ(out.length, 20u);
    // orgOnly has the same issuer, but the chosen certificate itself is looked up in MY first and
    // is not there.
    EXPECT_FALSE(rootHashOf(orgOnly.id(), out)) << "not in the personal store";
}

TEST_F(CertTest, EmptyOrUnreadableStores) {
    CertList list = buildCertList(0, CERT_ID{}, rig.strings);
    // A store nobody has written to opens as an empty one; this is not an error.
    EXPECT_TRUE(list.storeOpened);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_EQ(list.selected, -1);

    // A store that is a file, not a folder, cannot be opened.
    const auto folder = platform::cert::Store::folderOf("ROOT");
    // The parent folder may not exist yet, and without it the file below could not be created.
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder) << "x";
    list = buildCertList(1, CERT_ID{}, rig.strings);
    EXPECT_FALSE(list.storeOpened);
    EXPECT_EQ(list.rows.size(), 1u) << "the none row stays";
    QString name;
    EXPECT_FALSE(GetCertDisplayName(1, root.id(), rig.strings, name));
}

TEST_F(CertTest, DamagedFilesAreSkippedAndAddRefusesWhatIsNoCertificate) {
    add("MY", alice);
    EXPECT_NE(platform::cert::addCertificate("MY", "not a certificate", std::nullopt), platform::kErrorSuccess);
    // Written straight into the folder because addCertificate refuses text that is no certificate.
    // Reading the store must pass over this file and go on to the next.
    std::ofstream(platform::cert::Store::folderOf("MY") / "000002.pem") << "-----BEGIN CERTIFICATE-----\ngarbage\n";
    add("MY", orgOnly);
    const platform::cert::Store store("MY");
    ASSERT_EQ(store.certificates().size(), 2u);
    EXPECT_EQ(store.certificates()[1].subjectName(), "Only An Org");
}

TEST_F(CertTest, DialogSelectsAndReturnsTheChosenRow) {
    add("MY", alice, "Work");
    add("MY", orgOnly);
    CERT_ID current = orgOnly.id();
    CCertSelectDlg dialog(vdtest::dialogPackage(), rig.context, 0, current);
    ASSERT_NE(dialog.list(), nullptr);
    EXPECT_EQ(dialog.list()->columnCount(), 4);
    EXPECT_EQ(dialog.windowTitle(), "#631");
    ASSERT_EQ(dialog.list()->topLevelItemCount(), 2);
    // The identity passed to the constructor selects its row before the user does anything.
    EXPECT_EQ(dialog.list()->currentItem(), dialog.list()->topLevelItem(1));

    dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    CERT_ID chosen{};
    dialog.GetSelectedHash(chosen);
    EXPECT_TRUE(certIdEquals(chosen, alice.id()));
    // In mode 0 the name is the subject's, although this row also has the friendly name "Work".
    EXPECT_EQ(dialog.GetSelectedName(), "Alice");
    EXPECT_TRUE(rig.box.ids.empty());
}

TEST_F(CertTest, DialogRefusesOkWithoutSelectionAndReportsAStoreItCannotOpen) {
    {
        CCertSelectDlg dialog(vdtest::dialogPackage(), rig.context, 0, CERT_ID{});
        EXPECT_EQ(dialog.list()->topLevelItemCount(), 0);
        // With nothing selected, accept shows one message and leaves the dialog without an
        // accepted result.
        dialog.accept();
        EXPECT_EQ(rig.box.ids, std::vector<uint32_t>{kMsgNoCertificateChosen});
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
    std::filesystem::create_directories(platform::cert::Store::folderOf("ROOT").parent_path());
    std::ofstream(platform::cert::Store::folderOf("ROOT")) << "x";
    CCertSelectDlg roots(vdtest::dialogPackage(), rig.context, 1, CERT_ID{});
    // The constructor itself reports the failure. The box still holds the message from the first
    // dialog, so the last entry is checked.
    EXPECT_EQ(rig.box.ids.back(), uint32_t(kMsgStoreNotOpened));
    EXPECT_EQ(roots.list()->columnCount(), 1);
    roots.accept();  // the none row is selected
    // Starts with a real identity, so the empty result must have been written by GetSelectedHash.
    CERT_ID chosen = alice.id();
    roots.GetSelectedHash(chosen);
    EXPECT_TRUE(certIdEquals(chosen, CERT_ID{}));
    EXPECT_EQ(roots.GetSelectedName(), "#625");
}

TEST_F(CertTest, VdsimPutsCertificatesIntoTheUsersStores) {
    const std::filesystem::path pem = machine() / "root.pem";
    std::ofstream(pem) << root.pem();
    // Runs the tool through the shell, hence the quotes around names with spaces. A result of 0
    // means success, and the error output of the calls meant to fail is hidden.
    auto vdsim = [&](const std::string& arguments) {
        return std::system((std::string(VDTEST_VDSIM) + " add-cert " + arguments + " 2>/dev/null").c_str());
    };
    ASSERT_EQ(vdsim("ROOT " + pem.string() + " 'Corp Root'"), 0);
    // The quoted empty argument is still passed and stores an empty friendly name, while leaving
    // the argument out, as in the MY call, stores none.
    ASSERT_EQ(vdsim("ROOT " + pem.string() + " ''"), 0);
    ASSERT_EQ(vdsim("MY " + pem.string()), 0);
    EXPECT_NE(vdsim("OTHER " + pem.string()), 0);
    EXPECT_NE(vdsim("MY " + (machine() / "missing.pem").string()), 0);

    const platform::cert::Store roots("ROOT");
    // The same certificate was added twice and both copies are kept, each with its own friendly
    // name.
    ASSERT_EQ(roots.certificates().size(), 2u);
    EXPECT_EQ(roots.certificates()[0].friendlyName(), std::optional<std::string>("Corp Root"));
    EXPECT_EQ(roots.certificates()[1].friendlyName(), std::optional<std::string>(""));
    const platform::cert::Store personal("MY");
    ASSERT_EQ(personal.certificates().size(), 1u);
    EXPECT_FALSE(personal.certificates()[0].friendlyName().has_value());
}
