// Cells: what they draw, acting on the focused cell, and the live refresh of the cells on screen.
#include <QEvent>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>
#include <set>

#include "browser_test_support.h"
#include "notify/status_list.h"
#include "ui/browser/row_layout.h"
#include "ui/images/image_data.h"
#include "ui/images/image_indexes.h"

namespace kyt::test {
namespace {

// The status bit mask the status cells below watch: only changes to these bits can schedule a cell
// repaint, which is why the ST_5 change further down repaints nothing.
constexpr std::uint32_t Watched = BitSet(ST_2);

// Counts the paint events of a widget.
class PaintCounter : public QObject {
 public:
  // Public so a test can read it after a burst of changes; it is never reset, so install the
  // filter only once the paints that should not count have run.
  int Count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Count;
    // Returning false leaves the paint event to reach the widget, so counting does not suppress
    // drawing.
    return false;
  }
};

// The root's children carry their own column descriptors; each descriptor reads kind, field,
// caption, width, then optionally options, watched status mask and bit.
class CellsTest : public BrowserTest {
 protected:
  // A root over `count` items with a name and a status cell that watches ST_2.
  void MakeItems(int count) {
    // The root is made and then filled here, so that `items` holds exactly the rows the test adds.
    MakeRoot(0);
    for (int i = 0; i < count; ++i) {
      TTestItem* item = AddItem(root.get(), "item" + std::to_string(i), false);
      // The sixth value of the Level descriptor is the watched mask; the name column watches
      // nothing, so each row adds one watched cell at most.
      item->Columns = {{FK_Text, 0, "Name", 100}, {FK_Word, LevelField, "Level", 60, 0, Watched}};
      items.push_back(item);
    }
    // Column mode must be on before the root is shown, or rows are laid out without cells.
    browser->SetWithColumns(true);
    // Counts cell paints per object; tests clear the map after the first paints have run so only
    // the repaints under test are counted.
    browser->OnPaintCell = [this](TVornBrowser&, bool&, TVornObject* object, TSFieldKind, std::uint32_t,
                                  const TCellPaintInfo&) { ++paintedCells[object]; };
    ShowRoot(root.get());
  }

  // An object counts as watched while the status list holds at least one pair for it; pairs appear
  // and go as its status cell comes on and off screen.
  bool IsWatched(TVornObject* object) { return !center.StatusList().PairsOf(object).empty(); }

  // Returns the cell's rectangle in viewport coordinates, for pixel reads and synthetic mouse and
  // help events.
  QRect CellRect(TVornObject* object, int column) {
    TBrowserNode* node = browser->FindNode(object);
    // The span comes from the row's own column set, shifted by its indent and scaled by the zoom,
    // so it is content-relative.
    const TCellSpan span = ColumnSpan(*browser->ColumnSetOf(node), column, Tree().Indent(node), browser->Zoom());
    // RowTop is dereferenced unchecked, so the row must be laid out on screen; subtracting the
    // horizontal offset turns the span into viewport coordinates.
    return {span.Left - Tree().HorizontalOffset(), *Tree().RowTop(node), span.Right - span.Left, Tree().RowHeight()};
  }

  std::vector<TTestItem*> items;
  std::map<TVornObject*, int> paintedCells;
};

// Two hundred rows are far more than fit in the viewport, so most rows have no status cell on
// screen.
TEST_F(CellsTest, OnlyTheCellsOnScreenAreWatched) {
  MakeItems(200);
  EXPECT_TRUE(IsWatched(items[0]));
  EXPECT_FALSE(IsWatched(items[150]));
  // The root's row has a name cell; every item row a name cell and a status cell, and only the
  // status cell is watched.
  const std::size_t watched = center.StatusList().Count();
  // Worked example: with 20 item rows on screen there are 20 watched status cells and 1 + 20 × 2 =
  // 41 visible items.
  EXPECT_EQ(static_cast<int>(2 * watched + 1), browser->VisibleItems().Count());
  EXPECT_LT(watched, 50u);

  // Scrolling alone does not move the watches; the following paint is what swaps them from the old
  // rows to the new.
  Tree().ScrollIntoView(browser->FindNode(items[150]));
  Paint();
  EXPECT_FALSE(IsWatched(items[0]));
  EXPECT_TRUE(IsWatched(items[150]));
}

TEST_F(CellsTest, AStatusChangeRepaintsJustItsCellFiftyMillisecondsLater) {
  MakeItems(5);
  // Lets the first paints run before the counts are cleared, so they are not taken for repaints.
  QCoreApplication::processEvents();
  paintedCells.clear();

  items[2]->SetStatusBits(Watched, true);
  // Flush hands the pending status change to the browser; the repaint is then timed from this
  // point.
  center.StatusList().Flush();
  // One millisecond short of the delay nothing may be drawn; the next millisecond must draw the
  // cell exactly once.
  AdvanceMs(TVornBrowser::RepaintDelayMs - 1);
  EXPECT_EQ(paintedCells[items[2]], 0);
  AdvanceMs(1);
  EXPECT_EQ(paintedCells[items[2]], 1) << "the status cell only";
  // Neighbouring rows must stay untouched, so the repaint is limited to one cell rather than a row
  // range.
  EXPECT_EQ(paintedCells[items[1]] + paintedCells[items[3]], 0);
}

TEST_F(CellsTest, BitsTheCellDoesNotWatchRepaintNothing) {
  MakeItems(3);
  QCoreApplication::processEvents();
  paintedCells.clear();
  // ST_5 lies outside the Watched mask, so although the object's status changes, no cell shows it.
  items[1]->SetStatusBits(BitSet(ST_5), true);
  center.StatusList().Flush();
  AdvanceMs(100);
  EXPECT_EQ(paintedCells[items[1]], 0);
}

// Each item's bit is set and cleared 10 ms apart, so all four changes fall within 20 ms, inside
// one repaint delay, and must merge into a single viewport paint.
TEST_F(CellsTest, ABurstOfChangesWithinOnePeriodCostsOneRepaint) {
  MakeItems(5);
  QCoreApplication::processEvents();
  PaintCounter paints;
  // Cells are drawn on the viewport, so that is where the paint events are counted.
  Tree().viewport()->installEventFilter(&paints);
  for (TTestItem* item : {items[0], items[3]}) {
    item->SetStatusBits(Watched, true);
    center.StatusList().Flush();
    AdvanceMs(10);
    item->SetStatusBits(Watched, false);
    center.StatusList().Flush();
  }
  AdvanceMs(100);
  EXPECT_EQ(paints.Count, 1);
  Tree().viewport()->removeEventFilter(&paints);
}

TEST_F(CellsTest, AFieldChangeRepaintsTheObjectsCells) {
  MakeItems(3);
  QCoreApplication::processEvents();
  paintedCells.clear();
  const std::uint16_t level = 500;
  // A field change, unlike a status change, repaints every cell of the object's row: here both the
  // name and the Level cell.
  items[1]->SetField(FK_Word, LevelField, false, &level);
  // No extra millisecond is needed: the row is expected to be drawn once the full delay has run.
  AdvanceMs(TVornBrowser::RepaintDelayMs);
  EXPECT_EQ(paintedCells[items[1]], 2) << "both cells of the row";
  EXPECT_EQ(paintedCells[items[0]], 0);
}

TEST_F(CellsTest, EnterOnACheckColumnSetsEverySelectedRowShowingTheField) {
  MakeRoot(0);
  std::vector<TTestItem*> rows;
  for (int i = 0; i < 4; ++i) {
    // Row 2 is of another class whose check column shows OtherFlagField instead of FlagField.
    TTestItem* item = i == 2 ? AddItem<TOtherItem>(root.get(), "other", false) : AddItem(root.get(), "row", false);
    item->Columns = {{FK_Text, 0, "Name", 100}, {FK_Bool, i == 2 ? OtherFlagField : FlagField, "On", 30, PO_CheckImage}};
    rows.push_back(item);
  }
  rows[1]->Flag = 1;  // only the focused row's value decides
  browser->SetWithColumns(true);
  ShowRoot(root.get());
  // Column 1 is the check column; the focused row's value, 0, decides that Enter sets the flag on
  // every selected row.
  Focus(rows[0], 1);
  for (TTestItem* row : {rows[1], rows[2], rows[3]}) Tree().Select(browser->FindNode(row), true);

  QTest::keyClick(&Tree(), Qt::Key_Return);
  EXPECT_EQ(rows[0]->Flag, 1);
  EXPECT_EQ(rows[1]->Flag, 1);
  EXPECT_EQ(rows[3]->Flag, 1);
  // A selected row whose column shows a different field is skipped, and its own field is left as
  // it was.
  EXPECT_EQ(rows[2]->OtherFlag, 0) << "its column shows another field";
  EXPECT_EQ(rows[2]->Flag, 0);
}

TEST_F(CellsTest, EnterActsByTheCellsKind) {
  MakeRoot(0);
  TTestItem* item = AddItem(root.get(), "item", false);
  // 0x8000 in the options slot marks the first special column as a command; the fourth column
  // toggles bit 3 of Level instead of editing the number.
  item->Columns = {{FK_Text, 0, "Name", 100},
                   {FK_Special, CommandField, "Run", 40, 0x8000},
                   {FK_Special, CommandField, "Show", 40},
                   {FK_Word, LevelField, "Bit 3", 40, 0, 0, 3},
                   {FK_Word, LevelField, "Level", 40},
                   {FK_Bool, FlagField, "Flag", 40}};
  browser->SetWithColumns(true);
  ShowRoot(root.get());
  auto enterOn = [&](int column) {
    Focus(item, column);
    QTest::keyClick(&Tree(), Qt::Key_Return);
  };
  enterOn(1);
  EXPECT_EQ(item->CommandsRun, 1);
  enterOn(2);
  EXPECT_EQ(item->CommandsRun, 1) << "a special field without the command option does nothing";
  // Traced: Level starts at 0, the first Enter sets the bit and gives 4, and the second Enter
  // clears it back to 0.
  enterOn(3);
  EXPECT_EQ(item->Level, 4);
  enterOn(3);
  EXPECT_EQ(item->Level, 0);
  enterOn(4);
  EXPECT_EQ(item->Level, 0) << "a number without a bit is edited in place, which is not there yet";
  enterOn(5);
  EXPECT_EQ(item->Flag, 1);

  // OnEdit is asked before a cell acts; clearing `allow` stops the toggle, so the flag keeps the 1
  // it was set to before.
  browser->OnEdit = [](TVornBrowser&, bool& allow, TVornObject*, TSFieldKind, std::uint32_t, Qt::KeyboardModifiers) {
    allow = false;
  };
  enterOn(5);
  EXPECT_EQ(item->Flag, 1) << "refused by the window";
}

TEST_F(CellsTest, DoubleClickInTheFocusedCellActsOnIt) {
  MakeRoot(0);
  TTestItem* item = AddItem(root.get(), "item", false);
  item->Columns = {{FK_Text, 0, "Name", 100}, {FK_Special, CommandField, "Run", 60, 0x8000}};
  browser->SetWithColumns(true);
  ShowRoot(root.get());
  const QPoint centre = CellRect(item, 1).center();
  // The first click focuses the command cell; only then does the double click act on it, running
  // the command once.
  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, centre);
  EXPECT_EQ(item->CommandsRun, 1);
}

TEST_F(CellsTest, CheckCellsHintTheirMeaningAndFittingTextsHintNothing) {
  MakeRoot(0);
  TTestItem* item = AddItem(root.get(), "item", false);
  item->Columns = {{FK_Text, 0, "Name", 100}, {FK_Bool, FlagField, "Offset Mode", 30, PO_CheckImage}};
  browser->SetWithColumns(true);
  ShowRoot(root.get());
  auto hintAt = [&](int column) {
    const QPoint at = CellRect(item, column).center();
    QHelpEvent help(QEvent::ToolTip, at, Tree().viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(Tree().viewport(), &help);
    // An empty string stands for no visible tooltip, so a cell that hints nothing compares as
    // empty.
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_TRUE(hintAt(0).isEmpty());  // asked first: a shown tip takes a while to fade
  EXPECT_EQ(hintAt(1).toStdString(), "Offset Mode");
}

// An object waiting for a value to be confirmed draws it in another colour and explains it in the
// tooltip; one whose value failed draws it red.
TEST_F(CellsTest, TentativeAndFailedCellsAreDrawnApartAndHintWhy) {
  MakeRoot(0);
  TTestItem* item = AddItem(root.get(), "item", false);
  item->Columns = {{FK_Text, 0, "Name", 100}, {FK_Word, LevelField, "Level", 60}};
  item->Level = 7;
  browser->SetWithColumns(true);
  ShowRoot(root.get());
  const QRect cell = CellRect(item, 1);
  // Paints afresh and gathers every non-white pixel colour of the Level cell, so text colour
  // changes show as a different set.
  const auto textColours = [&] {
    std::set<QRgb> colours;
    const QImage image = Paint().copy(cell);
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (const QColor c = image.pixelColor(x, y); c != QColor(Qt::white)) colours.insert(c.rgb());
    return colours;
  };
  // The baseline colours of the undecorated value, compared against each emphasis below.
  const std::set<QRgb> plain = textColours();

  // The emphasis is read at paint time, so setting it and then repainting is enough without any
  // notification.
  item->LevelEmphasis.Tentative = true;
  item->LevelEmphasis.Hint = "Waiting for the node: Level 9";
  const std::set<QRgb> tentative = textColours();
  EXPECT_NE(tentative, plain);
  const QPoint at = cell.center();
  QHelpEvent help(QEvent::ToolTip, at, Tree().viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(Tree().viewport(), &help);
  EXPECT_EQ(QToolTip::text().toStdString(), "Waiting for the node: Level 9");

  // Cleared first so the tentative colour does not mix into the alert drawing.
  item->LevelEmphasis = {};
  item->LevelEmphasis.Alert = true;
  const std::set<QRgb> alert = textColours();
  // Any strongly red pixel counts, since antialiased text also leaves lighter shades.
  EXPECT_TRUE(std::any_of(alert.begin(), alert.end(), [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80; }));
}

TEST_F(CellsTest, DrawnCellsShowTheirValues) {
  // Supplies the image lists the check column draws its box from.
  TImagedata pictures;
  MakeRoot(0);
  TTestItem* item = AddItem(root.get(), "item", false);
  item->Columns = {{FK_Text, 0, "Name", 100},
                   {FK_Color, ColourField, "Colour", 40},
                   {FK_Word, LevelField, "Level", 100, PO_LevelBar},
                   {FK_Bool, FlagField, "On", 40, PO_CheckImage}};
  item->Colour.Bytes = {0x12, 0x34, 0x56};
  // 0x8000 is half of the 16-bit range, so the bar reaches the bottom-left pixel but not the
  // bottom-right one.
  item->Level = 0x8000;
  item->Flag = 1;
  browser->SetImages(&pictures.VornNetImages(), &pictures.StateImages());
  browser->SetWithColumns(true);
  ShowRoot(root.get());
  const QImage image = Paint();

  EXPECT_EQ(image.pixelColor(CellRect(item, 1).center()), QColor(0x12, 0x34, 0x56));
  const QRect bar = CellRect(item, 2);
  EXPECT_EQ(image.pixelColor(bar.left() + 5, bar.bottom()), QColor(Qt::red)) << "a live object's bar";
  EXPECT_EQ(image.pixelColor(bar.right() - 5, bar.bottom()), QColor(Qt::white)) << "half full";
  // The check cell is cut slightly inside its edges before the checked and unchecked pictures are
  // compared.
  const QRect check = CellRect(item, 3).adjusted(1, 1, -2, -1);
  const QImage checked = image.copy(check);
  item->Flag = 0;
  const QImage unchecked = Paint().copy(check);
  EXPECT_NE(checked, unchecked);
  QImage blank(check.size(), checked.format());
  blank.fill(Qt::white);
  // Compared with plain white so that a false value still draws an empty box rather than nothing.
  EXPECT_NE(unchecked, blank) << "an unchecked box is drawn too";
}

}  // namespace
}  // namespace kyt::test
