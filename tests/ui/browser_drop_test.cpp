// Dragging rows and dropping them on rows: what a drag carries, the drop menu the target's answer
// builds, copies and moves through the objects, DMX block references, and a drop menu made inert
// by the deletion of an object it names; a field control takes drops through the same menu.
#include <QAction>
#include <QDropEvent>
#include <QMenu>
#include <QTest>

#include "browser_test_support.h"
#include "dmx/dmx_area.h"
#include "dmx/source_list.h"
#include "model/class_registry.h"
#include "ui/controls/multi_control.h"

namespace kyt::test {
namespace {

constexpr std::int32_t DropItemTypeId = 9311;
constexpr std::int32_t DropFolderTypeId = 9312;

// A folder that takes copies and moves of items, or only a direct copy when told.
class TDropFolder : public TTestItem {
 public:
  bool Direct = false;
  TVornObject* CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) override {
    if (dynamic_cast<TSDdragCollection*>(dragged)) return TTestItem::CanAcceptDrop(dragged, mode, info);
    if (dragged == this) return nullptr;
    mode.Mode = Direct ? dmDirect : dmCopy | dmMove;
    mode.DirectAction = daCopy;
    return this;
  }
};

class BrowserDropTest : public BrowserTest {
 protected:
  static void SetUpTestSuite() {
    BrowserTest::SetUpTestSuite();
    RegisterType<TTestItem>(DropItemTypeId, "Drop Item");
    RegisterType<TDropFolder>(DropFolderTypeId, "Drop Folder");
  }

  void SetUp() override {
    BrowserTest::SetUp();
    MakeRoot(3);
    folder = AddItem<TDropFolder>(root.get(), "folder", false);
    ShowRoot(root.get());
  }

  QPoint RowPoint(TVornObject* object) {
    const std::optional<int> top = Tree().RowTop(browser->FindNode(object));
    return {40, top.value_or(-100) + Tree().RowHeight() / 2};
  }

  QAction* DropAction(const char* name) { return browser->DropMenu()->findChild<QAction*>(name); }

  std::shared_ptr<TSDrag> DragOf(TVornObject* object) {
    Focus(object);
    return browser->MakeDrag();
  }

  TDropFolder* folder = nullptr;
};

TEST_F(BrowserDropTest, ThreeSelectedRowsDragAsOneCollection) {
  Focus(root->SubAt(0));
  for (int i = 0; i < 3; ++i) Tree().Select(browser->FindNode(root->SubAt(i)), true);
  const std::shared_ptr<TSDrag> drag = browser->MakeDrag();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->Caption(), "Collection of 3 Drop Items");
  EXPECT_EQ(drag->ImageIndex(), -1);
  EXPECT_EQ(DraggedObjects(drag->Dragged()).size(), 3u);
  const QPixmap image = DragImage(drag->Caption());
  QFont font;
  font.setPixelSize(16);
  font.setBold(true);
  EXPECT_EQ(image.width(), QFontMetrics(font).horizontalAdvance("Collection of 3 Drop Items") + 16);
}

TEST_F(BrowserDropTest, CopyAndMoveAreOfferedAndCarriedOut) {
  TVornObject* first = root->SubAt(0);
  const std::shared_ptr<TSDrag> drag = DragOf(first);
  ASSERT_NE(drag, nullptr);
  EXPECT_TRUE(browser->DragOverAt(*drag, RowPoint(folder)));
  EXPECT_FALSE(browser->DragOverAt(*drag, RowPoint(root->SubAt(1))));  // a plain item takes nothing

  browser->DropAt(drag, RowPoint(folder));
  EXPECT_TRUE(DropAction("Move1")->isVisible());
  EXPECT_TRUE(DropAction("Copy1")->isVisible());
  EXPECT_FALSE(DropAction("SetReference1")->isVisible());
  EXPECT_EQ(DropAction("Copy1")->text(), "Copy c0 to folder");
  EXPECT_EQ(DropAction("Move1")->text(), "Move c0 to folder");
  DropAction("Copy1")->trigger();
  ASSERT_EQ(folder->SubCount(), 1);
  TVornObject* copy = folder->SubAt(0);
  EXPECT_EQ(copy->GetName(), "Copy of c0");
  EXPECT_EQ(first->Owner(), root.get());

  // With the folder open, the object a drop results in is focused.
  Tree().SetExpanded(browser->FindNode(folder), true);
  browser->DropAt(DragOf(first), RowPoint(folder));
  DropAction("Move1")->trigger();
  EXPECT_EQ(first->Owner(), folder);
  EXPECT_EQ(browser->FocusedObject(), first);
  browser->DropMenu()->close();
}

TEST_F(BrowserDropTest, ADirectAnswerDropsWithoutAMenu) {
  folder->Direct = true;
  browser->DropAt(DragOf(root->SubAt(1)), RowPoint(folder));
  EXPECT_FALSE(browser->DropMenu()->isVisible());
  ASSERT_EQ(folder->SubCount(), 1);
  EXPECT_EQ(folder->SubAt(0)->GetName(), "Copy of c1");
}

TEST_F(BrowserDropTest, DeletingTheDraggedObjectMakesThePendingMenuInert) {
  TVornObject* doomed = root->SubAt(2);
  browser->DropAt(DragOf(doomed), RowPoint(folder));
  ASSERT_TRUE(browser->DropMenu()->isVisible());
  root->DeleteSub(doomed, true);
  EXPECT_FALSE(browser->DropMenu()->isVisible());
  DropAction("Copy1")->trigger();
  DropAction("Move1")->trigger();
  EXPECT_EQ(folder->SubCount(), -1);  // nothing was copied from the freed object

  // The same when the drop target goes.
  browser->DropAt(DragOf(root->SubAt(0)), RowPoint(folder));
  TVornObject* dragged = root->SubAt(0);
  root->DeleteSub(folder, true);
  DropAction("Move1")->trigger();
  EXPECT_EQ(dragged->Owner(), root.get());
}

// A field control takes the drops its bound object accepts, through the same drop menu.
TEST_F(BrowserDropTest, AFieldControlTakesDropsItsObjectAccepts) {
  TVornControl control(center.Listeners(), center.StatusList());
  TVornObject* first = root->SubAt(0);
  const std::shared_ptr<TSDrag> drag = DragOf(first);
  ASSERT_NE(drag, nullptr);
  TSDragMime mime(drag);
  // Qt hands the drop to the widget that accepted the drag's entry.
  const auto over = [&] {
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&control, &event);
    return event.isAccepted();
  };
  EXPECT_FALSE(over()) << "unbound";
  control.Bind(root->SubAt(1));
  EXPECT_FALSE(over()) << "an item takes no drops";
  control.Bind(folder);
  EXPECT_TRUE(over());

  QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&control, &drop);
  ASSERT_TRUE(control.DropMenu()->isVisible());
  control.DropMenu()->findChild<QAction*>("Copy1")->trigger();
  ASSERT_EQ(folder->SubCount(), 1);
  EXPECT_EQ(folder->SubAt(0)->GetName(), "Copy of " + first->GetName());

  // Its pending drop goes inert with the dragged object, as the browser's does.
  TVornObject* doomed = root->SubAt(2);
  TSDragMime doomedMime(DragOf(doomed));
  QDropEvent again(QPointF(5, 5), Qt::CopyAction, &doomedMime, Qt::LeftButton, Qt::NoModifier);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &doomedMime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&control, &enter);
  QApplication::sendEvent(&control, &again);
  ASSERT_TRUE(control.DropMenu()->isVisible());
  root->DeleteSub(doomed, true);
  EXPECT_FALSE(control.DropMenu()->isVisible());
  control.DropMenu()->findChild<QAction*>("Copy1")->trigger();
  EXPECT_EQ(folder->SubCount(), 1);
}

TEST_F(BrowserDropTest, BlocksFetchReferencesFromBlocksAndJoinSourceLists) {
  Owned<TDmxArea> in = MakeOwned<TDmxArea>(akIn);
  in->SetCount(2);
  Owned<TDmxArea> out = MakeOwned<TDmxArea>(akOut);
  out->SetCount(2);
  TDmxBlock* source = out->Block(1);
  browser->SetRootObject(out.get());
  Paint();
  const std::shared_ptr<TSDrag> drag = DragOf(source);
  ASSERT_NE(drag, nullptr);

  browser->SetRootObject(in.get());
  Paint();
  browser->DropAt(drag, RowPoint(in->Block(0)));
  EXPECT_FALSE(DropAction("Copy1")->isVisible());
  EXPECT_TRUE(DropAction("SetReference1")->isVisible());
  DropAction("SetReference1")->trigger();
  EXPECT_EQ(in->Block(0)->Sources()->ReferenceCount(), 1);
  EXPECT_EQ(in->Block(0)->Sources()->ReferenceAt(0)->Source(), source);

  TAcnDevs& list = *in->Block(1)->Sources();
  browser->SetRootObject(&list);
  Paint();
  browser->DropAt(drag, RowPoint(&list));
  EXPECT_TRUE(DropAction("AddReference1")->isVisible());
  EXPECT_FALSE(DropAction("SetReference1")->isVisible());
  DropAction("AddReference1")->trigger();
  ASSERT_EQ(list.ReferenceCount(), 1);
  EXPECT_EQ(list.ReferenceAt(0)->Source(), source);
  browser->SetRootObject(nullptr);
}

}  // namespace
}  // namespace kyt::test
