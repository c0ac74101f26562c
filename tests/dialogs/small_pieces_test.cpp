// The edits for secrets and the keyed image list.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "app/dialogs/id_image_list.h"
#include "app/dialogs/masked_edit.h"
#include "tests/dialogs/dialog_package.h"

using namespace vddialogs;

// Exercises the two secret-holding edits and the id-keyed image list through their public calls.
// The edits show a fixed run of asterisks while they hold a stored value, so the display does not
// give away its length, and typing replaces that value instead of revealing it. The image list
// answers lookups by resource id with a position.
TEST(MaskedEdit, ShowsTwentyMaskCharactersWhateverTheLength) {
    CMaskedEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.PreSubclassWindow();
    ASSERT_TRUE(edit.masking());
    for (const QString& real : {QString("abc"), QString(40, 'x'), QString()}) {
        edit.SetRealText(real);
        EXPECT_EQ(edit.text(), QString(20, '*')) << real.size();
        EXPECT_EQ(edit.realText(), real);
    }
    edit.SetRealText(QString("0123456789abcdef"));
    // Ten bytes leave room for nine characters and the terminating null; the returned count leaves
    // the null out.
    char buffer[10];
    EXPECT_EQ(edit.GetText(buffer, sizeof buffer), 9u);
    EXPECT_STREQ(buffer, "012345678");
    // No value differs from an empty one: the null QString in the loop still shows twenty masks,
    // nullopt shows nothing.
    edit.SetRealText(std::nullopt);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(edit.realText(), "");
}

TEST(MaskedEdit, TheFirstEditEndsMaskingAndNeverShowsTheText) {
    CMaskedEdit edit;
    edit.setEchoMode(QLineEdit::Password);
    edit.PreSubclassWindow();
    edit.SetRealText(QString("stored"));
    edit.show();
    QApplication::setActiveWindow(&edit);
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());
    QTest::keyClick(&edit, Qt::Key_A);
    EXPECT_FALSE(edit.masking());
    // The key that ends masking is itself swallowed, so the text starts empty and "new" is not
    // preceded by an "a".
    EXPECT_EQ(edit.realText(), "");
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password) << "a password field stays masked";
    QTest::keyClicks(&edit, "new");
    EXPECT_EQ(edit.realText(), "new");
    char buffer[8];
    EXPECT_EQ(edit.GetText(buffer, sizeof buffer), 3u);

    CMaskedEdit plain;
    plain.PreSubclassWindow();
    EXPECT_FALSE(plain.masking());
    plain.SetRealText(QString("visible"));
    EXPECT_EQ(plain.text(), "visible");
}

TEST(SecretEdit, KeepsTheStoredSecretBehindTenMasksUntilTyped) {
    CSecretEdit edit;
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    edit.SetSecret("hunter2");
    EXPECT_EQ(edit.text(), QString(10, '*'));
    EXPECT_EQ(edit.GetSecret(), "hunter2");
    edit.SetSecret("");
    EXPECT_EQ(edit.text(), "");
    edit.SetSecret("old");
    edit.show();
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, "typed");
    EXPECT_TRUE(edit.typed());
    EXPECT_EQ(edit.GetSecret(), "typed");
}

TEST(IdImageList, FindsImagesByTheirIdAndTheLaterAddWins) {
    CIdImageList images(vdtest::dialogPackage());
    EXPECT_EQ(images.Find(277), -1);
    ASSERT_TRUE(images.AddBitmap(277));
    ASSERT_TRUE(images.AddBitmap(233));
    // The repeated id gets position 2 of its own; the first stays at 0, so the count is three.
    ASSERT_TRUE(images.AddBitmap(277));
    EXPECT_EQ(images.count(), 3);
    EXPECT_EQ(images.Find(277), 2);
    EXPECT_EQ(images.Find(233), 1);
    EXPECT_FALSE(images.AddBitmap(9999));
    EXPECT_FALSE(images.AddIcon(9999));
    EXPECT_EQ(images.count(), 3) << "a missing resource adds nothing";
    EXPECT_EQ(images.Find(9999), -1);
    EXPECT_FALSE(images.image(1).isNull());
}
