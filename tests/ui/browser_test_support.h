#pragma once
// Small object classes and a fixture for the browser's widget tests: a notification layer that
// delivers at once on the test thread, fake timers on a manual clock, and a shown browser.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "model/real_time.h"
#include "model/vorn_object.h"
#include "notify/notification_center.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "ui/browser/browser_tree.h"
#include "ui/browser/vorn_browser.h"

namespace kyt::test {

// One column a test object describes itself with.
struct TestColumn {
  TSFieldKind Kind = FK_Text;
  int FieldId = 0;
  std::string Caption;
  int Width = 60;
  std::uint32_t Options = 0;
  std::uint32_t StatusMask = 0;
  std::uint8_t BitNumber = 0;
  std::uint8_t OneBased = 0;
  bool OtherObject = false;  // the field belongs to the item's FieldHolder, not the item
};

// Field ids of the test items.
inline constexpr int LevelField = 1;     // FK_Word
inline constexpr int UniverseField = 2;  // FK_Word
inline constexpr int FlagField = 1;      // FK_Bool
inline constexpr int OtherFlagField = 2; // FK_Bool
inline constexpr int ColourField = 1;    // FK_Color
inline constexpr int CommandField = 1;   // FK_Special, runs a command when written

// A real-time object with a few fields, described by whatever columns the test gives it.
class TTestItem : public TRealTime {
 public:
  std::vector<TestColumn> Columns{{FK_Text, 0, "Name", 100}};
  TVornObject* FieldHolder = nullptr;
  std::uint16_t Level = 0;
  std::uint16_t Universe = 0;
  std::uint8_t Flag = 0;
  std::uint8_t OtherFlag = 0;
  TColorValue Colour;
  int CommandsRun = 0;
  int DescriptorQueries = 0;
  TFieldEmphasis LevelEmphasis;  // how the item wants its level cell drawn

  int GetParamDefs(TLParamDef& list, const TParamsOpt&) override {
    ++DescriptorQueries;
    for (std::size_t i = 0; i < Columns.size(); ++i) {
      const TestColumn& c = Columns[i];
      AddParamDef(list, static_cast<int>(i), c.Kind, c.FieldId, c.Caption, c.Width, c.Options, c.StatusMask, 0,
                  c.OtherObject ? FieldHolder : nullptr);
      list[i].BitNumber = c.BitNumber;
      list[i].OneBased = c.OneBased;
    }
    return static_cast<int>(Columns.size());
  }

  TFieldEmphasis FieldEmphasis(TSFieldKind kind, std::int32_t fieldId) override {
    return kind == FK_Word && fieldId == LevelField ? LevelEmphasis : TFieldEmphasis{};
  }

  void* FieldAddress(TSFieldKind kind, std::int32_t fieldId) override {
    if (kind == FK_Word && fieldId == LevelField) return &Level;
    if (kind == FK_Word && fieldId == UniverseField) return &Universe;
    if (kind == FK_Bool && fieldId == FlagField) return &Flag;
    if (kind == FK_Bool && fieldId == OtherFlagField) return &OtherFlag;
    if (kind == FK_Color && fieldId == ColourField) return &Colour;
    return TRealTime::FieldAddress(kind, fieldId);
  }

  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) override {
    if (kind == FK_Special && fieldId == CommandField) return "Run";
    return TRealTime::GetFieldText(kind, fieldId, a, number);
  }

  void SetField(TSFieldKind kind, std::int32_t fieldId, bool broadcast, const void* value) override {
    if (kind == FK_Special && fieldId == CommandField) {
      ++CommandsRun;
      return;
    }
    TRealTime::SetField(kind, fieldId, broadcast, value);
  }
};

// A second class, so rows of two classes can stand under one header.
class TOtherItem : public TTestItem {};

// Makes an item with a name and adds it under the owner (announced unless told otherwise).
template <class T = TTestItem>
T* AddItem(TVornObject* owner, const std::string& name, bool announce = true) {
  T* item = Create<T>();
  item->SetName(name);
  owner->EnsureSubObjects();
  owner->AddSub(item, announce);
  return item;
}

class BrowserTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();

  void SetUp() override;
  void TearDown() override;

  // A root item with `count` children named "c0", "c1", ...
  TTestItem* MakeRoot(int count);
  void ShowRoot(TVornObject* root);

  TBrowserTree& Tree() { return *browser->Tree(); }
  // Paints the tree's view into an image, as a real paint would.
  QImage Paint();
  // The objects of the rows on display, top to bottom.
  std::vector<TVornObject*> Rows();
  std::vector<std::string> RowNames();
  // Advances the fake clock, running the timers due on the way, then lets Qt paint.
  void AdvanceMs(std::int64_t ms);
  void Focus(TVornObject* object, int column = 0);

  platform::FakeDispatcher dispatcher;
  TNotificationCenter center{dispatcher};
  platform::ManualClock clock;
  platform::FakeTimerQueue timers{clock};
  std::unique_ptr<TVornBrowser> browser;
  Owned<TTestItem> root;
};

}  // namespace kyt::test
