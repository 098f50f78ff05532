// The field-bound edit, combo box and check box on a small object: they show what the object
// reports, write through its checked edit entry, and follow its notifications.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QTest>
#include <vector>

#include "controls_test_support.h"
#include "model/announce.h"
#include "model/vorn_object.h"
#include "notify/listener_registry.h"
#include "ui/controls/field_check_box.h"
#include "ui/controls/field_combo_box.h"
#include "ui/controls/field_edit.h"
#include "ui/controls/up_down.h"
#include "ui/controls/vorn_edit.h"

namespace kyt::test {
namespace {

// The one field id the holder answers for. Every kind below shares it, so a control's kind alone
// picks which member it reaches.
constexpr int ValueField = 1;
// The only word value ValidateFieldChange refuses, and only for a plain write, never for an
// increment.
constexpr std::uint16_t RefusedWord = 999;

// An object with one field of each kind the controls are tested on. It refuses the word 999 and
// can hold back the announcement of accepted changes, as a node does until it replies.
class TFieldHolder : public TVornObject {
 public:
  std::uint8_t Byte = 0;
  std::uint16_t Word = 0;
  std::int32_t Integer = 0;
  std::uint8_t Choice = 0;
  std::uint8_t Flag = 0;
  // Counts every SetField call, including those made through Report, so a test reads it as the
  // number of writes since setup.
  int Writes = 0;
  int WholeObjectChanges = 0;  // FieldChanged calls that name no single field
  bool HoldBack = false;  // accepted changes are announced only by AnnounceHeldBack

  // Calls the base FieldChanged directly, past the override below, so HoldBack never makes this
  // announcement quiet; it names no single field.
  void AnnounceHeldBack() { TVornObject::FieldChanged(FK_Undefined, 0, false); }
  // Counts whole-object announcements. While HoldBack is set, every announcement is made quiet, so
  // listeners hear nothing until AnnounceHeldBack.
  void FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) override {
    if (kind == FK_Undefined) ++WholeObjectChanges;
    TVornObject::FieldChanged(kind, fieldId, quiet || HoldBack);
  }

  // Maps ValueField to one member per kind. Any other id or kind falls through to the base object,
  // which is how the name edit below reaches the name with id 0.
  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override {
    if (fieldId != ValueField) return TVornObject::FieldAddress(kind, fieldId);
    switch (kind) {
      case FK_Byte: return &Byte;
      case FK_Word: return &Word;
      case FK_Integer: return &Integer;
      case FK_ByteKind: return &Choice;
      case FK_Bool: return &Flag;
      default: return TVornObject::FieldAddress(kind, fieldId);
    }
  }
  // Refuses 999 only when the change is not an increment. Every other value goes on to the base
  // check.
  bool ValidateFieldChange(bool increment, TSFieldKind kind, const void* value, std::int32_t fieldId) override {
    if (!increment && kind == FK_Word && *static_cast<const std::uint16_t*>(value) == RefusedWord) return false;
    return TVornObject::ValidateFieldChange(increment, kind, value, fieldId);
  }
  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override {
    ++Writes;
    TVornObject::SetField(kind, fieldId, broadcast, value);
  }
  // Gives three choices, valued 0 to 2, for FK_ByteKind. Other kinds get the base list.
  TChoiceList GetFieldItems(TSFieldKind kind, std::int32_t fieldId) override {
    if (kind != FK_ByteKind) return TVornObject::GetFieldItems(kind, fieldId);
    return {{"Off", 0, nullptr}, {"Low", 1, nullptr}, {"High", 2, nullptr}};
  }
  // Names the values 0, 1 and 2 as in the list above. Any value outside that range, or any other
  // kind, gives an empty string.
  std::string FormatChoice(TSFieldKind kind, std::int32_t, std::int32_t value, std::int32_t) override {
    if (kind != FK_ByteKind) return {};
    const char* names[] = {"Off", "Low", "High"};
    return value >= 0 && value < 3 ? names[value] : "";
  }
};

class FieldControlsTest : public ControlsTest {
 protected:
  // A fresh holder for each test, named so that the name edit has text to show.
  void SetUp() override {
    ControlsTest::SetUp();
    holder = MakeOwned<TFieldHolder>();
    holder->SetName("holder");
  }
  // Resets the holder before the base teardown uninstalls the notification layer, the reverse of
  // the order in SetUp.
  void TearDown() override {
    holder.reset();
    ControlsTest::TearDown();
  }

  // Sets a field as a reply from the outside world would, announcing the change.
  template <class T>
  void Report(TSFieldKind kind, T value) {
    // Passes broadcast false, yet listeners still hear the change through FieldChanged, as the
    // text checks after each Report show.
    holder->SetField(kind, ValueField, false, &value);
  }

  // The edit is left unbound, so each test can set the holder's starting value before binding.
  std::unique_ptr<TsaEdit> MakeEdit(TSFieldKind kind) {
    auto edit = std::make_unique<TsaEdit>(Listeners(), StatusList());
    edit->SetFieldKind(kind);
    edit->SetFieldId(ValueField);
    return edit;
  }

  // Selecting all first makes the keystrokes replace the edit's text instead of adding to it.
  void Type(QLineEdit& edit, const QString& text) {
    edit.selectAll();
    QTest::keyClicks(&edit, text);
  }

  Owned<TFieldHolder> holder;
};

// Only binding registers the edit as a listener. Unbinding removes it and clears the text.
TEST_F(FieldControlsTest, AControlListensOnlyWhileBound) {
  auto edit = MakeEdit(FK_Word);
  EXPECT_FALSE(Listeners().IsRegistered(edit.get()));
  edit->Bind(holder.get());
  EXPECT_TRUE(Listeners().IsRegistered(edit.get()));
  edit->Bind(nullptr);
  EXPECT_FALSE(Listeners().IsRegistered(edit.get()));
  EXPECT_EQ(edit->text(), "");

  edit->Bind(holder.get());
  // The edit is destroyed while still bound, and its destruction has to leave the registry empty.
  edit.reset();
  EXPECT_EQ(Listeners().Count(), 0u);
}

TEST_F(FieldControlsTest, EditShowsTheObjectsValueAndWritesWhatWasTypedOnEnter) {
  holder->Word = 12;
  auto edit = MakeEdit(FK_Word);
  edit->Bind(holder.get());
  EXPECT_EQ(edit->text(), "12");

  Type(*edit, "40");
  QTest::keyClick(edit.get(), Qt::Key_Return);
  EXPECT_EQ(holder->Word, 40);
  EXPECT_EQ(edit->text(), "40");

  // A second Enter finds nothing new to write.
  QTest::keyClick(edit.get(), Qt::Key_Return);
  EXPECT_EQ(holder->Writes, 1);
}

TEST_F(FieldControlsTest, ARefusedValueBringsTheObjectsValueBack) {
  holder->Word = 12;
  auto edit = MakeEdit(FK_Word);
  edit->Bind(holder.get());
  // 999 reads as a word, but the holder refuses it. Commit returns false, nothing is written, and
  // the text returns to the object's 12.
  Type(*edit, QString::number(RefusedWord));
  EXPECT_FALSE(edit->Commit());
  EXPECT_EQ(holder->Writes, 0);
  EXPECT_EQ(edit->text(), "12");
}

TEST_F(FieldControlsTest, UnreadableTextWritesNothingAndStaysAsTyped) {
  auto edit = MakeEdit(FK_Byte);
  edit->Bind(holder.get());
  // 300 does not fit a byte, so the text never becomes a value. Nothing is written and the text
  // stays for the user to correct. Escape then shows the object's 0.
  Type(*edit, "300");
  EXPECT_FALSE(edit->Commit());
  EXPECT_EQ(holder->Writes, 0);
  EXPECT_EQ(edit->text(), "300");
  QTest::keyClick(edit.get(), Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "0");
}

TEST_F(FieldControlsTest, TypingSurvivesDataChangesAndEscapeShowsTheObject) {
  auto edit = MakeEdit(FK_Word);
  edit->Bind(holder.get());
  Report<std::uint16_t>(FK_Word, 5);
  EXPECT_EQ(edit->text(), "5");

  Type(*edit, "77");
  // While typed text is pending, a report from the object leaves it alone. Escape drops it and
  // shows the latest report, 6 rather than 5.
  Report<std::uint16_t>(FK_Word, 6);
  EXPECT_EQ(edit->text(), "77");
  QTest::keyClick(edit.get(), Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "6");
}

TEST_F(FieldControlsTest, ZeroAsOneShowsAndWritesOneHigher) {
  holder->Integer = 4;
  auto edit = MakeEdit(FK_Integer);
  // With ZeroAsOne the edit shows one more than the field: 4 shows as 5, and a typed 9 is written
  // as 8.
  edit->SetZeroAsOne(true);
  edit->Bind(holder.get());
  EXPECT_EQ(edit->text(), "5");
  Type(*edit, "9");
  EXPECT_TRUE(edit->Commit());
  EXPECT_EQ(holder->Integer, 8);
}

TEST_F(FieldControlsTest, TheNameEditFollowsRenames) {
  auto edit = MakeEdit(FK_Text);
  edit->SetFieldId(0);  // the object's name
  edit->Bind(holder.get());
  EXPECT_EQ(edit->text(), "holder");
  // The rename reaches the edit by notification alone, with no call on the edit.
  holder->SetName("renamed");
  EXPECT_EQ(edit->text(), "renamed");
  Type(*edit, "typed");
  QTest::keyClick(edit.get(), Qt::Key_Return);
  EXPECT_EQ(holder->GetName(), "typed");
}

TEST_F(FieldControlsTest, TheWheelStepsTheFieldOnlyWithWheelInc) {
  holder->Word = 10;
  TVornEdit edit(Listeners(), StatusList());
  edit.SetFieldKind(FK_Word);
  edit.SetFieldId(ValueField);
  edit.Bind(holder.get());
  edit.resize(80, 20);
  // Sends one vertical wheel notch of 120 units to the edit; a positive delta turns up.
  auto turn = [&](int delta) {
    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&edit, &wheel);
  };
  // Without WheelInc the wheel leaves the field alone.
  turn(120);
  EXPECT_EQ(holder->Word, 10);
  edit.SetWheelInc(true);
  // Two notches up and one down: 10 + 2 − 1 = 11, and the text follows.
  turn(120);
  turn(120);
  turn(-120);
  EXPECT_EQ(holder->Word, 11);
  EXPECT_EQ(edit.text(), "11");
}

TEST_F(FieldControlsTest, DraggingWithTheRightButtonStepsByTheVerticalMovement) {
  holder->Word = 10;
  QWidget window;
  // Parented to a shown window so that the mapping to and from global positions is real. The
  // window deletes the edit.
  auto* edit = new TVornEdit(Listeners(), StatusList(), &window);
  edit->SetFieldKind(FK_Word);
  edit->SetFieldId(ValueField);
  edit->Bind(holder.get());
  edit->resize(80, 20);
  window.show();
  const QPoint origin = edit->mapToGlobal(QPoint(10, 10));
  auto send = [&](QEvent::Type type, QPoint offset, Qt::MouseButton button, Qt::MouseButtons held) {
    const QPoint global = origin + offset;
    QMouseEvent event(type, QPointF(edit->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &event);
  };
  // Each drag presses, starts with a zero move at the origin, moves by the given offsets from the
  // origin, and releases at the origin.
  auto drag = [&](std::initializer_list<QPoint> moves) {
    send(QEvent::MouseButtonPress, {}, Qt::RightButton, Qt::RightButton);
    send(QEvent::MouseMove, {}, Qt::NoButton, Qt::RightButton);  // the drag starts here
    for (QPoint move : moves) send(QEvent::MouseMove, move, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {}, Qt::RightButton, Qt::NoButton);
  };

  drag({{0, -3}, {0, 1}});
  EXPECT_FALSE(edit->WheelInc());
  EXPECT_EQ(holder->Word, 10);  // without WheelInc the right button does not drag

  edit->SetWheelInc(true);
  // A purely horizontal move steps nothing, and with no step the release announces nothing.
  drag({{4, 0}});  // sideways only
  EXPECT_EQ(holder->Word, 10);
  EXPECT_EQ(holder->WholeObjectChanges, 0);

  drag({{0, -3}, {2, 1}});  // up three, then down one: each move counts from where the drag began
  // An upward offset adds: the move to −3 adds three, the move to +1 takes one away, and the
  // sideways part is ignored, so 10 becomes 12.
  EXPECT_EQ(holder->Word, 12);
  EXPECT_EQ(holder->WholeObjectChanges, 1);  // once, at the release
  EXPECT_EQ(edit->text(), "12");
  // After the release no widget holds the mouse grab.
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST_F(FieldControlsTest, AnUpDownBesideTheEditStepsItsField) {
  holder->Word = 7;
  QWidget window;
  auto* edit = new TVornEdit(Listeners(), StatusList(), &window);
  edit->SetFieldKind(FK_Word);
  edit->SetFieldId(ValueField);
  edit->SetZeroAsOne(true);
  auto* upDown = new TUpDown(&window);
  // The range leaves room for 1000, the arrow position one above the refused 999.
  upDown->SetRange(0, 1000);
  // The arrows are linked before binding, and binding still sets them from the object, as the next
  // check shows.
  upDown->SetAssociate(edit);
  edit->Bind(holder.get());
  ASSERT_EQ(edit->UpDown(), upDown);
  EXPECT_EQ(upDown->Position(), 8);  // one higher, as the text shows it
  EXPECT_EQ(edit->text(), "8");

  // The arrows go from 8 to 9, and ZeroAsOne writes 9 − 1 = 8.
  upDown->Step(1);
  EXPECT_EQ(holder->Word, 8);
  EXPECT_EQ(edit->text(), "9");

  // A value the object refuses brings the object's value back to text and arrows.
  holder->Word = RefusedWord - 1;
  // Refresh shows the directly set 998 as 999. The step to 1000 would write 999, which the holder
  // refuses as a plain write. The field stays 998, and the text and arrows return to 999.
  edit->Refresh();
  upDown->Step(1);
  EXPECT_EQ(holder->Word, RefusedWord - 1);
  EXPECT_EQ(upDown->Position(), RefusedWord);
  EXPECT_EQ(edit->text(), QString::number(RefusedWord));

  window.show();
  // Hiding the edit hides its up-down too.
  edit->setVisible(false);
  EXPECT_FALSE(upDown->isVisible());
}

TEST_F(FieldControlsTest, AnEditLetsGoOfAnObjectBeingDeleted) {
  auto edit = MakeEdit(FK_Word);
  edit->Bind(holder.get());
  // Deleting the bound holder must unbind the edit, end its listening and clear its text.
  holder.reset();
  EXPECT_EQ(edit->BoundObject(), nullptr);
  EXPECT_FALSE(Listeners().IsRegistered(edit.get()));
  EXPECT_EQ(edit->text(), "");
}

TEST_F(FieldControlsTest, ComboListsTheChoicesAndSelectsTheObjectsValue) {
  holder->Choice = 2;
  TsaComboBox combo(Listeners(), StatusList());
  combo.SetFieldKind(FK_ByteKind);
  combo.SetFieldId(ValueField);
  // Binding fills the list from GetFieldItems and selects the entry whose value is the field's 2.
  combo.Bind(holder.get());
  ASSERT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.currentText(), "High");

  Report<std::uint8_t>(FK_ByteKind, 1);
  EXPECT_EQ(combo.currentText(), "Low");

  combo.SetFieldKind(FK_Text);  // not a choice kind: ignored
  EXPECT_EQ(combo.FieldKind(), FK_ByteKind);

  // Unbinding empties the list.
  combo.Bind(nullptr);
  EXPECT_EQ(combo.count(), 0);
}

TEST_F(FieldControlsTest, ComboWritesTheChosenEntryAndClosingWithEscapeWritesNothing) {
  TsaComboBox combo(Listeners(), StatusList());
  combo.SetFieldKind(FK_ByteKind);
  combo.SetFieldId(ValueField);
  combo.Bind(holder.get());
  combo.show();

  combo.showPopup();
  // Escape closes the popup without a write. processEvents lets the popup finish closing before
  // the checks.
  QTest::keyClick(combo.view(), Qt::Key_Escape);
  QCoreApplication::processEvents();
  EXPECT_EQ(holder->Writes, 0);
  EXPECT_EQ(combo.currentText(), "Off");

  combo.showPopup();
  // Choosing row 2 and pressing Return writes its value exactly once.
  combo.view()->setCurrentIndex(combo.model()->index(2, 0));
  QTest::keyClick(combo.view(), Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_EQ(holder->Choice, 2);
  EXPECT_EQ(holder->Writes, 1);
  EXPECT_EQ(combo.currentText(), "High");
}

TEST_F(FieldControlsTest, ComboHandsTheChoiceToOnSetFieldInsteadOfTheObject) {
  TsaComboBox combo(Listeners(), StatusList());
  combo.SetFieldKind(FK_ByteKind);
  combo.SetFieldId(ValueField);
  combo.Bind(holder.get());
  std::vector<std::int32_t> handed;
  // With OnSetField set, Commit hands the chosen value to this handler, which returns true. The
  // object is never written, so afterwards the combo shows the object's value again.
  combo.OnSetField = [&](QWidget*, TVornObject* object, const TFieldValue& value, std::uint32_t fieldId,
                         TSFieldKind kind) {
    EXPECT_EQ(object, holder.get());
    EXPECT_EQ(fieldId, static_cast<std::uint32_t>(ValueField));
    EXPECT_EQ(kind, FK_ByteKind);
    handed.push_back(std::get<std::uint8_t>(value.Value()));
    return true;
  };
  combo.setCurrentIndex(1);
  EXPECT_TRUE(combo.Commit());
  EXPECT_EQ(handed, std::vector<std::int32_t>{1});
  EXPECT_EQ(holder->Writes, 0);
  EXPECT_EQ(combo.currentText(), "Off");  // the object still says Off
}

TEST_F(FieldControlsTest, CheckBoxRequestsTheBitAndShowsItOnlyOnceTheObjectSaysSo) {
  holder->Byte = 0x05;
  holder->HoldBack = true;
  TsaCheckBox box(Listeners(), StatusList());
  box.SetFieldKind(FK_Byte);
  box.SetFieldId(ValueField);
  // Bit offset 3 ties the box to bit 3 of the byte, the 0x08 bit. With 0x05 that bit is clear, so
  // the box starts unchecked.
  box.SetBitOffset(3);
  box.Bind(holder.get());
  box.setText("Bit 3");
  box.adjustSize();
  box.show();
  EXPECT_FALSE(box.isChecked());

  // The click sets bit 3, so 0x05 becomes 0x0D. HoldBack makes the change quiet, so the box stays
  // unchecked until the held-back announcement.
  QTest::mouseClick(&box, Qt::LeftButton, {}, box.rect().center());
  EXPECT_EQ(holder->Byte, 0x0D);
  EXPECT_FALSE(box.isChecked());
  holder->AnnounceHeldBack();
  EXPECT_TRUE(box.isChecked());
}

TEST_F(FieldControlsTest, AMultiLineCheckBoxWrapsItsCaptionAndTakesClicksOnEveryLine) {
  TsaCheckBox box(Listeners(), StatusList());
  box.SetFieldKind(FK_Bool);
  box.SetFieldId(ValueField);
  box.Bind(holder.get());
  box.setText("Switch the port off while the node restarts after a firmware update");
  // The single-line height, measured before multi-line mode is turned on, for the comparison
  // below.
  const int oneLine = box.sizeHint().height();
  box.SetMultiLine(true);
  // At a width of 120 pixels the long caption wraps to three or more lines.
  const int wrapped = box.heightForWidth(120);
  EXPECT_GE(wrapped, 3 * box.fontMetrics().height());
  box.resize(120, wrapped);
  box.show();
  EXPECT_GT(wrapped, oneLine);

  // A click at the far end of the last wrapped line still toggles the box, setting Flag to 1.
  QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(110, wrapped - 3));  // the far end of the last line
  EXPECT_EQ(holder->Flag, 1);
}

TEST_F(FieldControlsTest, GraphicComboEntriesAreAtLeastThirtyTwoPixelsHigh) {
  TsaComboBox combo(Listeners(), StatusList());
  // Plain text items with no field bound, so only the field kind decides the entry height.
  combo.addItems({"Spot", "Wash"});
  const auto entryHeight = [&] { return combo.view()->sizeHintForRow(0); };
  EXPECT_LT(entryHeight(), TsaComboBox::GraphicItemHeight);
  // FK_Graphic turns graphic mode on and raises the entries to at least GraphicItemHeight. Any
  // other kind turns it off again.
  combo.SetFieldKind(FK_Graphic);
  EXPECT_TRUE(combo.GraphicMode());
  EXPECT_GE(entryHeight(), TsaComboBox::GraphicItemHeight);
  combo.SetFieldKind(FK_ByteKind);
  EXPECT_FALSE(combo.GraphicMode());
  EXPECT_LT(entryHeight(), TsaComboBox::GraphicItemHeight);
}

}  // namespace
}  // namespace kyt::test
