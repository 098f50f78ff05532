// Property frames: binding, following a replaced object, emptying when the object (or an owner)
// is deleted, rows of the all-properties frame reused in order, and the panel that shows the frame
// an object asks for.
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "../browser_test_support.h"
#include "model/announce.h"
#include "ui/controls/vorn_edit.h"
#include "ui/props/all_props_frame.h"
#include "ui/props/frame_registry.h"
#include "ui/props/one_prop_frame.h"

namespace kyt::test {
namespace {

// An item that is shown in the frame of all properties.
class TFramedItem : public TTestItem {
 public:
  TFrameClass PropertyFrameClass() override { return TFrameClass::AllProperties; }
};

std::vector<TestColumn> NumberedColumns(int count) {
  std::vector<TestColumn> columns{{FK_Text, 0, "Name", 100, 0x0001}};
  for (int i = 1; i < count; ++i) columns.push_back({FK_Word, LevelField, "Level " + std::to_string(i), 60});
  return columns;
}

class PropsFramesTest : public BrowserTest {
 protected:
  void SetUp() override {
    BrowserTest::SetUp();
    MakeRoot(0);
    owner = AddItem(root.get(), "owner", false);
    five = AddItem<TFramedItem>(owner, "five", false);
    five->Columns = NumberedColumns(5);
    three = AddItem<TFramedItem>(root.get(), "three", false);
    three->Columns = NumberedColumns(3);
    RegisterStandardFrames(registry);
  }

  TFrameContext context{center.Listeners(), center.StatusList(), timers, nullptr};
  TFrameRegistry registry{context};
  TTestItem* owner = nullptr;
  TFramedItem* five = nullptr;
  TFramedItem* three = nullptr;
};

TEST_F(PropsFramesTest, AllPropertiesFrameReusesItsRowsInOrder) {
  TallPropsFrm frame(context);
  EXPECT_EQ(frame.GetDescription(), "ClassName=TallPropsFrm,ObjectClass=0");
  frame.SetObject(five);
  ASSERT_EQ(frame.Rows().size(), 5u);
  const std::vector<TOnePropFrm*> before = frame.Rows();
  EXPECT_EQ(before[1]->Label()->text(), "Level 1");
  EXPECT_NE(qobject_cast<TVornEdit*>(before[0]->ValueControl()), nullptr);
  EXPECT_EQ(qobject_cast<QLineEdit*>(before[0]->ValueControl())->text(), "five");

  frame.SetObject(three);
  ASSERT_EQ(frame.Rows().size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(frame.Rows()[i], before[i]);
  EXPECT_EQ(qobject_cast<QLineEdit*>(frame.Rows()[0]->ValueControl())->text(), "three");

  QScrollArea* box = frame.ScrollBox();
  frame.SetObject(nullptr);
  EXPECT_TRUE(frame.Rows().empty());
  frame.SetObject(five);
  EXPECT_EQ(frame.ScrollBox(), box);
  ASSERT_EQ(frame.Rows().size(), 5u);
  EXPECT_EQ(frame.Rows()[4]->parentWidget(), box->widget());
}

TEST_F(PropsFramesTest, FrameFollowsAReplacementAndEmptiesOnDeletion) {
  TallPropsFrm frame(context);
  int told = 0;
  frame.OnObjectChanged = [&](TPropsFrame&) { ++told; };
  frame.SetObject(three);
  EXPECT_EQ(told, 1);

  Announce(vnExchanged, three, reinterpret_cast<std::intptr_t>(five));
  EXPECT_EQ(frame.Object(), five);
  EXPECT_EQ(frame.Rows().size(), 5u);
  EXPECT_EQ(told, 2);

  // Replacing an owner of the shown object leaves nothing to show.
  Announce(vnExchanged, owner, reinterpret_cast<std::intptr_t>(three));
  EXPECT_EQ(frame.Object(), nullptr);

  frame.SetObject(five);
  told = 0;
  root->DeleteSub(owner, true);  // the shown object goes with its owner
  EXPECT_EQ(frame.Object(), nullptr);
  EXPECT_TRUE(frame.Rows().empty());
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(center.Listeners().IsRegistered(&frame));
}

TEST_F(PropsFramesTest, DataChangesRefreshTheRows) {
  TallPropsFrm frame(context);
  frame.SetObject(three);
  three->Columns = NumberedColumns(4);
  three->FieldChanged(FK_Word, LevelField, false);
  EXPECT_EQ(frame.Rows().size(), 4u);
}

TEST_F(PropsFramesTest, AFrameAloneInAWindowGivesItTheObjectsCaption) {
  QWidget window;
  auto* frame = new TallPropsFrm(context);
  frame->SetObject(three);
  frame->setParent(&window);
  EXPECT_EQ(window.windowTitle(), "three");
  auto* second = new QLabel(&window);
  Q_UNUSED(second);
  frame->SetObject(five);
  EXPECT_EQ(window.windowTitle(), "three");  // not alone any more
}

TEST_F(PropsFramesTest, PanelShowsTheFrameTheObjectAsksFor) {
  QWidget panel;
  TPropsFrame* first = ShowPropsFrame(three, registry, panel);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Object(), three);
  EXPECT_EQ(ShowPropsFrame(five, registry, panel), first);  // same class: the frame is reused
  EXPECT_EQ(first->Object(), five);
  // A transform shows another object in the frame the first one asked for.
  EXPECT_EQ(ShowPropsFrame(five, registry, panel, [this](TVornObject*) { return three; }), first);
  EXPECT_EQ(first->Object(), three);
  // An object without a frame here empties the panel.
  EXPECT_EQ(ShowPropsFrame(owner, registry, panel), nullptr);
  EXPECT_TRUE(panel.findChildren<TPropsFrame*>(Qt::FindDirectChildrenOnly).isEmpty());
  EXPECT_FALSE(registry.HasFrameFor(*owner));
  EXPECT_TRUE(registry.HasFrameFor(*three));
}

}  // namespace
}  // namespace kyt::test
