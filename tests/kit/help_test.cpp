#include "app/kit/help.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using vd::kit::HelpContexts;
using vd::kit::HelpSystem;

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
