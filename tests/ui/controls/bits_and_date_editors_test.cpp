// The bit-set and date editors: which bit a check writes, and the browser opening them for their
// cells.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <vector>

#include "controls_test_support.h"
#include "model/vorn_object.h"
#include "ui/browser/edit_link.h"
#include "ui/browser/vorn_browser.h"
#include "ui/controls/calendar_edit.h"
#include "ui/controls/check_list_combo.h"

namespace kyt::test {
namespace {

constexpr std::int32_t BitsField = 5 << 16;  // high word 5; the low word numbers the byte
constexpr std::int32_t DateField = 1;

// An object with two bytes of bits (sixteen named bits) and a date, both editable in place.
class TBitsHolder : public TVornObject {
 public:
  // Addressed by the low word of the field id, 0 or 1; FieldAddress sends any other id to the base
  // class.
  std::uint8_t Bytes[2] = {0, 0};
  double Date = 0;
  struct Write {
    std::int32_t FieldId;
    std::uint8_t Set;
    std::uint32_t Mask;
  };
  std::vector<Write> Writes;

  int GetParamDefs(TLParamDef& list, const TParamsOpt&) override {
    AddParamDef(list, 0, FK_Text, 0, "Name", 80);
    AddParamDef(list, 1, FK_ByteBits, BitsField, "Bits", 80, PO_Editable);
    AddParamDef(list, 2, FK_Date, DateField, "Date", 80, PO_Editable);
    return 3;
  }
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override {
    // Accepts ids whose high word is 5 and whose low word is below 2, and returns the matching
    // byte.
    if (kind == FK_ByteBits && (fieldId >> 16) == 5 && (fieldId & 0xFFFF) < 2) return &Bytes[fieldId & 0xFFFF];
    if (kind == FK_Date && fieldId == DateField) return &Date;
    return TVornObject::FieldAddress(kind, fieldId);
  }
  TChoiceList GetFieldItems(TSFieldKind kind, std::int32_t fieldId) override {
    if (kind != FK_ByteBits) return TVornObject::GetFieldItems(kind, fieldId);
    TChoiceList bits;
    // Sixteen entries with values 0 to 15 span both bytes, eight bits each.
    for (int i = 0; i < 16; ++i) bits.push_back({"Bit " + std::to_string(i + 1), i, nullptr});
    return bits;
  }
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override {
    if (kind == FK_ByteBits) {
      const auto& change = *static_cast<const TBitsChange*>(value);
      // Records each bit write before the base class applies it, so the test can check the field
      // id, the Set flag and the mask.
      Writes.push_back({fieldId, change.Set, change.Mask});
    }
    TVornObject::SetField(kind, fieldId, broadcast, value);
  }
};

class BitsAndDateEditorsTest : public ControlsTest {
 protected:
  void TearDown() override {
    holder.reset();
    ControlsTest::TearDown();
  }
  // Each test gets a fresh holder, and TearDown frees it before the base fixture's teardown.
  Owned<TBitsHolder> holder = MakeOwned<TBitsHolder>();
};

TEST_F(BitsAndDateEditorsTest, CheckingAnEntryWritesItsBitInItsByte) {
  TLMDVornCheckListCombo checks(Listeners(), StatusList());
  checks.SetFieldKind(FK_ByteBits);
  checks.SetFieldId(BitsField);
  checks.Bind(holder.get());
  ASSERT_EQ(checks.count(), 16);

  // Entry 9 is bit 9: byte 9 / 8 = 1 and mask 1 << (9 % 8) = 0x02, so the write goes to field (5
  // << 16) | 1 with Set 1, and the entry reads as checked.
  checks.ToggleItem(9);
  ASSERT_EQ(holder->Writes.size(), 1u);
  EXPECT_EQ(holder->Writes[0].FieldId, (5 << 16) | 1);
  EXPECT_EQ(holder->Writes[0].Mask, 0x02u);
  EXPECT_EQ(holder->Writes[0].Set, 1);
  EXPECT_EQ(holder->Bytes[1], 0x02);
  EXPECT_EQ(checks.itemData(9, Qt::CheckStateRole).toInt(), Qt::Checked);
}

TEST_F(BitsAndDateEditorsTest, TheDateEditShowsAndWritesDaysSinceDayZero) {
  // The date is stored as a count of days, and converting it there and back keeps the same day.
  holder->Date = DaysOfDate(QDate(2024, 3, 1));
  TLmdVornCalendarEdit calendar(Listeners(), StatusList());
  calendar.SetFieldId(DateField);
  calendar.Bind(holder.get());
  EXPECT_EQ(calendar.date(), QDate(2024, 3, 1));
  // Setting the editor's date writes the new day count back to the holder.
  calendar.setDate(QDate(2024, 3, 2));
  EXPECT_EQ(DateOfDays(holder->Date), QDate(2024, 3, 2));
  // 31 December 1899 is day 1 in this count.
  EXPECT_EQ(DaysOfDate(QDate(1899, 12, 31)), 1.0);
}

TEST_F(BitsAndDateEditorsTest, TheBrowserOpensTheEditorOfTheCellsKind) {
  TVornBrowser browser(Listeners(), StatusList(), timers);
  // Columns are turned on so the row has cells 1 and 2 to edit.
  browser.SetWithColumns(true);
  browser.resize(600, 200);
  browser.SetRootObject(holder.get());
  browser.show();
  TBrowserNode* row = browser.FindNode(holder.get());
  ASSERT_NE(row, nullptr);

  // Column 1 is the bit field, so editing there opens the check-list combo.
  browser.Tree()->SetFocus(row, 1);
  ASSERT_TRUE(browser.EditFocusedCell());
  EXPECT_NE(dynamic_cast<TLMDVornCheckListCombo*>(browser.EditLink()->Editor()), nullptr);

  browser.Tree()->SetFocus(row, 2);  // moving on ends the first edit
  ASSERT_TRUE(browser.EditFocusedCell());
  EXPECT_NE(dynamic_cast<QDateEdit*>(browser.EditLink()->Editor()), nullptr);
  // Cancelling closes the date editor and leaves no edit running.
  browser.CancelEditNode();
  EXPECT_FALSE(browser.IsEditing());
}

}  // namespace
}  // namespace kyt::test
