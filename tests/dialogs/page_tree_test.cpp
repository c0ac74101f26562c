// The page tree: items mapped to pages, showing the selected page, asking and applying pages,
// and the page helpers.
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/page_tree.h"
#include "app/kit/help.h"
#include "app/kit/window_bridge.h"
#include "tests/dialogs/dialog_fakes.h"
#include "tests/dialogs/dialog_package.h"

using namespace vddialogs;

namespace {

// Checks the page tree with scripted pages whose calls are written to one journal, so the tests
// can compare the order of calls across pages and not only their results. A page is first created
// on the holder, which gives it a window, and then inserted into the tree, which gives it an item.
// From then on, selecting items shows and hides pages, and the tree asks or applies the pages it
// has mapped. Page notices travel the other way, from the page to the holder.
constexpr unsigned kTemplate = 297;

// A page that answers from its fields and records its Apply calls in a shared journal.
class ScriptedPage final : public COptionPage {
public:
    // The journal is kept by reference and shared by the pages of a test, so it has to outlive
    // them.
    ScriptedPage(std::string name, std::vector<std::string>& journal) : name_(std::move(name)), journal_(journal) {}
    bool IsModified() override {
        journal_.push_back("ask " + name_);
        return modified;
    }
    bool Apply() override {
        journal_.push_back("apply " + name_);
        // A page that was applied has no changes left; a failing one keeps its flag, as a real
        // page with refused input would.
        if (applies) modified = false;
        return applies;
    }
    bool modified = false;
    bool applies = true;
    int inits = 0;

protected:
    void OnInitDialog() override { ++inits; }

private:
    std::string name_;
    std::vector<std::string>& journal_;
};

// Counts the page-modified messages that reach it.
class Holder final : public QWidget {
public:
    bool event(QEvent* e) override {
        if (e->type() == vdkit::WindowMessageEvent::typeOf(kPageModifiedMessage)) {
            // The cast is valid only because the event type was compared first.
            const auto* m = static_cast<vdkit::WindowMessageEvent*>(e);
            EXPECT_EQ(m->wparam(), 0u);
            EXPECT_EQ(m->lparam(), 0);
            ++notices;
            return true;
        }
        // Everything else goes to QWidget, or the holder would not show, lay out or paint.
        return QWidget::event(e);
    }
    int notices = 0;
};

struct TreeFixture : testing::Test {
    ScriptedPage& made(const char* name) {
        pages.push_back(std::make_unique<ScriptedPage>(name, journal));
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(PageCreateAt(pages.back().get(), vdtest::dialogPackage(), kTemplate, {10, 20}, &holder));
        // The pages are held by pointer, so earlier references stay valid when the vector grows.
        return *pages.back();
    }

    vdtest::IdStrings strings;
    // Declared before the tree and the pages, which are its child widgets. They are destroyed
    // first and so are not deleted a second time by their parent.
    Holder holder;
    CPageTreeCtrl tree{strings, &holder};
    std::vector<std::string> journal;
    std::vector<std::unique_ptr<ScriptedPage>> pages;
};

}  // namespace

TEST_F(TreeFixture, CreatedPagesAreHiddenChildrenAtTheirPlace) {
    ScriptedPage& page = made("a");
    EXPECT_TRUE(page.IsWindow());
    EXPECT_EQ(page.inits, 1);
    EXPECT_EQ(page.parentWidget(), &holder);
    EXPECT_FALSE(page.isWindowType()) << "a page is never a window of its own";
    EXPECT_TRUE(page.isHidden());
    EXPECT_EQ(page.pos(), QPoint(10, 20));

    ScriptedPage missing("missing", journal);
    // There is no template for this id, so creation fails and the page stays without a window.
    EXPECT_FALSE(PageCreateAt(&missing, vdtest::dialogPackage(), 0x7FFF0000u | 9999u, {}, &holder));
    EXPECT_FALSE(missing.IsWindow());
    EXPECT_FALSE(PageCreateAt(nullptr, vdtest::dialogPackage(), kTemplate, {}, &holder));
}

TEST_F(TreeFixture, OnlyPagesWithAWindowGetAnItem) {
    ScriptedPage& a = made("a");
    ScriptedPage unmade("unmade", journal);
    QTreeWidgetItem* root = tree.InsertPage(800, 0, &a);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "#800");
    EXPECT_EQ(a.ownerTree(), &tree);
    EXPECT_EQ(tree.InsertPage(802, 1, &unmade, root), nullptr);
    EXPECT_EQ(tree.InsertPage(802, 1, nullptr, root), nullptr);
    EXPECT_EQ(unmade.ownerTree(), nullptr);
    EXPECT_EQ(root->childCount(), 0);

    // Nothing runs on a page that has no item.
    unmade.modified = true;
    EXPECT_FALSE(tree.IsAnyPageModified());
    EXPECT_TRUE(tree.ApplyAllPages());
    // A page without an item counts as having nothing to apply, which is success and not an error.
    EXPECT_TRUE(tree.ApplyPage(&unmade));
    for (const std::string& line : journal) EXPECT_EQ(line.find("unmade"), std::string::npos) << line;
}

TEST_F(TreeFixture, ItemsGoUnderTheirParentAfterTheGivenItem) {
    ScriptedPage &a = made("a"), &b = made("b"), &c = made("c");
    QTreeWidgetItem* root = tree.InsertPage(800, 0, &a);
    QTreeWidgetItem* first = tree.InsertPage(801, 1, &b, root);
    // With no item to follow, the page goes to the end of its parent's children, here after 801.
    tree.InsertPage(803, 1, &c, root, nullptr);
    QTreeWidgetItem* group = tree.InsertGroup(810, 2);
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "#801");
    EXPECT_EQ(root->child(1)->text(0), "#803");
    EXPECT_EQ(tree.indexOfTopLevelItem(group), 1);

    ScriptedPage& d = made("d");
    // Following 801 puts 805 between the two existing children, so 803 moves on to index 2.
    tree.InsertPage(805, 1, &d, root, first);
    EXPECT_EQ(root->child(1)->text(0), "#805");
}

TEST_F(TreeFixture, SelectingShowsThePageAndAGroupShowsNone) {
    ScriptedPage &a = made("a"), &b = made("b");
    QTreeWidgetItem* ia = tree.InsertPage(800, 0, &a);
    QTreeWidgetItem* group = tree.InsertGroup(810, 2);
    QTreeWidgetItem* ib = tree.InsertPage(811, 3, &b, group);
    // Child pages are visible only once their parent is.
    holder.show();

    tree.setCurrentItem(ia);
    EXPECT_TRUE(a.isVisible());
    EXPECT_EQ(tree.currentPage(), &a);
    tree.setCurrentItem(ib);
    EXPECT_FALSE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    tree.setCurrentItem(group);
    EXPECT_FALSE(b.isVisible());
    EXPECT_EQ(tree.currentPage(), nullptr);
    EXPECT_EQ(tree.pageOf(group), nullptr);
    EXPECT_EQ(tree.itemOf(&b), ib);
}

TEST_F(TreeFixture, TheShownPageIsAskedFirstAndAHiddenChangeCounts) {
    ScriptedPage &a = made("a"), &b = made("b"), &c = made("c");
    tree.InsertPage(800, 0, &a);
    tree.InsertPage(801, 1, &b);
    QTreeWidgetItem* ic = tree.InsertPage(803, 1, &c);
    tree.setCurrentItem(ic);

    EXPECT_FALSE(tree.IsAnyPageModified());
    // The shown page c is asked first, then the others in tree order, and c is not asked a second
    // time.
    EXPECT_EQ(journal, (std::vector<std::string>{"ask c", "ask a", "ask b"}));

    journal.clear();
    b.modified = true;
    EXPECT_TRUE(tree.IsAnyPageModified()) << "a page that is not shown has changes";
    EXPECT_EQ(journal, (std::vector<std::string>{"ask c", "ask a", "ask b"}));

    journal.clear();
    c.modified = true;
    EXPECT_TRUE(tree.IsAnyPageModified());
    // The first page with changes settles the answer, so a and b are left alone.
    EXPECT_EQ(journal, (std::vector<std::string>{"ask c"}));
}

TEST_F(TreeFixture, ApplyStopsAtTheFirstFailureAndShowsItsPage) {
    ScriptedPage &a = made("a"), &b = made("b"), &c = made("c");
    QTreeWidgetItem* ia = tree.InsertPage(800, 0, &a);
    QTreeWidgetItem* ib = tree.InsertPage(801, 1, &b, ia);
    tree.InsertPage(803, 1, &c, ia);
    holder.show();
    tree.setCurrentItem(ia);
    a.modified = b.modified = c.modified = true;
    // Two failing pages, so the journal can show that the run ends at the first one.
    b.applies = c.applies = false;

    EXPECT_FALSE(tree.ApplyAllPages());
    EXPECT_EQ(journal, (std::vector<std::string>{"apply a", "apply b"})) << "the second failing page is not applied";
    EXPECT_EQ(tree.currentItem(), ib);
    EXPECT_TRUE(b.isVisible());
    EXPECT_FALSE(a.isVisible());
    EXPECT_FALSE(a.modified) << "a page applied before the failure stays applied";

    b.applies = c.applies = true;
    journal.clear();
    EXPECT_TRUE(tree.ApplyAllPages());
    // Applying does not ask for changes first: a is applied again although it has none. It also
    // keeps to tree order, although b is the page on display.
    EXPECT_EQ(journal, (std::vector<std::string>{"apply a", "apply b", "apply c"}));
}

TEST_F(TreeFixture, ApplyPageAppliesOneMappedPage) {
    ScriptedPage &a = made("a"), &b = made("b");
    // This page has a window but never gets an item, unlike the pages without a window tested
    // above.
    ScriptedPage& outside = made("outside");
    QTreeWidgetItem* ia = tree.InsertPage(800, 0, &a);
    QTreeWidgetItem* ib = tree.InsertPage(801, 1, &b, ia);
    tree.setCurrentItem(ia);
    b.applies = false;

    EXPECT_FALSE(tree.ApplyPage(&b));
    EXPECT_EQ(tree.currentItem(), ib);
    EXPECT_TRUE(tree.ApplyPage(&outside));
    EXPECT_TRUE(tree.ApplyPage(nullptr));
    EXPECT_EQ(journal, (std::vector<std::string>{"apply b"}));
}

TEST_F(TreeFixture, NoticesReachTheHolderAndEscapeStaysWithThePage) {
    ScriptedPage& a = made("a");
    PageNotifyModified(&a);
    PageNotifyModified(&a);
    // Both notices are counted without running the event loop, so they are delivered before the
    // call returns, and repeated ones are not merged.
    EXPECT_EQ(holder.notices, 2);
    PageNotifyModified(nullptr);

    holder.show();
    a.show();
    QTest::keyClick(&a, Qt::Key_Escape);
    EXPECT_TRUE(a.isVisible()) << "Esc never closes a page";
    EXPECT_EQ(a.result(), 0);
}

TEST(PageHelp, TheRequestGoesToTheContextHelp) {
    std::vector<quint32> asked;
    const ContextHelp help = [&](quint32 context) { asked.push_back(context); };
    EXPECT_TRUE(SharedOnHelpInfo({415, 0, 1038}, help));
    EXPECT_TRUE(SharedOnHelpInfo({415, 0x12345, 1038}, help));
    EXPECT_TRUE(SharedOnHelpInfo({415, 0, 1038}, {}));
    // A context of 0 is replaced by an id made from the other two numbers, while 0x12345 is passed
    // on as it is. The call without a handler still reports the request as handled and adds
    // nothing here.
    EXPECT_EQ(asked, (std::vector<quint32>{vdkit::contextHelpId(415, 0, 1038), 0x12345u}));
}
