// Column mode: every row laid out by its own class's column set, the header following the focus.
#include <QHeaderView>
#include <QTest>

#include "browser_test_support.h"
#include "ui/browser/header_model.h"
#include "ui/browser/row_layout.h"

namespace kyt::test {
namespace {

// Two rows of different classes with different column counts, so header and hit testing must
// follow each row's own column set.
class ColumnsTest : public BrowserTest {
 protected:
  // Under the root: a three-column item and a two-column item of another class.
  void SetUp() override {
    BrowserTest::SetUp();
    MakeRoot(0);
    wide = AddItem(root.get(), "wide", false);
    wide->Columns = {{FK_Text, 0, "Name", 100}, {FK_Word, LevelField, "Level", 50},
                     {FK_Word, UniverseField, "Universe", 40}};
    narrow = AddItem<TOtherItem>(root.get(), "narrow", false);
    // Flag is 120 wide, so it covers the x range where the wide row has Level and Universe.
    narrow->Columns = {{FK_Text, 0, "Name", 100}, {FK_Bool, FlagField, "Flag", 120}};
    browser->SetWithColumns(true);
    ShowRoot(root.get());
  }

  // Reads the captions from the header model, which is rebuilt for the focused row only after a
  // paint.
  std::vector<QString> HeaderTexts() {
    std::vector<QString> texts;
    for (const THeaderColumn& column : Tree().HeaderModel().Columns()) texts.push_back(column.Text);
    return texts;
  }

  void ClickCell(TVornObject* object, int column, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    TBrowserNode* node = browser->FindNode(object);
    // The span is computed from the row's own column set, with its indent and the zoom, and the
    // click lands at its middle on the row's vertical centre.
    const TCellSpan span = ColumnSpan(*browser->ColumnSetOf(node), column, Tree().Indent(node), browser->Zoom());
    const int y = *Tree().RowTop(node) + Tree().RowHeight() / 2;
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, modifiers, QPoint((span.Left + span.Right) / 2, y));
  }

  void ClickHeader(int section) {
    // Clicks the middle of the section, 5 pixels down, so the click falls inside the header rather
    // than on a section edge.
    QHeaderView* header = Tree().Header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, 5));
  }

  TTestItem* wide = nullptr;
  TOtherItem* narrow = nullptr;
};

TEST_F(ColumnsTest, TheHeaderFollowsTheFocusedRowAcrossClasses) {
  Focus(wide);
  // The header changes after a paint, not at the moment focus moves, hence a paint after each
  // Focus.
  Paint();
  EXPECT_EQ(HeaderTexts(), (std::vector<QString>{"Name", "Level", "Universe"}));
  Focus(narrow);
  Paint();
  EXPECT_EQ(HeaderTexts(), (std::vector<QString>{"Name", "Flag"}));
  // The section width follows the narrow row's Flag descriptor, 120, not the wide row's Level.
  EXPECT_EQ(Tree().Header()->sectionSize(1), 120);
}

TEST_F(ColumnsTest, EachRowIsHitByItsOwnColumns) {
  // The narrow row's Flag column lies where the wide row has Level and Universe.
  ClickCell(narrow, 1);
  EXPECT_EQ(browser->FocusedObject(), narrow);
  EXPECT_EQ(Tree().FocusedColumn(), 1);
  ClickCell(wide, 2);
  EXPECT_EQ(browser->FocusedObject(), wide);
  EXPECT_EQ(Tree().FocusedColumn(), 2);
}

TEST_F(ColumnsTest, AFocusedColumnBeyondTheNewRowsColumnsMovesToTheFirst) {
  Focus(wide, 2);
  Paint();
  Focus(narrow, 2);
  Paint();
  // The narrow row has only columns 0 and 1, so a focused column 2 falls back to 0 instead of
  // pointing at nothing.
  EXPECT_EQ(Tree().FocusedColumn(), 0);
}

TEST_F(ColumnsTest, ResizingTheMainColumnReachesEveryClassAnotherColumnOnlyItsOwn) {
  // Both rows now show the same field in column 1, yet the resize below must not spread to the
  // other class's column.
  wide->Columns[1] = {FK_Bool, FlagField, "Flag", 120};  // the same field as the narrow row's
  // At 150 % zoom, widths are stored unzoomed: 300 / 1.5 = 200 for the main column and 90 / 1.5 =
  // 60 for column 1.
  browser->SetZoom(150);
  Focus(wide);
  Paint();
  TBrowserNode* node = browser->FindNode(wide);
  const int indent = Tree().Indent(node);

  // The main section includes the row's indent, so the indent is added to give a column width of
  // 300.
  Tree().Header()->resizeSection(0, 300 + indent);
  EXPECT_EQ(browser->ColumnSetOf(node)->At(0)->Descriptor.Width, 200) << "kept at 100 %";
  EXPECT_EQ(browser->ColumnSetOf(browser->FindNode(narrow))->At(0)->Descriptor.Width, 200);

  Tree().Header()->resizeSection(1, 90);
  EXPECT_EQ(browser->ColumnSetOf(node)->At(1)->Descriptor.Width, 60);
  EXPECT_EQ(browser->ColumnSetOf(browser->FindNode(narrow))->At(1)->Descriptor.Width, 120);
}

TEST_F(ColumnsTest, OnlySortableColumnsBecomeTheSortColumn) {
  // Reports column 1 as the only sortable one; the option takes effect on column sets built after
  // it.
  browser->SetOnGetPDef([](TVornObject*, TLParamDef&, TParamsOpt& options, bool&, std::uint32_t) {
    options.Sortable = {1};
    return 0;
  });
  // A descriptor count the cache has not seen: its set is made with the sortable list.
  wide->Columns.push_back({FK_Bool, FlagField, "Flag", 30});
  Focus(wide);
  Paint();
  QHeaderView* header = Tree().Header();

  // Clicking an unsortable header still moves the focused column there but leaves the sort column
  // at -1.
  ClickHeader(2);
  EXPECT_EQ(browser->ColumnSetOf(browser->FindNode(wide))->SortColumn(), -1);
  EXPECT_EQ(Tree().FocusedColumn(), 2);

  ClickHeader(1);
  Paint();
  EXPECT_EQ(browser->ColumnSetOf(browser->FindNode(wide))->SortColumn(), 1);
  EXPECT_TRUE(header->isSortIndicatorShown());
  EXPECT_EQ(header->sortIndicatorSection(), 1);
  const Qt::SortOrder first = header->sortIndicatorOrder();
  // A second click on the sort column reverses the order and keeps the focus on that column.
  ClickHeader(1);
  Paint();
  EXPECT_NE(header->sortIndicatorOrder(), first);
  EXPECT_EQ(Tree().FocusedColumn(), 1);
}

TEST_F(ColumnsTest, ARowWithoutColumnsReadsDashes) {
  narrow->Columns.clear();
  std::vector<std::string> painted;
  browser->OnPaintCell = [&](TVornBrowser&, bool&, TVornObject* object, TSFieldKind, std::uint32_t,
                             const TCellPaintInfo&) { painted.push_back(object->GetName()); };
  Paint();
  // A row with no descriptors still paints its main cell, once; the wide row paints all three of
  // its columns.
  EXPECT_EQ(std::count(painted.begin(), painted.end(), "narrow"), 1) << "only its main cell";
  EXPECT_EQ(std::count(painted.begin(), painted.end(), "wide"), 3);
}

}  // namespace
}  // namespace kyt::test
