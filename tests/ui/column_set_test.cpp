// Column sets, row layout, the list of cells on screen and cell texts, without a window.
#include <gtest/gtest.h>

#include <stdexcept>

#include "browser_test_support.h"
#include "kyt/kyt_box.h"
#include "model/class_registry.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/column_cache.h"
#include "ui/browser/row_layout.h"
#include "ui/browser/visible_items.h"

namespace kyt::test {
namespace {

// Throws from GetParamDefs, so the cache must answer with no set or cell for it.
class FailingItem : public TTestItem {
 public:
  int GetParamDefs(TLParamDef&, const TParamsOpt&) override { throw std::runtime_error("broken"); }
};

// A name column of 100 and two word fields. In a built set the name column's width reads 116, as
// the RowLayout test notes.
std::vector<TestColumn> ThreeColumns() {
  return {{FK_Text, 0, "Name", 100}, {FK_Word, LevelField, "Level", 50}, {FK_Word, UniverseField, "Universe", 40}};
}

TEST(ColumnCache, ObjectsOfOneClassShareASetThatTakesEachOnesDescriptorsButKeepsItsWidths) {
  TColumnColl cache;
  TTestItem first, second;
  first.Columns = ThreeColumns();
  second.Columns = ThreeColumns();
  second.Columns[1].Caption = "Dimmer";
  second.Columns[1].Width = 999;

  // The first lookup for slot 0 builds the shared set from first's descriptors.
  TColumndefs* set = cache.SetFor(0, &first, false);
  ASSERT_NE(set, nullptr);
  set->At(1)->Descriptor.Width = 70;  // as a user's resize leaves it
  // second has the same class and column count, so it gets the same set: caption and object come
  // from second, its width of 999 is ignored, and 70 stays.
  EXPECT_EQ(cache.SetFor(1, &second, false), set);
  EXPECT_EQ(set->At(1)->Descriptor.Caption, "Dimmer");
  EXPECT_EQ(set->At(1)->Descriptor.Obj, &second);
  EXPECT_EQ(set->At(1)->Descriptor.Width, 70);
  // The left edge of column 2 is the sum of the widths before it: 116 + 70.
  EXPECT_EQ(set->At(2)->Left, 116 + 70);
}

TEST(ColumnCache, AnotherDescriptorCountGetsAnotherSetWithItsOwnWidths) {
  TColumnColl cache;
  TTestItem item;
  item.Columns = ThreeColumns();
  TColumndefs* three = cache.SetFor(0, &item, false);
  three->At(2)->Descriptor.Width = 77;
  item.Columns.pop_back();
  // With two descriptors the class needs another set. The three-column set keeps its 77 and is
  // found again once the item has three columns.
  TColumndefs* two = cache.SetFor(0, &item, true);
  ASSERT_NE(two, nullptr);
  EXPECT_NE(two, three);
  EXPECT_EQ(two->Count(), 2);
  item.Columns = ThreeColumns();
  EXPECT_EQ(cache.SetFor(0, &item, true)->At(2)->Descriptor.Width, 77);
}

TEST(ColumnCache, AnObjectWithoutDescriptorsOrWithFailingOnesHasNoSet) {
  TColumnColl cache;
  TTestItem empty;
  empty.Columns.clear();
  FailingItem failing;
  // Having no descriptors and having descriptors that throw both give nullptr, and CellFor on the
  // failing item gives nullptr too.
  EXPECT_EQ(cache.SetFor(0, &empty, false), nullptr);
  EXPECT_EQ(cache.SetFor(0, &failing, false), nullptr);
  EXPECT_EQ(cache.CellFor(0, &failing, false, 0), nullptr);
}

TEST(ColumnCache, TheHookMaySupplyDescriptorsInsteadOfTheObject) {
  TColumnColl cache;
  TTestItem item;
  // The hook fills the list itself and clears doDefault, so the object's GetParamDefs is not
  // called and DescriptorQueries stays 0.
  cache.SetOnGetPDef([](TVornObject* object, TLParamDef& list, TParamsOpt& options, bool& doDefault, std::uint32_t) {
    AddParamDef(list, 0, FK_Text, 0, "From hook", 80, 0, 0, 0, nullptr, object);
    options.Sortable = {0};
    doDefault = false;
    return 1;
  });
  TColumndefs* set = cache.SetFor(0, &item, false);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->At(0)->Descriptor.Caption, "From hook");
  EXPECT_TRUE(set->IsSortable(0));
  EXPECT_EQ(item.DescriptorQueries, 0);
}

TEST(ColumnCache, UnforcedLookupsAskTheObjectOnlyOnceInARow) {
  TColumnColl cache;
  TTestItem a, b;
  cache.SetFor(0, &a, false);
  // The same object twice in a row: the second unforced lookup reuses the set without asking
  // again.
  cache.SetFor(0, &a, false);
  EXPECT_EQ(a.DescriptorQueries, 1);
  cache.SetFor(0, &b, false);  // b's descriptors now fill the shared set
  // b filled the shared set last, so a is asked again.
  cache.SetFor(0, &a, false);
  EXPECT_EQ(a.DescriptorQueries, 2);
  // A forced lookup asks even though a was the last object asked.
  cache.SetFor(0, &a, true);
  EXPECT_EQ(a.DescriptorQueries, 3);
}

TEST(ColumnCache, MainColumnWidthSpreadsToEverySetShowingTheSameFieldOthersOnlyWithinTheClass) {
  TColumnColl cache;
  TTestItem item;
  TOtherItem other;
  item.Columns = other.Columns = ThreeColumns();
  TColumndefs* itemSet = cache.SetFor(0, &item, false);
  TColumndefs* otherSet = cache.SetFor(0, &other, false);

  // The last argument marks a main-column resize: the width of 150 reaches TOtherItem's set too,
  // moving that set's column 1 to Left 150.
  cache.ResizeColumn(*itemSet, 0, 150, true);
  EXPECT_EQ(otherSet->At(0)->Descriptor.Width, 150);
  EXPECT_EQ(otherSet->At(1)->Left, 150);

  // A non-main column stays within its class, so the other set's Level keeps its 50.
  cache.ResizeColumn(*itemSet, 1, 90, false);
  EXPECT_EQ(itemSet->At(1)->Descriptor.Width, 90);
  EXPECT_EQ(otherSet->At(1)->Descriptor.Width, 50);
}

TEST(ColumnCache, SortColumnIsSharedByTheSetsOfOneClass) {
  TColumnColl cache;
  TTestItem item;
  TOtherItem other;
  item.Columns = ThreeColumns();
  other.Columns = ThreeColumns();
  TColumndefs* three = cache.SetFor(0, &item, false);
  TColumndefs* otherSet = cache.SetFor(0, &other, false);
  // Sort column 2 on item's three-column set. A forced lookup then gives item a two-column set
  // that still reports 2, while TOtherItem's set keeps -1.
  cache.SetSortColumn(*three, 2);
  item.Columns.pop_back();
  EXPECT_EQ(cache.SetFor(0, &item, true)->SortColumn(), 2) << "a new set of the class takes it over";
  EXPECT_EQ(otherSet->SortColumn(), -1);
}

TEST(RowLayout, OtherColumnsShiftByTheRowsIndentAndScaleWithZoom) {
  TTestItem item;
  item.Columns = ThreeColumns();
  TLParamDef list;
  item.GetParamDefs(list, {});
  TColumndefs set(typeid(TTestItem));
  set.CreateFrom(list, 3);  // widths 116, 50, 40

  // Arguments are set, column, indent and zoom. The indent is added but not scaled: the main
  // column spans 0 to 116 + 20 = 136. At 200 %, column 1 starts at 20 + 2 × 116 = 252, and column
  // 2 ends at 20 + 2 × (116 + 50 + 40) = 432.
  EXPECT_EQ(ColumnSpan(set, 0, 20, 100).Left, 0);
  EXPECT_EQ(ColumnSpan(set, 0, 20, 100).Right, 136);
  EXPECT_EQ(ColumnSpan(set, 1, 20, 100).Left, 136);
  EXPECT_EQ(ColumnSpan(set, 1, 20, 200).Left, 252);
  EXPECT_EQ(ColumnSpan(set, 2, 20, 200).Right, 432);

  // At 100 % with indent 20, column 0 covers 0–135, column 1 136–185 and column 2 186–225; x 226
  // is past 20 + 116 + 50 + 40.
  const std::pair<int, int> hits[] = {{0, 0}, {135, 0}, {136, 1}, {185, 1}, {186, 2}, {225, 2}, {226, NoColumnHit}};
  for (const auto& [x, column] : hits) EXPECT_EQ(HitColumn(set, x, 20, 100), column) << "x = " << x;

  // Hiding column 1 and recomputing the lefts empties its span, so x 140 now hits column 2.
  set.At(1)->Hidden = true;
  set.ComputeLefts();
  EXPECT_TRUE(ColumnSpan(set, 1, 20, 100).Empty());
  EXPECT_EQ(HitColumn(set, 140, 20, 100), 2);
}

TEST(VisibleItems, EveryMatchingCellOfTheObjectIsRepaintedAndNoOther) {
  TTestItem a, b;
  TVisibleColl items;
  items.Add({&a, nullptr, {0, 0, 100, 18}, 0, 0});
  items.Add({&a, nullptr, {100, 0, 150, 18}, BitSet(ST_2), 0});
  items.Add({&a, nullptr, {150, 0, 200, 18}, BitSet(ST_2), BitSet(DT_1)});
  items.Add({&b, nullptr, {0, 18, 200, 36}, BitSet(ST_2), 0});

  TPixelRect pending;
  // ST_3 matches no cell of a, so nothing is collected and false comes back.
  EXPECT_FALSE(items.CollectRepaint(&a, BitSet(ST_3), 0, false, pending));
  EXPECT_TRUE(pending.Empty());
  // Both cells watching the bit are stale after the change, not only the rightmost.
  EXPECT_TRUE(items.CollectRepaint(&a, BitSet(ST_2), 0, false, pending));
  EXPECT_EQ(pending, (TPixelRect{100, 0, 200, 18}));

  pending = {};
  // The true flag repaints every cell of a whatever its masks, giving their union; b's row stays
  // out.
  items.CollectRepaint(&a, 0, 0, true, pending);
  EXPECT_EQ(pending, (TPixelRect{0, 0, 200, 18}));
}

TEST(CellText, DefinitionsDecideWhatACellSays) {
  TTestItem item;
  item.SetName("lamp");
  item.Universe = 0;
  item.Columns = {{FK_Text, 0, "Name", 100},
                  {FK_Word, UniverseField, "Universe", 50, 0, 0, 0, 1},
                  {FK_Word, UniverseField, "Raw", 50}};
  TLParamDef list;
  item.GetParamDefs(list, {});
  // Column 1 has OneBased set, so a stored 0 reads as 1, while column 2 shows the raw 0.
  const TColumnDef oneBased{list[1]};
  const TColumnDef raw{list[2]};
  EXPECT_EQ(CellText(&item, &oneBased, 1, {}), "1");
  EXPECT_EQ(CellText(&item, &raw, 2, {}), "0");
  // With no definition the cell says ---.
  EXPECT_EQ(CellText(&item, nullptr, 3, {}), "---");

  // An empty name in the main column falls back to the caption.
  TTestItem unnamed;
  TLParamDef nameList;
  AddParamDef(nameList, 0, FK_Text, 0, "Name", 100, 0, 0, 0, nullptr, &unnamed);
  const TColumnDef name{nameList[0]};
  EXPECT_EQ(CellText(&unnamed, &name, 0, {}), unnamed.GetCaption());
  EXPECT_FALSE(unnamed.GetCaption().empty());
  // The caption fallback applies only to column 0: at column 1 the same empty name gives an empty
  // string.
  EXPECT_EQ(CellText(&unnamed, &name, 1, {}), "");
}

TEST(CellText, ANodeWithChangesToSaveIsRedWithABoldStatus) {
  Owned<TKytBox> owned = MakeOwned<TKytBox>(KytModel::Kyt2_10, "00:00:01");
  TKytBox& node = *owned;
  TLParamDef list;
  AddParamDef(list, 0, FK_Text, 0, "Name", 100, PO_Bold, 0, 0, nullptr, &node);
  AddParamDef(list, 1, FK_Special, 3, "Status", 100, 0, 0, 0, nullptr, &node);
  const TColumnDef name{list[0]};
  const TColumnDef status{list[1]};
  // Before any status reply, the name column is bold through PO_Bold and has no alert, and the
  // status column is not bold.
  EXPECT_TRUE(CellStyle(name).Bold);
  EXPECT_FALSE(CellStyle(name).Alert);
  EXPECT_FALSE(CellStyle(status).Bold);

  KytStatusReply reply;
  reply.Ports.resize(2);
  reply.SavePending = 1;
  // A reply with two ports and SavePending set makes SavePending() true; after that both columns
  // are drawn as alert, and the status column is bold as well.
  node.ApplyStatusReply(reply);
  ASSERT_TRUE(node.SavePending());
  EXPECT_TRUE(CellStyle(name).Alert);
  EXPECT_TRUE(CellStyle(status).Bold);
  EXPECT_TRUE(CellStyle(status).Alert);
}

}  // namespace
}  // namespace kyt::test
