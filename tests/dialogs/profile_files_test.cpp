// Exporting and importing profile files: the extension rule, which profiles are listed, the
// export command, the import target, the password, the limit and the vendor-mode question.
#include <gtest/gtest.h>

#include "app/dialogs/profile_files.h"
#include "tests/dialogs/file_fakes.h"

using namespace vddialogs;
using vdtest::fileEntry;
using vdtest::fileProfile;
namespace mb = vdmain::mb;

using Ids = std::vector<uint32_t>;

// The ending is compared without regard to case and kept as typed. Another extension stays and
// gets .vpf added, so work.txt becomes work.txt.vpf. A trailing dot is reused instead of doubled,
// and an ending in a folder name does not count for the file.
TEST(ProfileFileExtension, EndsInVpf) {
    struct Case {
        const char* chosen;
        const char* written;
    };
    const Case cases[] = {
        {"/home/u/work", "/home/u/work.vpf"},           {"/home/u/work.VPF", "/home/u/work.VPF"},
        {"/home/u/work.vpf", "/home/u/work.vpf"},       {"/home/u/work.txt", "/home/u/work.txt.vpf"},
        {"/home/u/work.", "/home/u/work.vpf"},          {"/home/u/a.vpf/work", "/home/u/a.vpf/work.vpf"},
        {"/home/u/work.vpfx", "/home/u/work.vpfx.vpf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withProfileExtension(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.written)) << c.chosen;
}

TEST(ProfileFileExtension, PackageFilterBecomesQtFilter) {
    // The package format alternates label and pattern between bars. A label that already ends in
    // its pattern in brackets is taken over as it is, so the pattern does not appear twice.
    EXPECT_EQ(fileDialogFilter(QStringLiteral("Profile files (*.vpf)|*.vpf|All files (*.*)|*.*||")),
              QStringLiteral("Profile files (*.vpf);;All files (*.*)"));
    // Labels without a pattern get one in brackets. Here *.* turns into *, because in Qt *.* would
    // miss names without a dot.
    EXPECT_EQ(fileDialogFilter(QStringLiteral("Profiles|*.vpf|Everything|*.*||")),
              QStringLiteral("Profiles (*.vpf);;Everything (*)"));
    EXPECT_EQ(fileDialogFilter(QString()), QString());
    EXPECT_EQ(fileTitle(QStringLiteral("/home/u/work.vpf")), QStringLiteral("work.vpf"));
}

namespace {

struct ExportFixture : testing::Test {
    void SetUp() override {
        // The local profile (kind 3) is stored under key 1 and placed first, so a list in plain
        // store order would fail the sorting test.
        rig.api.store[1] = {fileProfile(0x1003, 3, "local"), fileProfile(0x1001, 1, "office"),
                            fileProfile(0x1002, 1, "lab")};
        // The last argument marks "party" as ad hoc. It also stands first, for the same reason.
        rig.api.store[2] = {fileProfile(0x2001, 2, "party", 1), fileProfile(0x2002, 2, "home")};
    }
    Ids rowIds(const CExportProfiles& e) {
        Ids ids;
        for (const ExportRow& r : e.rows()) ids.push_back(r.profileId);
        return ids;
    }
    vdtest::FileRig rig;
};

}  // namespace

TEST_F(ExportFixture, ListsSharedThenPersonalWithLocalAndAdHocLast) {
    CExportProfiles logic(rig.context());
    ASSERT_TRUE(logic.FillList());
    // Within the first group 0x1003 moves behind the two shared profiles, and within the personal
    // group the ad hoc 0x2001 moves behind 0x2002.
    EXPECT_EQ(rowIds(logic), (Ids{0x1001, 0x1002, 0x1003, 0x2002, 0x2001}));
    std::vector<QString> types;
    for (const ExportRow& r : logic.rows()) types.push_back(r.type);
    // The type text follows the kind alone: the ad hoc profile carries the same text as the other
    // personal one.
    EXPECT_EQ(types, (std::vector<QString>{"#169", "#169", "#168", "#170", "#170"}));
    EXPECT_EQ(logic.rows()[0].name, QStringLiteral("office"));
    EXPECT_EQ(logic.rows()[0].ssid, QStringLiteral("office-net"));
    for (const uint32_t saved : rig.api.savedSeen) EXPECT_EQ(saved, 1u) << "only the work copy is read";
}

TEST_F(ExportFixture, AUserWhoMayNotWriteSharedProfilesSeesOnlyPersonalOnes) {
    rig.owner.sharedEditable = false;
    CExportProfiles logic(rig.context());
    ASSERT_TRUE(logic.FillList());
    // The local profile 0x1003 disappears along with the shared ones, since both are read under
    // kind 1.
    EXPECT_EQ(rowIds(logic), (Ids{0x2002, 0x2001}));
}

TEST_F(ExportFixture, SkipsMissingAndBrokenProfilesAndFailsOnOtherReadErrors) {
    // Statuses are set by kind and position in the store, not by row: [2][0] is 0x2001 and [1][1]
    // is 0x1001, so exactly these two drop out of the list below.
    rig.api.readStatus[2][0] = vdlan::kErrProfileNotFound;
    rig.api.readStatus[1][1] = vdlan::kErrBrokenDelete;
    CExportProfiles skipping(rig.context());
    ASSERT_TRUE(skipping.FillList());
    EXPECT_EQ(rowIds(skipping), (Ids{0x1002, 0x1003, 0x2002}));

    // The same position now fails with a code that is not skippable, and a single such read fails
    // the whole fill.
    rig.api.readStatus[1][1] = vdlan::kErrRegRead;
    CExportProfiles failing(rig.context());
    EXPECT_FALSE(failing.FillList());

    // Read errors are removed first, so that the failing count alone decides the last run.
    rig.api.readStatus.clear();
    rig.api.countOverride[1] = 0xFFFFFFFF;
    CExportProfiles noCount(rig.context());
    EXPECT_FALSE(noCount.FillList());
    EXPECT_TRUE(rig.ids().empty()) << "a failed fill shows nothing";
}

TEST_F(ExportFixture, TheCommandStaysUntilRowsAndAPathAreGiven) {
    CExportProfiles logic(rig.context());
    ASSERT_TRUE(logic.FillList());
    // The check for chosen rows comes before the file dialog, so the user is not asked for a path
    // that would go unused.
    EXPECT_EQ(logic.Export({}, QString()), DialogEnd::Stay);
    EXPECT_EQ(rig.ids(), (Ids{2582}));
    EXPECT_TRUE(rig.chooser.choices.empty());

    const Ids chosen{0x2002};
    // No value means the file dialog was cancelled, while the empty string set further down is an
    // answer without a path. The first stays silent and the second brings message 2583.
    rig.chooser.savePath.reset();
    EXPECT_EQ(logic.Export(chosen, QString()), DialogEnd::Stay);
    EXPECT_EQ(rig.ids(), (Ids{2582})) << "a cancelled file dialog shows nothing";

    rig.chooser.savePath = QString();
    EXPECT_EQ(logic.Export(chosen, QString()), DialogEnd::Stay);
    // The rig collects messages over the whole test, so 2582 from the first call is still in
    // front.
    EXPECT_EQ(rig.ids(), (Ids{2582, 2583}));
    EXPECT_TRUE(rig.api.exports.empty());
}

TEST_F(ExportFixture, WritesTheCheckedIdsInRowOrderAndReportsTheOutcome) {
    struct Case {
        uint32_t status;
        uint32_t message;
        unsigned type;
    };
    // Success and a file that cannot be opened have their own messages. Other failures share one
    // text with the code appended; the expected id is then 0, and the exact text is compared
    // further down.
    const Case cases[] = {{0, 2584, mb::kIconAsterisk},
                          {vdlan::kErrFileOpen, 2585, mb::kOk},
                          {vdlan::kErrOutOfMemory, 0, mb::kOk}};
    for (const Case& c : cases) {
        // A fresh rig for each case keeps the checks for exactly one export, one message and one
        // file choice valid.
        vdtest::FileRig local;
        local.api.store = rig.api.store;
        local.api.exportStatus = c.status;
        local.chooser.savePath = QStringLiteral("/home/u/Backup.TXT");
        CExportProfiles logic(local.context());
        ASSERT_TRUE(logic.FillList());
        // The dialog ends with OK even when the export failed, because the message has already
        // told the user.
        EXPECT_EQ(logic.Export(Ids{0x1002, 0x2001}, QStringLiteral("s3cret")), DialogEnd::Ok);
        ASSERT_EQ(local.api.exports.size(), 1u);
        EXPECT_EQ(local.api.exports[0].ids, (Ids{0x1002, 0x2001}));
        // The foreign extension is kept with its case, and the profile ending is added behind it.
        EXPECT_EQ(local.api.exports[0].path, "/home/u/Backup.TXT.vpf");
        EXPECT_EQ(local.api.exports[0].password, "s3cret");
        ASSERT_EQ(local.ids().size(), 1u);
        EXPECT_EQ(local.ids()[0], c.message) << std::hex << c.status;
        EXPECT_EQ(local.security.box.types[0], c.type);
        if (c.status == vdlan::kErrOutOfMemory) {
            EXPECT_EQ(local.security.box.texts[0], QStringLiteral("#2586(0xd0010004)"));
        }
        // The cursor was changed once and put back, on the failing cases too; a depth above 0
        // would mean it was left changed.
        EXPECT_EQ(local.chooser.cursorDepth, 0);
        EXPECT_EQ(local.chooser.cursorMax, 1);
        ASSERT_EQ(local.chooser.choices.size(), 1u);
        EXPECT_EQ(local.chooser.choices[0].title, QStringLiteral("#732"));
        EXPECT_EQ(local.chooser.choices[0].filter, QStringLiteral("#734"));
        EXPECT_EQ(local.chooser.choices[0].defaultSuffix, QStringLiteral("vpf"));
    }
}

TEST_F(ExportFixture, TheSuccessMessageNamesTheFileWithoutItsFolders) {
    vdtest::FileRig local;
    local.api.store = rig.api.store;
    struct NamingStrings final : IStrings {
        // Any other id yields a null text, so a wrong message could not match the expected
        // sentence.
        QString text(uint32_t id) const override { return id == 2584 ? QStringLiteral("Wrote %1.") : QString(); }
    } strings;
    // Built by hand to swap in these strings while still using the rig's message box, where the
    // texts are checked.
    SecurityContext security{local.security.api, strings, local.security.box, false, 0};
    FileDialogContext context{local.api, local.owner, local.chooser, security, local.presenter, 16};
    // The file name itself contains a placeholder. It must appear literally in the message and not
    // be filled in a second time.
    local.chooser.savePath = QStringLiteral("/home/u/%1 trip");
    CExportProfiles logic(context);
    ASSERT_TRUE(logic.FillList());
    logic.Export(Ids{0x2002}, QString());
    ASSERT_EQ(local.security.box.texts.size(), 1u);
    EXPECT_EQ(local.security.box.texts[0], QStringLiteral("Wrote %1 trip.vpf."));
}

namespace {

struct ImportFixture : testing::Test {
    void SetUp() override {
        // The second argument says whether an entry may be shared, so entries 0 and 2 can go to
        // the shared target and entry 1 cannot.
        rig.api.entries = {fileEntry("office", 1), fileEntry("party", 0), fileEntry("lab", 1)};
        // Selects the item that leads to the shared target; tests that want the personal one
        // change it before Open.
        rig.owner.itemCode = 0x99920000;
    }
    // Rows carry the index of their entry in the file, which differs from the row number as soon
    // as entries are filtered out.
    std::vector<int> rowEntries(const CImportProfiles& i) {
        std::vector<int> out;
        for (const ImportRow& r : i.rows()) out.push_back(r.entry);
        return out;
    }
    vdtest::FileRig rig;
};

}  // namespace

TEST_F(ImportFixture, TheTargetFollowsTheManagersItem) {
    struct Case {
        uint32_t itemCode;
        bool sharedEditable;
        bool opens;
        uint32_t target;
    };
    // The first item code leads to shared and the next two to personal. Without the right to edit
    // shared profiles the shared item falls back to personal. The last two codes belong to no
    // target, so Open refuses and their target column is not compared.
    const Case cases[] = {
        {0x99920000, true, true, CImportProfiles::kShared},   {0x99930000, true, true, CImportProfiles::kPersonal},
        {0x00132001, true, true, CImportProfiles::kPersonal}, {0x99920000, false, true, CImportProfiles::kPersonal},
        {0x99910000, true, false, CImportProfiles::kShared},  {0, true, false, CImportProfiles::kShared},
    };
    for (const Case& c : cases) {
        vdtest::FileRig local;
        local.api.entries = rig.api.entries;
        local.owner.itemCode = c.itemCode;
        local.owner.sharedEditable = c.sharedEditable;
        CImportProfiles logic(local.context());
        EXPECT_EQ(logic.Open(), c.opens) << std::hex << c.itemCode;
        if (c.opens) {
            EXPECT_EQ(logic.target(), c.target) << std::hex << c.itemCode;
        } else {
            // The item is checked before the file dialog opens, so a refusal costs the user no
            // file choice.
            EXPECT_TRUE(local.chooser.choices.empty()) << "no file is asked for";
        }
    }
}

TEST_F(ImportFixture, SharedTargetListsOnlyShareableEntries) {
    CImportProfiles logic(rig.context());
    ASSERT_TRUE(logic.Open());
    EXPECT_EQ(logic.target(), CImportProfiles::kShared);
    EXPECT_EQ(rowEntries(logic), (std::vector<int>{0, 2}));
    EXPECT_EQ(logic.path(), QStringLiteral("/tmp/in.vpf"));
    // Changing the target rebuilds the rows from the entries already read; the single file choice
    // below proves that the user is not asked again.
    logic.SetTarget(CImportProfiles::kPersonal);
    EXPECT_EQ(rowEntries(logic), (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(rig.chooser.choices.size(), 1u);
    EXPECT_EQ(rig.chooser.choices[0].title, QStringLiteral("#731"));
    EXPECT_EQ(rig.chooser.choices[0].filter, QStringLiteral("#733"));
}

TEST_F(ImportFixture, AFileWithNothingShareableOpensForPersonalProfiles) {
    // The selected item and the rights still point to shared here. With no shareable entry that
    // list would be empty, so Open switches to personal by itself.
    rig.api.entries = {fileEntry("a", 0), fileEntry("b", 0), fileEntry("c", 0)};
    CImportProfiles logic(rig.context());
    ASSERT_TRUE(logic.Open());
    EXPECT_EQ(logic.target(), CImportProfiles::kPersonal);
    EXPECT_EQ(rowEntries(logic), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(logic.ImportedKind(), 2u);
}

// The file is first tried with an empty password, and just a protected one leads to the prompt.
// One answer is taken: a wrong one ends the dialog with message 741, a cancelled one without a
// message.
TEST_F(ImportFixture, AProtectedFileAsksForItsPasswordOnce) {
    struct Case {
        QString answer;  // null: cancelled
        bool opens;
        std::vector<uint32_t> messages;
    };
    const Case cases[] = {{QStringLiteral("right"), true, {}},
                          {QStringLiteral("wrong"), false, {741}},
                          {QString(), false, {}}};
    for (const Case& c : cases) {
        vdtest::FileRig local;
        local.owner.itemCode = 0x99930000;
        local.api.entries = rig.api.entries;
        local.api.filePassword = "right";
        // The right password waits as a second answer, so a second prompt after a wrong one would
        // open the file and fail the case.
        local.chooser.passwords = {c.answer, QStringLiteral("right")};
        CImportProfiles logic(local.context());
        EXPECT_EQ(logic.Open(), c.opens);
        EXPECT_EQ(local.chooser.prompts, (std::vector<QString>{"#2581"}));
        EXPECT_EQ(local.ids(), c.messages);
        EXPECT_EQ(local.api.passwordsTried.front(), "");
    }
}

TEST_F(ImportFixture, AnUnreadableOrEmptyFileEndsTheDialog) {
    struct Case {
        uint32_t readStatus, listStatus;
        size_t entries;
        QString message;
    };
    // A failed read and a failed listing append their code to the text. A file that reads well but
    // holds no entries has no code to show, so its text stands alone.
    const Case cases[] = {{vdlan::kErrNotProfileFile, 0, 3, QStringLiteral("#742(0xd0080006)")},
                          {0, 0, 0, QStringLiteral("#742")},
                          {0, vdlan::kErrDecrypt, 3, QStringLiteral("#742(0xd0080013)")}};
    for (const Case& c : cases) {
        vdtest::FileRig local;
        local.api.entries = rig.api.entries;
        local.api.entries.resize(c.entries);
        local.api.readFileStatus = c.readStatus;
        local.api.listStatus = c.listStatus;
        local.owner.itemCode = 0x99930000;
        CImportProfiles logic(local.context());
        EXPECT_FALSE(logic.Open());
        ASSERT_EQ(local.security.box.texts.size(), 1u);
        EXPECT_EQ(local.security.box.texts[0], c.message);
        // Even the decryption error from the listing step does not lead to a password prompt.
        EXPECT_TRUE(local.chooser.prompts.empty());
    }
}

TEST_F(ImportFixture, StopsAtTheLimitAndReportsWhatWasImported) {
    rig.owner.itemCode = 0x99930000;
    // Leaves room for one more profile. "office" takes it, "party" meets the limit with message
    // 2705, and the loop stops there, so "lab" is not tried. The summary 2709 still follows,
    // because something was imported.
    rig.owner.personal = rig.maxItems - 1;
    CImportProfiles logic(rig.context());
    ASSERT_TRUE(logic.Open());
    EXPECT_EQ(logic.Import(std::vector<int>{0, 1, 2}), DialogEnd::Ok);
    ASSERT_EQ(rig.api.imports.size(), 1u);
    EXPECT_EQ(rig.api.imports[0], (std::pair<std::string, uint32_t>{"office", 2}));
    EXPECT_EQ(rig.ids(), (Ids{2705, 2709}));
    EXPECT_EQ(rig.security.box.texts.back(), QStringLiteral("#2709"));
    EXPECT_EQ(rig.security.box.types.back(), mb::kIconAsterisk);
    // The manager is marked as changed once for the run.
    EXPECT_EQ(rig.owner.modified, 1);
    EXPECT_EQ(logic.ImportedCount(), 1u);
    EXPECT_EQ(rig.api.savedSeen.back(), 1u) << "into the work copy";
}

TEST_F(ImportFixture, EachFailedEntryIsReportedAndTheRestGoOn) {
    // Results are scripted by entry name, and a name without a script succeeds. So "lab" is the
    // one that gets in.
    rig.api.importStatus = {{"office", vdlan::kErrNameExists}, {"party", vdlan::kErrSsidExists}};
    rig.api.entries.push_back(fileEntry("cafe", 1));
    rig.api.importStatus["cafe"] = vdlan::kErrRegWrite;
    CImportProfiles logic(rig.context());
    ASSERT_TRUE(logic.Open());
    // The fixture starts on the shared target, where "party" would not be listed.
    logic.SetTarget(CImportProfiles::kPersonal);
    EXPECT_EQ(logic.Import(std::vector<int>{0, 1, 2, 3}), DialogEnd::Ok);
    EXPECT_EQ(rig.api.imports.size(), 4u);
    // One message for each failure in entry order, each with its own id, then the summary for the
    // single success.
    EXPECT_EQ(rig.ids(), (Ids{2712, 2711, 2707, 2709}));
    EXPECT_EQ(logic.ImportedCount(), 1u);

    // A second run in which nothing comes in: the failure is reported, but there is no summary and
    // the manager is not marked as changed.
    vdtest::FileRig none;
    none.api.entries = rig.api.entries;
    none.api.importStatus = rig.api.importStatus;
    none.owner.itemCode = 0x99930000;
    CImportProfiles nothing(none.context());
    ASSERT_TRUE(nothing.Open());
    EXPECT_EQ(nothing.Import(std::vector<int>{0}), DialogEnd::Ok) << "ends with OK though nothing came in";
    EXPECT_EQ(none.ids(), (Ids{2712}));
    EXPECT_EQ(none.owner.modified, 0);
}

TEST_F(ImportFixture, NoCheckedRowKeepsTheDialog) {
    CImportProfiles logic(rig.context());
    ASSERT_TRUE(logic.Open());
    // An empty choice brings message 2706 and leaves the dialog open, so the user can tick
    // something and try again.
    EXPECT_EQ(logic.Import({}), DialogEnd::Stay);
    EXPECT_EQ(rig.ids(), (Ids{2706}));
    EXPECT_TRUE(rig.api.imports.empty());
}

// Entries flagged 0x0100 need vendor mode. Each one asks until the user says yes; after that the
// rest go in unasked. A no skips just the entry in question.
TEST_F(ImportFixture, TheVendorModeQuestionIsAskedUntilAgreedTo) {
    struct Case {
        const char* name;
        uint32_t controlMode;
        bool vendorUsable;
        std::deque<int> answers;
        size_t asked;
        std::vector<std::string> imported;
        bool agreed;
    };
    // In "no then yes" the first answer drops "wpa2" for good, "plain" needs no question, and the
    // yes lets "eap" in. With control mode 1 nothing is asked, so nothing counts as agreed. When
    // vendor mode is not usable, the message comes for both flagged entries and neither is
    // imported.
    const Case cases[] = {
        {"no twice", 0, true, {mb::kIdNo, mb::kIdNo}, 2, {"plain"}, false},
        {"yes once", 0, true, {mb::kIdYes}, 1, {"wpa2", "plain", "eap"}, true},
        {"no then yes", 0, true, {mb::kIdNo, mb::kIdYes}, 2, {"plain", "eap"}, true},
        {"vendor mode", 1, true, {}, 0, {"wpa2", "plain", "eap"}, false},
        {"vendor mode not usable", 0, false, {}, 2, {"plain"}, false},
    };
    for (const Case& c : cases) {
        vdtest::FileRig local;
        local.security.context.vendorModeUsable = c.vendorUsable;
        // Starts on the personal target, since none of the entries below is shareable.
        local.owner.itemCode = 0x99930000;
        local.owner.controlMode = c.controlMode;
        local.api.entries = {fileEntry("wpa2", 0, 0x0100), fileEntry("plain", 0), fileEntry("eap", 0, 0x0100),
                             fileEntry("long key", 0, 0x0110)};
        local.security.box.answers = c.answers;
        CImportProfiles logic(local.context());
        ASSERT_TRUE(logic.Open());
        // Entry 3 is left out here and is put to ConfirmInvalidEntry directly at the end.
        logic.Import(std::vector<int>{0, 1, 2});
        const auto& texts = local.security.box.texts;
        // Counts by the start of the text, which leaves out other boxes such as the closing
        // summary and allows for text after the id.
        const size_t asked = size_t(std::count_if(texts.begin(), texts.end(), [](const QString& t) {
            return t.startsWith(QLatin1String("#2722"));
        }));
        EXPECT_EQ(asked, c.asked) << c.name;
        std::vector<std::string> imported;
        for (const auto& [name, kind] : local.api.imports) imported.push_back(name);
        EXPECT_EQ(imported, c.imported) << c.name;
        EXPECT_EQ(logic.VendorModeAgreed(), c.agreed) << c.name;
        // Its extra flag bit exempts the entry: it is accepted in each case, even where the user
        // refused the others.
        EXPECT_TRUE(logic.ConfirmInvalidEntry(3)) << c.name << ": a long key is never asked about";
    }
}
