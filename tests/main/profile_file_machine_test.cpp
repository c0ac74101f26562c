// A profile moved through a profile file on a simulated machine with the real libraries: exported
// from the work copy, removed, and imported from the file again with its network and key.
#include <gtest/gtest.h>

#include "app/dialogs/profile_files.h"
#include "tests/dialogs/file_fakes.h"
#include "tests/main/model_machine.h"

namespace {

using maintest::ModelOnMachine;

TEST_F(ModelOnMachine, AProfileExportedAndImportedAgainKeepsItsNetworkAndKey) {
    ASSERT_TRUE(model_->SelectAdapter(maintest::kAdapter, false));
    ASSERT_NO_FATAL_FAILURE(storeProfile("My Meridian", "Meridian", "meridian-2-secret"));
    // Fills the work copy, which is what the export lists. The profile has to be stored before
    // this.
    ASSERT_EQ(SaveAllData(), 0u);

    vdtest::FileRig rig;
    vddialogs::CLibraryProfileFileApi files;
    const vddialogs::FileDialogContext context{files, rig.owner, rig.chooser, rig.security.context, rig.presenter, 16};
    // The path has no extension. The export adds .vpf, while the import below has to be given the
    // full name.
    const QString file = QString::fromStdString((machine() / "moved").string());
    rig.chooser.savePath = file;
    vddialogs::CExportProfiles exporter(context);
    ASSERT_TRUE(exporter.FillList());
    ASSERT_EQ(exporter.rows().size(), 1u);
    const uint32_t id = exporter.rows()[0].profileId;
    EXPECT_EQ(exporter.Export(std::vector<uint32_t>{id}, QStringLiteral("file-pass")), vddialogs::DialogEnd::Ok);
    EXPECT_EQ(rig.ids(), (std::vector<uint32_t>{2584}));
    ASSERT_TRUE(std::filesystem::exists(machine() / "moved.vpf"));
    // The old work copy still holds the profile, so it is dropped here and taken anew after the
    // deletion. The import then starts without it.
    ASSERT_EQ(DeleteSaveData(), 0u);

    // Removes it from the committed store, so what is found there at the end can only come from
    // the file.
    ASSERT_EQ(DeleteVeradynProfile(0, id), 0u);
    ASSERT_EQ(SaveAllData(), 0u);
    rig.chooser.openPath = file + QStringLiteral(".vpf");
    rig.chooser.passwords = {QStringLiteral("file-pass")};
    rig.owner.itemCode = 0x99930000;
    vddialogs::CImportProfiles importer(context);
    ASSERT_TRUE(importer.Open());
    ASSERT_EQ(importer.rows().size(), 1u);
    EXPECT_EQ(importer.rows()[0].name, QStringLiteral("My Meridian"));
    // Import takes row indexes, unlike Export, which takes profile ids.
    EXPECT_EQ(importer.Import(std::vector<int>{0}), vddialogs::DialogEnd::Ok);
    EXPECT_EQ(importer.ImportedCount(), 1u);
    // So far the import has reached the work copy alone. UpdateAllData commits it, and dropping
    // the copy before that would lose the profile.
    EXPECT_EQ(GetProfileNum(1, 2), 1u);
    ASSERT_EQ(UpdateAllData(), 0u);
    ASSERT_EQ(DeleteSaveData(), 0u);

    // The committed store holds it again as a new profile, with its network and key.
    ASSERT_EQ(GetProfileNum(0, vdlan::kKindPersonal), 1u);
    BASICPROFILE_INFO moved{};
    ASSERT_EQ(GetProfileInfo(0, vdlan::kKindPersonal, 0, 0, &moved), 0u);
    EXPECT_EQ(platform::fieldText(moved.name), "My Meridian");
    EXPECT_EQ(platform::fieldText(moved.ssid), "Meridian");
    EXPECT_EQ(moved.authentication, uint32_t(vdlan::kAuthWpa2Psk));
    EAP_INFO key{};
    // The key is stored apart from the basic data and is looked up by the id the profile has now,
    // not by the one it was exported with.
    ASSERT_EQ(GetProfileEapInfo(0, moved.profileId, &key), 0u);
    EXPECT_EQ(platform::fieldText(key.keys[0].key), "meridian-2-secret");
    // The model reads the committed store, so it sees the imported profile only after the update
    // above.
    ASSERT_TRUE(model_->Refresh());
    EXPECT_GE(model_->FindItemByProfileId(moved.profileId), 0);
}

}  // namespace
