// The browser's nodes kept in step with the object tree: building, notifications, focus and keys.
#include <QMenu>
#include <QTest>

#include "browser_test_support.h"
#include "model/announce.h"

namespace kyt::test {
namespace {

using Names = std::vector<std::string>;

TEST_F(BrowserTest, TreeModeShowsTheRootOpenAndMakesGrandchildrenOnlyOnExpansion) {
  MakeRoot(2);
  TTestItem* child = static_cast<TTestItem*>(root->SubAt(0));
  // Added unannounced and before the root is shown, so the browser meets the grandchild only when
  // it builds c0's node.
  AddItem(child, "grandchild", false);
  ShowRoot(root.get());

  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c1"}));
  TBrowserNode* childNode = browser->FindNode(child);
  ASSERT_NE(childNode, nullptr);
  EXPECT_TRUE(childNode->HasChildren);
  // HasChildren is set while Children is still empty: the node knows it can open, but grandchild
  // nodes are made only when it is expanded.
  EXPECT_TRUE(childNode->Children.empty());

  Tree().SetExpanded(childNode, true);
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "grandchild", "c1"}));
  Tree().SetExpanded(childNode, false);
  EXPECT_TRUE(childNode->Children.empty()) << "collapsing frees the children";
}

TEST_F(BrowserTest, ListModeGivesTheRootNoRow) {
  MakeRoot(3);
  // With list mode on, the root object itself gets no row, and its three children become the
  // top-level rows.
  browser->SetAsListView(true);
  ShowRoot(root.get());
  EXPECT_EQ(RowNames(), (Names{"c0", "c1", "c2"}));
}

TEST_F(BrowserTest, SettingNoRootEmptiesTheTreeAndTellsTheWindow) {
  MakeRoot(2);
  ShowRoot(root.get());
  int rootChanges = 0;
  // Counts calls of the hook, so the check below proves the window is told exactly once about the
  // root going to null.
  browser->OnRootChanged = [&](TVornBrowser&) { ++rootChanges; };
  browser->SetRootObject(nullptr);
  EXPECT_EQ(Tree().RowCount(), 0);
  EXPECT_EQ(rootChanges, 1);
}

TEST_F(BrowserTest, NodesInsertedUnderAnEmptyRootAppearWithoutAction) {
  MakeRoot(0);
  ShowRoot(root.get());
  ASSERT_EQ(RowNames(), (Names{"root"}));

  // Each AddItem announces by default, and each single notification must add its row in order
  // under a root that started with no children.
  for (const char* name : {"node A", "node B", "node C"}) AddItem(root.get(), name);
  EXPECT_EQ(RowNames(), (Names{"root", "node A", "node B", "node C"}));
}

struct InsertCase {
  const char* Name;
  int ShownChildren;   // children that have nodes
  int HiddenChildren;  // further children added without notification
  // Index into the root's sub-objects, passed to InsertSubAt, which can count hidden children that
  // have no node.
  int InsertAt;
  Names Expected;
};

class InsertIndexTest : public BrowserTest, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertIndexTest, NewNodeGoesWhereItsObjectIsButNeverBeyondTheNodesThereAre) {
  const InsertCase& c = GetParam();
  MakeRoot(c.ShownChildren);
  ShowRoot(root.get());
  // Unannounced, so these children exist as objects but get no nodes; the node count stays at
  // ShownChildren.
  for (int i = 0; i < c.HiddenChildren; ++i) AddItem(root.get(), "hidden", false);

  TTestItem* added = Create<TTestItem>();
  added->SetName("new");
  // The true flag announces this insertion, and the browser places the node at InsertAt, clamped
  // to the number of nodes under the root.
  root->InsertSubAt(added, c.InsertAt, true);
  EXPECT_EQ(RowNames(), c.Expected);
}

// In BeyondTheShownChildren the objects are c0, c1, hidden, and InsertAt 3 puts new after hidden;
// only two nodes exist, so the new node goes at node index 2, after c1, and hidden still has no
// row.
INSTANTIATE_TEST_SUITE_P(
    Browser, InsertIndexTest,
    ::testing::Values(InsertCase{"First", 2, 0, 0, {"root", "new", "c0", "c1"}},
                      InsertCase{"Middle", 2, 0, 1, {"root", "c0", "new", "c1"}},
                      InsertCase{"Last", 2, 0, 2, {"root", "c0", "c1", "new"}},
                      InsertCase{"BeyondTheShownChildren", 2, 1, 3, {"root", "c0", "c1", "new"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(BrowserTest, ChildOfACollapsedOwnerBelowTheTopOnlyMarksIt) {
  MakeRoot(2);
  TTestItem* owner = static_cast<TTestItem*>(root->SubAt(1));
  // EnsureSubObjects gives c1 an empty sub-object list, so its node starts with HasChildren false.
  owner->EnsureSubObjects();
  ShowRoot(root.get());
  TBrowserNode* ownerNode = browser->FindNode(owner);
  EXPECT_FALSE(ownerNode->HasChildren);

  // Two announced insertions, the second at index 0, into an owner that is collapsed and not the
  // top row: the browser only sets HasChildren and makes no rows.
  AddItem(owner, "second");
  TTestItem* first = Create<TTestItem>();
  first->SetName("first");
  owner->InsertSubAt(first, 0, true);
  EXPECT_TRUE(ownerNode->HasChildren);
  EXPECT_FALSE(ownerNode->Expanded);
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c1"}));

  // Expanding builds the child nodes from the object list, so the rows follow the object order:
  // first, then second.
  Tree().SetExpanded(ownerNode, true);
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c1", "first", "second"}));
}

TEST_F(BrowserTest, AutoExpandOpensTheOwnerOfANewChild) {
  MakeRoot(2);
  TTestItem* owner = static_cast<TTestItem*>(root->SubAt(1));
  owner->EnsureSubObjects();
  // With auto-expand on, the same announced addition that only marked the collapsed owner in the
  // previous test now opens it and shows the new row.
  browser->SetAutoExpand(true);
  ShowRoot(root.get());
  AddItem(owner, "child");
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c1", "child"}));
}

TEST_F(BrowserTest, EachRemovalNotificationRemovesExactlyOneStaleNode) {
  MakeRoot(4);
  ShowRoot(root.get());
  // Two sub-objects go in one step, without their own notifications.
  root->DeleteSub(static_cast<TVornObject*>(root->SubAt(1)), false);
  // Index 1 again, which after the first deletion holds c2, so the objects left are c0 and c3
  // while the tree still has rows for all four.
  root->DeleteSub(static_cast<TVornObject*>(root->SubAt(1)), false);

  // Broadcast by hand with detail 0; each notification may drop only one stale row, so the two
  // deletions take two notifications.
  center.Listeners().BroadcastNotification(vnSubDeleted, root.get(), 0);
  EXPECT_EQ(Tree().RowCount(), 4);  // one stale row left, whose object must not be asked anything
  center.Listeners().BroadcastNotification(vnSubDeleted, root.get(), 0);
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c3"}));
  // A third notification finds no stale node and must leave the rows as they are.
  center.Listeners().BroadcastNotification(vnSubDeleted, root.get(), 0);
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c3"}));
}

TEST_F(BrowserTest, DeletingTheFocusedRowFocusesItsNeighbour) {
  MakeRoot(3);
  ShowRoot(root.get());
  Focus(root->SubAt(1));
  // Objects c0, c1, c2 with focus on c1; after the announced deletion, SubAt(1) is c2.
  root->DeleteSub(root->SubAt(1), true);
  EXPECT_EQ(browser->FocusedObject(), root->SubAt(1)) << "the next sibling";
  // Now c2 goes; only c0 is left, at index 0.
  root->DeleteSub(root->SubAt(1), true);
  EXPECT_EQ(browser->FocusedObject(), root->SubAt(0)) << "the previous sibling when there is no next";
  root->DeleteSub(root->SubAt(0), true);
  EXPECT_EQ(browser->FocusedObject(), root.get()) << "the parent when there is no sibling";
}

TEST_F(BrowserTest, DeletingAnAncestorOfTheRootEmptiesTheBrowser) {
  MakeRoot(1);
  TTestItem* inner = static_cast<TTestItem*>(root->SubAt(0));
  AddItem(inner, "leaf", false);
  ShowRoot(inner);
  // The shown object c0 has its own row in tree mode and opens at once, so leaf shows without
  // expansion.
  ASSERT_EQ(RowNames(), (Names{"c0", "leaf"}));

  // Deleting the browser's own root object from its owner leaves no root and no rows.
  root->DeleteSub(inner, true);
  EXPECT_EQ(browser->RootObject(), nullptr);
  EXPECT_EQ(Tree().RowCount(), 0);
}

TEST_F(BrowserTest, ExchangedObjectTakesTheOldNodesPlace) {
  MakeRoot(3);
  ShowRoot(root.get());
  TTestItem* replacement = Create<TTestItem>();
  replacement->SetName("replacement");
  // keep owns the replacement so it is destroyed when the test ends.
  Owned<TTestItem> keep(replacement);
  // vnExchanged carries the new object as an integer in its detail; only the notification is sent,
  // so c1 stays in root's list while its node shows the replacement.
  center.Listeners().BroadcastNotification(vnExchanged, root->SubAt(1), reinterpret_cast<std::intptr_t>(replacement));
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "replacement", "c2"}));
  browser->SetRootObject(nullptr);  // the replacement goes before the browser could show it again
}

TEST_F(BrowserTest, RebuildKeepsTheFocusedRowAtItsHeight) {
  MakeRoot(60);
  ShowRoot(root.get());
  TVornObject* focused = root->SubAt(40);
  Focus(focused);
  Tree().ScrollIntoView(Tree().FindNode(focused));
  // Scrolling three rows on from where ScrollIntoView left it, so the focused row's top is above
  // zero; the test asserts this just below.
  Tree().ScrollVertically(Tree().RowHeight() * 3);  // not at the edge of the view
  const std::optional<int> before = Tree().RowTop(Tree().FindNode(focused));
  ASSERT_TRUE(before && *before > 0);

  // Five new objects before the focused one, then the whole collection is announced as replaced.
  for (int i = 0; i < 5; ++i) {
    TTestItem* item = Create<TTestItem>();
    item->SetName("early" + std::to_string(i));
    // Each one goes in unannounced at index 0, so early4 ends up first; the tree learns of them
    // only through vnSubsDirty.
    root->InsertSubAt(item, 0, false);
  }
  // A whole-collection rebuild: the same object must stay focused and its row top must stay the
  // same in pixels, although five rows now come before it.
  Announce(vnSubsDirty, root.get());

  EXPECT_EQ(browser->FocusedObject(), focused);
  EXPECT_EQ(Tree().RowTop(Tree().FindNode(focused)), before);
  // 66 rows: the root, 60 original children and 5 new ones.
  EXPECT_EQ(Tree().RowCount(), 66);
}

TEST_F(BrowserTest, ShowObjectOpensTheOwnersDownToANodeNotMadeYet) {
  MakeRoot(2);
  TTestItem* middle = AddItem(static_cast<TTestItem*>(root->SubAt(1)), "middle", false);
  TTestItem* deep = AddItem(middle, "deep", false);
  ShowRoot(root.get());
  // deep lies two levels under c1, unannounced and collapsed, so no node exists for it yet.
  ASSERT_EQ(browser->FindNode(deep), nullptr);

  // vnShowObject must open c1 and middle, make deep's node, and focus and select it alone.
  center.Listeners().BroadcastNotification(vnShowObject, deep, 0);
  EXPECT_EQ(browser->FocusedObject(), deep);
  EXPECT_EQ(browser->GetSelectedObjects(), (std::vector<TVornObject*>{deep}));
}

TEST_F(BrowserTest, TheTopRowOfTheTreeCannotBeCollapsed) {
  MakeRoot(2);
  ShowRoot(root.get());
  Focus(root.get());
  // F9 and Ctrl+Left close rows elsewhere, but on the top row in tree mode neither of them, nor
  // CollapseAll, may close it, so c0 and c1 stay on display.
  QTest::keyClick(&Tree(), Qt::Key_F9);
  QTest::keyClick(&Tree(), Qt::Key_Left, Qt::ControlModifier);
  browser->CollapseAll();
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "c1"}));
}

TEST_F(BrowserTest, InListModeTopLevelRowsCollapse) {
  MakeRoot(1);
  AddItem(static_cast<TTestItem*>(root->SubAt(0)), "inner", false);
  browser->SetAsListView(true);
  ShowRoot(root.get());
  Focus(root->SubAt(0));
  // Ctrl+Right opens c0. In list mode c0 is a top-level row, so Ctrl+Left then closes it, unlike
  // the root row in tree mode.
  QTest::keyClick(&Tree(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(RowNames(), (Names{"c0", "inner"}));
  QTest::keyClick(&Tree(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(RowNames(), (Names{"c0"}));
}

TEST_F(BrowserTest, ControlLeftCollapsesThenClimbsButNotToTheRoot) {
  MakeRoot(1);
  TTestItem* child = static_cast<TTestItem*>(root->SubAt(0));
  TTestItem* grandchild = AddItem(child, "grandchild", false);
  AddItem(grandchild, "leaf", false);
  ShowRoot(root.get());
  // FullExpand with null opens every node, so grandchild's leaf is on display before the keys are
  // pressed.
  Tree().FullExpand(nullptr);
  Focus(grandchild);

  // First press: grandchild is open, so it collapses and keeps focus.
  QTest::keyClick(&Tree(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_FALSE(browser->FindNode(grandchild)->Expanded);
  // Second press: grandchild is already collapsed, so focus climbs to its parent c0.
  QTest::keyClick(&Tree(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(browser->FocusedObject(), child);
  QTest::keyClick(&Tree(), Qt::Key_Left, Qt::ControlModifier);  // collapses the child
  QTest::keyClick(&Tree(), Qt::Key_Left, Qt::ControlModifier);  // its parent is the root: stays
  EXPECT_EQ(browser->FocusedObject(), child);
}

TEST_F(BrowserTest, FunctionKeyNineTogglesAndWithControlCollapsesEverythingBelow) {
  MakeRoot(1);
  TTestItem* child = static_cast<TTestItem*>(root->SubAt(0));
  AddItem(AddItem(child, "grandchild", false), "leaf", false);
  ShowRoot(root.get());
  Focus(child);
  // F9 on the collapsed c0 opens one level only: grandchild appears, but its leaf does not.
  QTest::keyClick(&Tree(), Qt::Key_F9);
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "grandchild"}));
  // Opens every level below the focused c0, which brings in leaf.
  browser->ExpandAllFromThis();
  EXPECT_EQ(RowNames(), (Names{"root", "c0", "grandchild", "leaf"}));
  // Ctrl+F9 closes c0 and everything below it, leaving only the root and c0.
  QTest::keyClick(&Tree(), Qt::Key_F9, Qt::ControlModifier);
  EXPECT_EQ(RowNames(), (Names{"root", "c0"}));
}

TEST_F(BrowserTest, CollapsingAroundTheFocusFocusesTheCollapsedRow) {
  MakeRoot(1);
  TTestItem* child = static_cast<TTestItem*>(root->SubAt(0));
  TTestItem* grandchild = AddItem(child, "grandchild", false);
  ShowRoot(root.get());
  Tree().SetExpanded(browser->FindNode(child), true);
  Focus(grandchild);
  // Collapsing hides the focused grandchild, so focus and selection move to c0, the row that was
  // collapsed.
  Tree().SetExpanded(browser->FindNode(child), false);
  EXPECT_EQ(browser->FocusedObject(), child);
  EXPECT_EQ(browser->GetSelectedObjects(), (std::vector<TVornObject*>{child}));
}

TEST_F(BrowserTest, EnterOutsideColumnModeIsADoubleClick) {
  MakeRoot(2);
  ShowRoot(root.get());
  Focus(root->SubAt(1));
  TVornObject* chosen = nullptr;
  browser->OnSelectDblClick = [&](TVornBrowser&, TBrowserNode*, TVornObject* object) { chosen = object; };
  // Return with no column mode set calls OnSelectDblClick with the focused object, as a double
  // click would.
  QTest::keyClick(&Tree(), Qt::Key_Return);
  EXPECT_EQ(chosen, root->SubAt(1));
}

TEST_F(BrowserTest, SelectionStaysWithinOneSiblingGroup) {
  MakeRoot(3);
  TTestItem* child = static_cast<TTestItem*>(root->SubAt(2));
  TTestItem* grandchild = AddItem(child, "grandchild", false);
  ShowRoot(root.get());
  Tree().SetExpanded(browser->FindNode(child), true);
  Paint();
  auto clickRow = [&](TVornObject* object, Qt::KeyboardModifiers modifiers) {
    // Clicks the vertical middle of the object's row at x 200. RowTop is dereferenced without a
    // check, so the row must be on display.
    const int y = *Tree().RowTop(browser->FindNode(object)) + Tree().RowHeight() / 2;
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, modifiers, QPoint(200, y));
  };
  clickRow(root->SubAt(0), Qt::NoModifier);
  clickRow(root->SubAt(1), Qt::ControlModifier);
  EXPECT_EQ(browser->GetSelectedObjects(), (std::vector<TVornObject*>{root->SubAt(0), root->SubAt(1)}));
  // Ctrl-clicking grandchild, a row under another parent, does not extend the selection: it
  // replaces c0 and c1 with grandchild alone.
  clickRow(grandchild, Qt::ControlModifier);
  EXPECT_EQ(browser->GetSelectedObjects(), (std::vector<TVornObject*>{grandchild}));
}

TEST_F(BrowserTest, ZoomIsKeptBetweenOneAndTwoHundredPercent) {
  // Pairs of asked and kept zoom: 250 is cut to 200, 95 is raised to 100, and 150 stays.
  const std::pair<int, int> cases[] = {{250, 200}, {95, 100}, {150, 150}};
  for (const auto& [asked, kept] : cases) {
    browser->SetZoom(asked);
    EXPECT_EQ(browser->Zoom(), kept) << asked;
  }
  // The last SetZoom left 150; 18-pixel rows at 100 % give 18 × 150 / 100 = 27.
  EXPECT_EQ(Tree().RowHeight(), 27) << "18 pixels at 150 %";
}

TEST_F(BrowserTest, ShiftWheelZoomsInFivePercentSteps) {
  MakeRoot(1);
  ShowRoot(root.get());
  const QPoint centre = Tree().viewport()->rect().center();
  auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
    // A wheel event at the viewport centre with a vertical angle delta of one notch (120), sent
    // straight to the viewport.
    QWheelEvent event(centre, Tree().viewport()->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(Tree().viewport(), &event);
  };
  // One notch up with Shift: 100 becomes 105.
  wheel(120, Qt::ShiftModifier);
  EXPECT_EQ(browser->Zoom(), 105);
  wheel(-120, Qt::ShiftModifier);
  // Two notches down go 105, 100, 95, and the lower bound keeps 95 at 100.
  wheel(-120, Qt::ShiftModifier);
  EXPECT_EQ(browser->Zoom(), 100);
  wheel(120, Qt::NoModifier);
  EXPECT_EQ(browser->Zoom(), 100) << "a plain wheel scrolls";
}

TEST_F(BrowserTest, TheZoomMenuSetsItsPercentage) {
  QMenu* zoomMenu = nullptr;
  // Takes the last popup action that has a submenu as the zoom menu.
  for (QAction* action : browser->PopupMenu()->actions())
    if (action->menu()) zoomMenu = action->menu();
  ASSERT_NE(zoomMenu, nullptr);
  EXPECT_EQ(zoomMenu->title(), "Zoom (Shift MouseWheel)");
  // The third entry of the zoom menu sets 200 %.
  zoomMenu->actions().at(2)->trigger();
  EXPECT_EQ(browser->Zoom(), 200);
}

}  // namespace
}  // namespace kyt::test
