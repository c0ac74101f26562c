// The network chooser of the first profile: which networks it offers, what its buttons answer,
// how the profile is made, and the offer at the program's start around it.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <deque>
#include <optional>
#include <string>

#include "app/dialogs/network_chooser.h"
#include "app/main/busy_section.h"
#include "platform/text/text.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"

using namespace vddialogs;
using vdmain::AdaptorStatus;
using vdmain::NETWORK_ITEM;
namespace mb = vdmain::mb;

namespace {

NETWORK_ENTRY scanEntry(const char* ssid, uint32_t adhoc = 0) {
    NETWORK_ENTRY e{};
    platform::copyToField(e.ssid, ssid);
    e.adhoc = adhoc;
    return e;
}

BASICPROFILE_INFO storedProfile(uint32_t id) {
    BASICPROFILE_INFO p{};
    p.profileId = id;
    return p;
}

}  // namespace

// Of the four items, "home" has a network and a profile, and the third has a profile but no
// network, so both drop out. The items point at the locals above them, which must therefore
// outlive the list.
TEST(ChooserEntries, OnlyNetworksInRangeWithoutAProfileInModelOrder) {
    const NETWORK_ENTRY cafe = scanEntry("cafe"), home = scanEntry("home"), party = scanEntry("party", 1);
    const BASICPROFILE_INFO homeProfile = storedProfile(0x2001), awayProfile = storedProfile(0x2002);
    const std::vector<NETWORK_ITEM> items{{&home, &homeProfile, 0},
                                          {&cafe, nullptr, 0},
                                          {nullptr, &awayProfile, 0},
                                          {&party, nullptr, 0}};
    const std::vector<ChooserEntry> entries = chooserEntries(items);
    ASSERT_EQ(entries.size(), 2u);
    // The entry keeps its position in the model, not in the offered list: the two survivors carry
    // 1 and 3, not 0 and 1.
    EXPECT_EQ(entries[0].item, 1);
    EXPECT_EQ(entries[0].ssid, QStringLiteral("cafe"));
    EXPECT_EQ(entries[0].adhoc, 0u);
    EXPECT_EQ(entries[1].item, 3);
    EXPECT_EQ(entries[1].adhoc, 1u);
    EXPECT_TRUE(chooserEntries({}).empty());
}

namespace {

// Plays the maker with preset answers and logs each step with its index, so a test can compare the
// whole order of calls at once.
struct ScriptedMaker final : INewProfileMaker {
    bool confirm = true, autoMade = false, connects = true;
    std::vector<std::string> calls;
    std::optional<uint32_t> connectedId;
    bool ConfirmCreateProfile(int index) override {
        calls.push_back("confirm " + std::to_string(index));
        return confirm;
    }
    bool CreateProfileAuto(int index, BASICPROFILE_INFO& basic, EAP_INFO&) override {
        calls.push_back("auto " + std::to_string(index));
        // The id is filled in only on success; otherwise the caller's record stays as it was.
        // 0x2005 marks a profile made this way, as opposed to the 0x2009 the test gives the
        // wizard.
        if (autoMade) basic.profileId = 0x2005;
        return autoMade;
    }
    bool RequestConnect(const BASICPROFILE_INFO& profile, bool reconnect) override {
        calls.push_back(std::string("connect") + (reconnect ? " again" : ""));
        connectedId = profile.profileId;
        return connects;
    }
};

struct ScriptedWizard final : vdmain::IProfileWizard {
    // Left empty, the wizard behaves as if cancelled; the run is recorded either way.
    std::optional<BASICPROFILE_INFO> made;
    std::vector<std::pair<int, bool>> runs;
    std::optional<BASICPROFILE_INFO> Run(int item, bool administrator) override {
        runs.emplace_back(item, administrator);
        return made;
    }
};

}  // namespace

// The result id tells which path made the profile: 0x2005 for the automatic one, 0x2009 for the
// wizard, 0 for none. The wizard is the fallback when the automatic attempt makes nothing.
TEST(CreateProfileFromNetwork, OpenNetworksAtOnceOthersByTheWizardThenConnect) {
    struct Case {
        const char* name;
        int index;
        bool confirm, autoMade, wizardMakes, connects;
        uint32_t result;
        std::vector<std::string> calls;
        bool wizardRan;
    };
    // The blank profile row sets autoMade and still expects no "auto" call, because index -1 has
    // no network to build from and goes straight to the wizard. The declined row lets everything
    // later succeed, so only the refusal can explain its 0. In the last row a profile is made, yet
    // the result is 0 because the connection did not start.
    const Case cases[] = {
        {"open network", 2, true, true, false, true, 0x2005, {"confirm 2", "auto 2", "connect"}, false},
        {"secured network", 2, true, false, true, true, 0x2009, {"confirm 2", "auto 2", "connect"}, true},
        {"wizard cancelled", 2, true, false, false, true, 0, {"confirm 2", "auto 2"}, true},
        {"declined", 2, false, true, true, true, 0, {"confirm 2"}, false},
        {"blank profile", -1, true, true, true, true, 0x2009, {"confirm -1", "connect"}, true},
        {"connection not started", 2, true, true, false, false, 0, {"confirm 2", "auto 2", "connect"}, false},
    };
    for (const Case& c : cases) {
        ScriptedMaker maker;
        maker.confirm = c.confirm;
        maker.autoMade = c.autoMade;
        maker.connects = c.connects;
        ScriptedWizard wizard;
        if (c.wizardMakes) wizard.made = storedProfile(0x2009);
        EXPECT_EQ(CreateProfileFromNetwork(maker, wizard, true, c.index), c.result) << c.name;
        EXPECT_EQ(maker.calls, c.calls) << c.name;
        EXPECT_EQ(!wizard.runs.empty(), c.wizardRan) << c.name;
        if (c.wizardRan) {
            // Read only when a run is expected. The pair shows that the index and the
            // administrator argument reach the wizard unchanged, -1 included.
            EXPECT_EQ(wizard.runs[0], (std::pair<int, bool>{c.index, true})) << c.name;
        }
    }
}

namespace {

// Plays the program around the offer. Queries answer from fields without a trace, while the steps
// that act are logged in calls.
struct FakeOfferHost final : IFirstProfileHost {
    uint32_t restricted = 0;  // the kinds that are restricted, as a mask
    AdaptorStatus status = AdaptorStatus::LinkOff;
    bool chooses = true;
    int chosen = 1;
    uint32_t created = 0x2003;
    int found = 4;
    bool hasScan = true;
    const vdmain::CBusyLock* busy = nullptr;
    uint32_t depthWhileChoosing = 0;
    std::vector<std::string> calls;

    // The answer is true when the mask shares a bit with the kind asked about: a mask of 2
    // restricts kind 2 and leaves kind 1 free.
    bool IsRestricted(uint32_t kind) const override { return (restricted & kind) != 0; }
    AdaptorStatus Status() const override { return status; }
    bool ChooseNetwork(int& index) override {
        calls.push_back("choose");
        // Samples the lock from inside the chooser, the one moment when the test can see whether
        // it is held.
        depthWhileChoosing = busy ? busy->depth() : 0;
        // Written even when the choice is cancelled, so the caller has to go by the return value
        // and not by the index.
        index = chosen;
        return chooses;
    }
    uint32_t CreateProfile(int index) override {
        calls.push_back("create " + std::to_string(index));
        return created;
    }
    void RefreshViews() override { calls.push_back("refresh"); }
    // Only the id that CreateProfile hands out is known; other ids answer -1, so a lookup with the
    // wrong id shows up as a missing item.
    int FindItemByProfileId(uint32_t id) const override { return id == created ? found : -1; }
    bool HasScan(int) const override { return hasScan; }
    void StartConnect(int index) override { calls.push_back("connect " + std::to_string(index)); }
};

}  // namespace

// Each row checks the result of CreateFirstProfile and then the calls made by OfferFirstProfile.
// The chooser opens only for LinkOff and LinkOn.
TEST(FirstProfileOffer, RunsOnlyWhenTheProfilesMayBeEditedAndTheRadioWorks) {
    using Calls = std::vector<std::string>;
    struct Case {
        const char* name;
        uint32_t restricted;
        AdaptorStatus status;
        bool chooses;
        uint32_t created;
        int found;
        bool hasScan;
        int result;
        Calls calls;
    };
    // In the out of range row the second "refresh" stands where "connect 4" would be, as the item
    // has no scan. In the nothing made row the fake would find item 4 for id 0, so the -1 proves
    // that a zero id ends the work before the lookup. Restricting kind 2 takes effect only after
    // the profile is made and the views are refreshed.
    const Case cases[] = {
        {"connects the new profile", 0, AdaptorStatus::LinkOff, true, 0x2003, 4, true, 4,
         Calls{"choose", "create 1", "refresh", "connect 4"}},
        {"while linked", 0, AdaptorStatus::LinkOn, true, 0x2003, 4, true, 4,
         Calls{"choose", "create 1", "refresh", "connect 4"}},
        {"out of range", 0, AdaptorStatus::LinkOff, true, 0x2003, 4, false, 4,
         Calls{"choose", "create 1", "refresh", "refresh"}},
        {"editing restricted", 1, AdaptorStatus::LinkOff, true, 0x2003, 4, true, -1, Calls{}},
        {"radio off", 0, AdaptorStatus::WaveOff, true, 0x2003, 4, true, -1, Calls{}},
        {"no adapter", 0, AdaptorStatus::NoCard, true, 0x2003, 4, true, -1, Calls{}},
        {"weak link", 0, AdaptorStatus::LinkWarn, true, 0x2003, 4, true, -1, Calls{}},
        {"chooser cancelled", 0, AdaptorStatus::LinkOff, false, 0x2003, 4, true, -1, Calls{"choose"}},
        {"nothing made", 0, AdaptorStatus::LinkOff, true, 0, 4, true, -1, Calls{"choose", "create 1"}},
        {"not in the model", 0, AdaptorStatus::LinkOff, true, 0x2003, -1, true, -1,
         Calls{"choose", "create 1", "refresh"}},
        {"switching restricted", 2, AdaptorStatus::LinkOff, true, 0x2003, 4, true, -1,
         Calls{"choose", "create 1", "refresh"}},
    };
    for (const Case& c : cases) {
        // The first callback reports no window and the second drops the function it is given
        // without running it, so the lock works here as a bare counter.
        vdmain::CBusyLock busy([]() -> vdmain::MonitoredWindow* { return nullptr; }, [](std::function<void()>) {});
        FakeOfferHost host;
        host.busy = &busy;
        host.restricted = c.restricted;
        host.status = c.status;
        host.chooses = c.chooses;
        host.created = c.created;
        host.found = c.found;
        host.hasScan = c.hasScan;
        EXPECT_EQ(CreateFirstProfile(host, busy), c.result) << c.name;
        // Both functions log to the same host; without clearing, the steps of the first would
        // precede those of the offer and the comparison would fail.
        host.calls.clear();
        OfferFirstProfile(host, busy);
        EXPECT_EQ(host.calls, c.calls) << c.name;
        // Holds for the rows that stop early too: whatever way the offer ends, the lock must be
        // released.
        EXPECT_EQ(busy.depth(), 0u) << c.name;
        // In rows without calls the chooser is never reached and the sampled depth keeps its
        // initial 0.
        if (!c.calls.empty()) {
            EXPECT_EQ(host.depthWhileChoosing, 1u) << c.name << ": the chooser runs busy";
        }
    }
}

namespace {

struct ChooserDialog : testing::Test {
    vdtest::IdStrings strings;
    vdtest::RecordingBox box;
};

}  // namespace

TEST_F(ChooserDialog, WithoutNetworksOnlyAsksForABlankProfile) {
    // Both answers run through one box, whose records are cleared at the end of each pass so that
    // the size check sees a single question.
    for (const int answer : {mb::kIdYes, mb::kIdNo}) {
        box.answers = {answer};
        CSelectNetworkDlg chooser(vdtest::dialogPackage(), strings, box, {});
        // Starts at a value that is neither -1 nor a real choice, so the check below proves that
        // Run writes the index, even after No.
        int index = 7;
        EXPECT_EQ(chooser.Run(index), answer == mb::kIdYes);
        EXPECT_EQ(index, -1);
        ASSERT_EQ(box.ids.size(), 1u);
        EXPECT_EQ(box.ids[0], 2660u);
        EXPECT_EQ(box.types[0], mb::kYesNo | mb::kIconQuestion);
        box.ids.clear();
        box.types.clear();
    }
}

// The entries carry model indexes 2 and 5, and chosenIndex answers with those rather than the rows
// 0 and 1. The name with tags must appear in the list letter for letter.
TEST_F(ChooserDialog, YesHandsBackTheChosenNetworkOrABlankProfile) {
    CSelectNetworkDlg chooser(vdtest::dialogPackage(), strings, box,
                              {{2, QStringLiteral("cafe"), 0}, {5, QStringLiteral("<b>party</b>"), 1}});
    ASSERT_NE(chooser.list(), nullptr);
    ASSERT_EQ(chooser.list()->count(), 2);
    EXPECT_EQ(chooser.list()->currentIndex(), 0) << "the first network is selected";
    EXPECT_EQ(chooser.list()->itemText(1), QStringLiteral("<b>party</b>"));
    EXPECT_FALSE(chooser.list()->itemIcon(1).isNull());
    EXPECT_TRUE(chooser.list()->isEnabled());
    EXPECT_EQ(chooser.chosenIndex(), 2);

    chooser.list()->setCurrentIndex(1);
    EXPECT_EQ(chooser.chosenIndex(), 5);

    // The blank choice overrides the list: row 1 is still current, yet the answer is -1 instead of
    // 5.
    chooser.blankRadio()->click();
    EXPECT_FALSE(chooser.list()->isEnabled());
    EXPECT_EQ(chooser.chosenIndex(), -1);
    chooser.fromListRadio()->click();
    EXPECT_TRUE(chooser.list()->isEnabled());

    // The button is looked up by its object name, "6" for Yes and "7" for No in the next test. The
    // assertion ends the test before a null pointer could be clicked.
    auto* yes = chooser.findChild<QAbstractButton*>(QStringLiteral("6"));
    ASSERT_NE(yes, nullptr);
    yes->click();
    EXPECT_EQ(chooser.result(), int(CSelectNetworkDlg::kYes));
    // With networks to offer, the dialog asks no question through the box, unlike the case of an
    // empty list.
    EXPECT_TRUE(box.ids.empty());
}

TEST_F(ChooserDialog, NoEndsWithNo) {
    CSelectNetworkDlg chooser(vdtest::dialogPackage(), strings, box, {{2, QStringLiteral("cafe"), 0}});
    auto* no = chooser.findChild<QAbstractButton*>(QStringLiteral("7"));
    ASSERT_NE(no, nullptr);
    no->click();
    EXPECT_EQ(chooser.result(), int(CSelectNetworkDlg::kNo));
}
