// The secret edit, the copy of a secret into a buffer, the conversion report's checks and the
// report's browser.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QTextDocument>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/kit/resource_package.h"
#include "app/main/conversion_report.h"
#include "app/main/html_log_dialog.h"
#include "app/main/small_controls.h"

namespace {

using vdmain::ConversionReport;
using vdmain::CSecretEdit;

// `size` counts the terminator too, while `expected` is the text without it.
struct CopyCase {
    const char* name;
    std::string text;
    size_t size;
    std::string expected;
};

class CopySecret : public testing::TestWithParam<CopyCase> {};

TEST_P(CopySecret, CopiesWhatFitsWholeAndTerminates) {
    std::vector<char> buffer(GetParam().size + 1, 'X');  // one byte past the given size stays
    const size_t n = vdmain::copySecret(GetParam().text, std::span<char>(buffer.data(), GetParam().size));
    EXPECT_EQ(n, GetParam().expected.size());
    // With size 0 there is no room even for the terminator. The buffer then holds a lone 'X', and
    // reading it as a C string would run past its end.
    if (GetParam().size > 0) {
        EXPECT_EQ(std::string(buffer.data()), GetParam().expected);
    }
    EXPECT_EQ(buffer[GetParam().size], 'X');
}

// A size of 4 leaves three bytes for text, so "0123456789" becomes "012". In the split case the
// third byte would be the first half of the character, so the copy stops at two; size 5 leaves
// four bytes and the character fits whole.
INSTANTIATE_TEST_SUITE_P(Cases, CopySecret,
                         testing::Values(CopyCase{"ZeroSize", "secret", 0, ""},
                                         CopyCase{"FourBytesOfTen", "0123456789", 4, "012"},
                                         CopyCase{"Fits", "abc", 4, "abc"},
                                         // "ab" then a two-byte character: never half of it.
                                         CopyCase{"NoSplitCharacter", "ab\xC3\xA9z", 4, "ab"},
                                         CopyCase{"WholeCharacter", "ab\xC3\xA9z", 5, "ab\xC3\xA9"}),
                         [](const auto& info) { return std::string(info.param.name); });

// sendEvent delivers at once and does not take ownership, so the event can live on the stack and
// the widget needs neither a window on screen nor the real focus.
void focus(QWidget& w, QEvent::Type type) {
    QFocusEvent event(type, Qt::TabFocusReason);
    QApplication::sendEvent(&w, &event);
}

TEST(SecretEdit, ShowsTheMaskUntilTheUserTypes) {
    CSecretEdit edit;
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    edit.SetSecret("abc");
    // The mask is ten characters for a secret of three, so the display does not give away the
    // length.
    EXPECT_EQ(edit.text(), QStringLiteral("**********"));
    EXPECT_TRUE(edit.IsUnchanged());
    // Gaining the focus empties the display but not the stored secret. Leaving without typing
    // brings the mask back, and GetSecret still returns the original.
    focus(edit, QEvent::FocusIn);
    EXPECT_TRUE(edit.text().isEmpty());
    focus(edit, QEvent::FocusOut);
    EXPECT_EQ(edit.text(), QStringLiteral("**********"));
    EXPECT_EQ(edit.GetSecret(), "abc");
    EXPECT_EQ(edit.secretLength(), 3u);

    focus(edit, QEvent::FocusIn);
    // One typed character replaces the stored secret. From then on the field's own text counts,
    // and losing the focus no longer puts the mask back.
    QTest::keyClicks(&edit, "x");
    EXPECT_FALSE(edit.IsUnchanged());
    EXPECT_EQ(edit.GetSecret(), "x");
    focus(edit, QEvent::FocusOut);
    EXPECT_EQ(edit.text(), QStringLiteral("x"));
}

TEST(SecretEdit, DeleteOrBackspaceOnTheUntouchedFieldClearsItForGood) {
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace}) {
        CSecretEdit edit;
        edit.SetSecret("abc");
        // The key arrives while the mask is still shown. It must clear the whole field, not one
        // mask character, and the empty text then counts as the user's new value, so losing the
        // focus does not restore the mask.
        QTest::keyClick(&edit, key);
        EXPECT_FALSE(edit.IsUnchanged());
        EXPECT_EQ(edit.GetSecret(), "");
        focus(edit, QEvent::FocusOut);
        EXPECT_TRUE(edit.text().isEmpty());
    }
}

TEST(SecretEdit, AnEmptySecretOnlyEmptiesTheField) {
    CSecretEdit edit;
    edit.setText("typed");
    edit.SetSecret("");
    EXPECT_TRUE(edit.text().isEmpty());
    // With no stored secret there is nothing to keep, so the field does not report itself as
    // unchanged and shows no mask.
    EXPECT_FALSE(edit.IsUnchanged());
}

TEST(SecretEdit, AnEmptySecretForgetsTheStoredOne) {
    CSecretEdit edit;
    edit.SetSecret("stored");
    edit.SetSecret("");
    EXPECT_EQ(edit.GetSecret(), "");
}

class Report : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char templ[] = "/tmp/vdreportXXXXXX";
        ASSERT_NE(::mkdtemp(templ), nullptr);
        root_ = templ;
        folder_ = root_ / "tmp";
        // The mode of a new directory depends on the umask, so it is set to 0700 explicitly. Files
        // directly under `root_` lie outside the folder being checked.
        std::filesystem::create_directory(folder_);
        ::chmod(folder_.c_str(), 0700);
    }
    void TearDown() override { std::filesystem::remove_all(root_); }
    void write(const std::filesystem::path& file, const std::string& text) { std::ofstream(file) << text; }
    ConversionReport::Refusal refusal() {
        ConversionReport::Refusal why{};
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_FALSE(ConversionReport::open(folder_, "VdLanCmd.htm", &why));
        return why;
    }

    std::filesystem::path root_, folder_;
};

TEST_F(Report, IsReadAndRemovedFromThePrivateFolder) {
    write(folder_ / "VdLanCmd.htm", "<p>converted</p>");
    auto report = ConversionReport::open(folder_, "VdLanCmd.htm");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->html(), "<p>converted</p>");
    EXPECT_TRUE(report->remove());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "VdLanCmd.htm"));
}

TEST_F(Report, IsRefusedUnlessItIsTheUsersOwnPlainFileInAPrivateFolder) {
    // The cases share one file name, so each step removes or overwrites what the last one left;
    // otherwise a later refusal could come from an earlier obstacle.
    EXPECT_EQ(refusal(), ConversionReport::Refusal::Missing);

    // The target is an ordinary file of the same user, so the refusal has to come from the link
    // itself.
    write(root_ / "elsewhere.htm", "x");
    std::filesystem::create_symlink(root_ / "elsewhere.htm", folder_ / "VdLanCmd.htm");
    EXPECT_EQ(refusal(), ConversionReport::Refusal::NotOwnRegularFile);
    std::filesystem::remove(folder_ / "VdLanCmd.htm");

    // Opening a FIFO for reading normally waits for a writer, and there is none here.
    ASSERT_EQ(::mkfifo((folder_ / "VdLanCmd.htm").c_str(), 0600), 0);
    EXPECT_EQ(refusal(), ConversionReport::Refusal::NotOwnRegularFile);  // and never blocks
    std::filesystem::remove(folder_ / "VdLanCmd.htm");

    // A hard link is a regular file with the same owner; what sets it apart is a link count of 2.
    std::filesystem::create_hard_link(root_ / "elsewhere.htm", folder_ / "VdLanCmd.htm");
    EXPECT_EQ(refusal(), ConversionReport::Refusal::NotOwnRegularFile);
    std::filesystem::remove(folder_ / "VdLanCmd.htm");

    // One byte over the limit, the smallest size that must be refused.
    write(folder_ / "VdLanCmd.htm", std::string(vdmain::kMaxReportBytes + 1, 'x'));
    EXPECT_EQ(refusal(), ConversionReport::Refusal::TooLarge);

    // Writing truncates the oversized file to one byte, so the folder's mode is the only thing
    // left to refuse.
    write(folder_ / "VdLanCmd.htm", "x");
    ::chmod(folder_.c_str(), 0755);
    EXPECT_EQ(refusal(), ConversionReport::Refusal::FolderNotPrivate);
}

TEST_F(Report, IsNotRemovedWhenTheNameNamesAnotherFileByThen) {
    write(folder_ / "VdLanCmd.htm", "first");
    auto report = ConversionReport::open(folder_, "VdLanCmd.htm");
    ASSERT_TRUE(report);
    write(folder_ / "other.htm", "second");
    // rename puts a different file under the same name while the report still stands for the first
    // one. Removing by name alone would delete a file that was not the one read.
    std::filesystem::rename(folder_ / "other.htm", folder_ / "VdLanCmd.htm");
    EXPECT_FALSE(report->remove());
    EXPECT_TRUE(std::filesystem::exists(folder_ / "VdLanCmd.htm"));
}

// The box of the pixels in the label's text colour.
QRect textBox(const QImage& image, QColor colour) {
    // The box starts null, and uniting it with a pixel gives that pixel's rectangle. Pixels at
    // (3,4) and (7,9) give a box from (3,4) to (7,9). Blended edge pixels do not match the exact
    // colour, and with no match the box stays invalid.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) box |= QRect(x, y, 1, 1);
    return box;
}

TEST(SmoothLabel, RightAlignedAndVerticallyCentredTextSitsThere) {
    // The colour has red in its lowest byte, so 0x0000FF is drawn as pure red, the colour searched
    // for below.
    vdmain::CSmoothLabel label(nullptr, 0x0000FF, vdmain::CSmoothLabel::kNoLine);
    label.setText("Key");
    label.resize(200, 60);
    label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const QRect right = textBox(label.grab().toImage(), QColor(0xFF, 0, 0));
    ASSERT_TRUE(right.isValid());
    EXPECT_GT(right.left(), 100);
    // Half of the height of 60 is 30. The tolerance allows for the letters not filling the line
    // evenly, as the "y" reaches below the baseline.
    EXPECT_NEAR(right.center().y(), 30, 6);

    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QRect topLeft = textBox(label.grab().toImage(), QColor(0xFF, 0, 0));
    EXPECT_LT(topLeft.left(), 20);
    EXPECT_LT(topLeft.bottom(), 30);
    EXPECT_TRUE(label.drawingFont().bold());
}

TEST(IconGroups, AGroupWhoseFirstIconIsMissingStartsWhereTheNextBegins) {
    const vdkit::ResourcePackage package(QStringLiteral(VDTEST_PROGRAM_DIR "/VdlanRes.rcc"));
    ASSERT_TRUE(package.isOpen());
    vdmain::CIconGroupList list;
    list.LoadGroups(package, 9990, 128);  // no icon 9990; icon 128 is the frame's, alone in its run
    // The first group adds no image, so the single icon of the second gets index 0 and both groups
    // start there.
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.GetIndex(0, 0), 0);
    EXPECT_EQ(list.GetIndex(1, 0), 0);
    vdmain::CIconHolder holder(list);
    holder.SetImage(list.GetIndex(1, 0));
    EXPECT_FALSE(holder.icon().isNull());
}

TEST(BitmapGroups, CountWholeGroupsAndIndexByGroup) {
    vdmain::CBitmapGroupList list({8, 8});
    vdkit::ResourcePackage none(QStringLiteral("/nonexistent/VdlanRes.rcc"));
    // The package cannot be opened, so this loads no picture and only sets the group size to 4.
    // The images appended below can then be counted exactly.
    list.LoadGroups(none, 5001, 4);
    QImage magenta(8, 8, QImage::Format_RGB32);
    magenta.fill(QColor(0xFF, 0x00, 0xFF));
    for (int i = 0; i < 9; ++i) list.append(magenta);
    // Nine images make 9 / 4 = 2 whole groups, and the ninth is not counted. Index 9 is image 1 of
    // group 2, 2 * 4 + 1, which is one past the last image: the index is computed without a check
    // against the count.
    EXPECT_EQ(list.GetGroupCount(), 2);
    EXPECT_EQ(list.GetIndex(1, 2), 9);
    // Magenta is what the picture leaves transparent.
    EXPECT_EQ(list.pixmap(0).toImage().pixelColor(3, 3).alpha(), 0);
    // A strip of four frames of the list's shape is four images, in order; a picture of another
    // shape is one image.
    vdmain::CBitmapGroupList strips({8, 8});
    // The list's images are square, so a picture 64 wide and 16 high splits into 64 / 16 = 4
    // frames, each scaled down to 8 by 8.
    QImage strip(64, 16, QImage::Format_RGB32);
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) strip.setPixelColor(i * 16 + x, y, colours[i]);
    strips.append(strip);
    // 12 by 8 is not a whole number of square frames, so it stays one image and is fitted to 8 by
    // 8. Its pixels are not set, and only its size is checked.
    strips.append(QImage(12, 8, QImage::Format_RGB32));
    // Four frames and one picture. The test stops on another count, because the checks below index
    // up to 4.
    ASSERT_EQ(strips.count(), 5);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(strips.pixmap(i).toImage().pixelColor(4, 4), colours[i]) << i;
    EXPECT_EQ(strips.pixmap(4).size(), QSize(8, 8));
}

TEST(ReportBrowser, LoadsNothingFromOutside) {
    // A file that normally exists on a Linux system, so an empty result points to the browser's
    // refusal and not to a missing file.
    const std::string secret = "/etc/hostname";
    vdmain::CClosedBrowser browser;
    browser.setHtml(QStringLiteral("<p>report</p><img src=\"file://%1\">").arg(QString::fromStdString(secret)));
    // The resource is requested directly, so the check does not depend on the document having been
    // laid out and having asked for its image.
    EXPECT_TRUE(browser.loadResource(QTextDocument::ImageResource, QUrl::fromLocalFile(QString::fromStdString(secret)))
                    .isNull());
    EXPECT_FALSE(browser.openLinks());
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("report")));
}

}  // namespace
