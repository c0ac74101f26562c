/*
 * Checks how a help request becomes a page: a context number is built from a dialog and a control,
 * looked up in a parsed table, and its topic shown in the help window. The number and the table
 * are tested on their own first, then with the built help file and a temporary folder as its
 * cache, and last through a service that opens the help by callback when asked. A cache folder is
 * declared before the object that uses it, so that it is removed after it.
 */
#include "app/kit/help.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using vdkit::HelpContexts;
using vdkit::HelpSystem;

// A number that is not listed falls back to the entry with its low 16 bits cleared: 0x80C50416 is
// answered by 0x80C50000, while 0x80C60415 has no such entry. The comment line and the line
// without a number add nothing, hence the size of 2.
TEST(HelpContexts, AControlFallsBackToItsDialogThenToNothing) {
    const HelpContexts contexts = HelpContexts::parse(
        "# comment\n"
        "0x80C50000\tdialog.htm\n"
        "0x80C50415\tcontrol.htm\n"
        "not a number\tignored.htm\n");
    EXPECT_EQ(contexts.size(), 2);
    EXPECT_EQ(contexts.topicFor(0x80C50415u), "control.htm");
    EXPECT_EQ(contexts.topicFor(0x80C50416u), "dialog.htm");
    EXPECT_EQ(contexts.topicFor(0x80C50000u), "dialog.htm");
    EXPECT_FALSE(contexts.topicFor(0x80C60415u));
}

struct ContextCase {
    quint32 dialog, request;
    int control;
    std::optional<int> labelled;
    quint32 context;
};
void PrintTo(const ContextCase& c, std::ostream* os) { *os << "control " << c.control << " request " << c.request; }
class ContextHelpId : public testing::TestWithParam<ContextCase> {};
TEST_P(ContextHelpId, ComesFromTheRequestOrTheDialogAndControl) {
    const ContextCase& c = GetParam();
    EXPECT_EQ(vdkit::contextHelpId(c.dialog, c.request, c.control, c.labelled), c.context);
}
// The high word is 0x8000 plus the dialog, the low word the control's low 16 bits: 197 is 0xC5 and
// 1045 is 0x415, giving 0x80C50415. Control -1 becomes 0xFFFF and 0x10001 is cut to 0x0001. A
// nonzero request is passed through unless a labelled control is given, which wins over it.
INSTANTIATE_TEST_SUITE_P(Requests, ContextHelpId,
                         testing::Values(ContextCase{197, 0, 1045, std::nullopt, 0x80C50415u},
                                         ContextCase{197, 0x12345678u, 1045, std::nullopt, 0x12345678u},
                                         ContextCase{197, 0x12345678u, -1, 1045, 0x80C50415u},  // label with a mnemonic
                                         ContextCase{197, 0, -1, std::nullopt, 0x80C5FFFFu},
                                         ContextCase{0x7FFF, 0, 0x10001, std::nullopt, 0xFFFF0001u}));

TEST(HelpSystem, OpensTheTopicsOfTheHelpFileAndRefusesOthers) {
    QTemporaryDir cache;
    HelpSystem help(VDTEST_PROGRAM_DIR "/Veradyn.qch", cache.path());
    ASSERT_TRUE(help.isReady());
    EXPECT_TRUE(help.showTopic("::/Basic/Radio.htm"));
    ASSERT_NE(help.window(), nullptr);
    EXPECT_TRUE(help.window()->toPlainText().contains("radio"));
    EXPECT_TRUE(help.showContents());
    EXPECT_TRUE(help.window()->toPlainText().contains("Veradynite"));
    EXPECT_FALSE(help.showTopic("Basic/NoSuchTopic.htm"));
    EXPECT_FALSE(help.showContext(0x12340000u));
}

TEST(HelpSystem, AMissingOrRelativeHelpFileLeavesHelpUnavailable) {
    QTemporaryDir cache;
    EXPECT_FALSE(HelpSystem(VDTEST_PROGRAM_DIR "/NoHelp.qch", cache.path()).isReady());
    HelpSystem relative("Veradyn.qch", cache.path());
    EXPECT_FALSE(relative.isReady());
    EXPECT_FALSE(relative.showContents());
}

// Asking for help() opens nothing; the first OnContextHelp() runs the callback and later ones
// reuse its object.
TEST(ContextHelpService, OpensTheHelpOnceAndShowsTheContentsForAContextWithoutATopic) {
    QTemporaryDir cache;
    int opened = 0;
    vdkit::ContextHelpService service([&] {
        ++opened;
        return std::make_unique<HelpSystem>(VDTEST_PROGRAM_DIR "/Veradyn.qch", cache.path());
    });
    EXPECT_EQ(service.help(), nullptr) << "nothing is opened before a request";
    service.OnContextHelp(0x80A8FF01u);
    ASSERT_NE(service.help(), nullptr);
    ASSERT_NE(service.help()->window(), nullptr);
    EXPECT_TRUE(service.help()->window()->toPlainText().contains("Veradynite"));
    HelpSystem* first = service.help();
    service.OnContextHelp(0x81A30511u);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service.help(), first);
}

TEST(ContextHelpService, AHelpFileThatCannotBeOpenedShowsNothing) {
    int opened = 0;
    vdkit::ContextHelpService service([&] {
        ++opened;
        return std::unique_ptr<HelpSystem>();
    });
    service.OnContextHelp(0x80A8FF01u);
    service.OnContextHelp(0x80A8FF01u);
    EXPECT_EQ(service.help(), nullptr);
    EXPECT_EQ(opened, 2) << "a folder that could not be made is tried again";
}
