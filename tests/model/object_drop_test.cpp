// What the base object answers a drop: collections are asked by their first object, the question
// goes up to the owner, and copies and moves land under the receiver; the frame-class hook and the
// commands that offer a dropped object to an owner.
#include <gtest/gtest.h>

#include "model/drag_collection.h"
#include "model/object_menu.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

// A folder that takes copies and moves of anything dropped on it or on its children.
class TDropFolder : public TVornObject {
 public:
  std::uint16_t Offered = dmCopy | dmMove;
  TVornObject* CanAcceptDrop(TVornObject* dragged, TDropMode& mode, TDragInfo& info) override {
    if (dynamic_cast<TSDdragCollection*>(dragged)) return TVornObject::CanAcceptDrop(dragged, mode, info);
    mode.Mode = Offered;
    return this;
  }
};

// Edited in the frame of all properties.
class TAllPropsProbe : public TProbe {
 public:
  TFrameClass PropertyFrameClass() override { return TFrameClass::AllProperties; }
};

// Shows its data through another object, which chooses the frame.
class TDelegatingProbe : public TProbe {
 public:
  TVornObject* Target = nullptr;
  TVornObject* NotifyTarget() override { return Target ? Target : this; }
};

class ObjectDropTest : public ModelTest {
 protected:
  void SetUp() override {
    source = AddChild<TDropFolder>(*root, "source");
    folder = AddChild<TDropFolder>(*root, "folder");
    first = AddChild(*source, "first");
    second = AddChild(*source, "second");
    first->Number = 7;
  }

  TVornObject* Drop(TVornObject* dragged, TVornObject* target, TDropAction action) {
    return target->PerformDrop(dragged, target, TDragInfo{}, action);
  }

  Owned<TVornObject> root = MakeOwned<TVornObject>();
  TDropFolder* source = nullptr;
  TDropFolder* folder = nullptr;
  TProbe* first = nullptr;
  TProbe* second = nullptr;
};

TEST_F(ObjectDropTest, AnObjectWithoutAnOpinionPassesTheQuestionToItsOwner) {
  TProbe* inside = AddChild(*folder, "inside");
  TDropMode mode;
  TDragInfo info;
  info.State = dsDragEnter;
  EXPECT_EQ(inside->CanAcceptDrop(first, mode, info), folder);
  EXPECT_EQ(mode.Mode, dmCopy | dmMove);
  EXPECT_EQ(info.State, dsDragMove);  // asked on behalf of the child
  TDropMode none;
  EXPECT_EQ(root->CanAcceptDrop(first, none, info), nullptr);  // no owner, no receiver
  EXPECT_EQ(none.Mode, 0);
}

TEST_F(ObjectDropTest, CopyNamesTheCopyAndLeavesTheOriginal) {
  TVornObject* copy = Drop(first, folder, daCopy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Owner(), folder);
  EXPECT_EQ(copy->GetName(), "Copy of first");
  EXPECT_EQ(copy->GetFieldInt(FK_Word, 0), 7);  // the data came along
  EXPECT_EQ(first->Owner(), source);
  EXPECT_EQ(source->SubCount(), 2);
  EXPECT_EQ(recorder.Count(vnInserted), 1u);
}

TEST_F(ObjectDropTest, CopyOfAnUnnamedObjectStaysUnnamed) {
  first->SetName("");
  TVornObject* copy = Drop(first, folder, daCopy);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->NameOrEmpty(), "");
}

TEST_F(ObjectDropTest, MoveTakesTheObjectItselfAway) {
  EXPECT_EQ(Drop(first, folder, daMove), first);
  EXPECT_EQ(first->Owner(), folder);
  EXPECT_EQ(first->GetName(), "first");
  EXPECT_EQ(source->SubCount(), 1);
}

TEST_F(ObjectDropTest, ACollectionIsAskedByItsFirstObjectAndDroppedWhole) {
  TSDdragCollection collection({first, second});
  TDropMode mode;
  TDragInfo info;
  EXPECT_EQ(folder->CanAcceptDrop(&collection, mode, info), folder);
  EXPECT_EQ(Drop(&collection, folder, daMove), second);
  EXPECT_EQ(folder->SubCount(), 2);
  EXPECT_EQ(source->SubCount(), 0);
  TSDdragCollection empty({});
  EXPECT_EQ(folder->CanAcceptDrop(&empty, mode, info), nullptr);
}

TEST_F(ObjectDropTest, ReferenceActionsAndRefusedDropsChangeNothing) {
  for (TDropAction action : {daFetchReference, daAddReference, daDeleteReference, daReplaceReference})
    EXPECT_EQ(Drop(first, folder, action), nullptr);
  EXPECT_EQ(Drop(first, root.get(), daCopy), nullptr);  // the root takes no drops
  EXPECT_EQ(folder->SubCount(), -1);
}

TEST_F(ObjectDropTest, CollectionCaptionCountsTheObjectsByTheFirstOnesType) {
  AddChild<TNamedClass>(*source, "named");
  TSDdragCollection collection({source->SubAt(2), first, second});
  EXPECT_EQ(collection.GetCaption(), "Collection of 3 Named Test Classs");
  EXPECT_EQ(collection.GetFieldText(FK_Text, 0), collection.GetCaption());
  EXPECT_TRUE(collection.Holds(first));
  EXPECT_TRUE(collection.Holds(source));  // first lies inside it
  EXPECT_FALSE(collection.Holds(folder));
}

TEST_F(ObjectDropTest, DropCommandsOfferTheDroppedObjectToTheOwner) {
  TProbe* inside = AddChild(*folder, "inside");
  for (std::uint16_t command : {mcDropCopy, mcDropMove}) {
    TVornMenuItem item;
    item.Command = command;
    item.Obj = inside;
    item.Target = first;
    RunMenuItem(item);
  }
  ASSERT_EQ(folder->SubCount(), 3);
  EXPECT_EQ(folder->SubAt(1)->GetName(), "Copy of first");
  EXPECT_EQ(folder->SubAt(2), first);
}

TEST_F(ObjectDropTest, FrameClassFollowsTheNotifyTarget) {
  auto* shown = AddChild<TAllPropsProbe>(*root, "shown");
  auto* delegating = AddChild<TDelegatingProbe>(*root, "delegating");
  EXPECT_EQ(delegating->PropertyFrameClass(), TFrameClass::None);
  delegating->Target = shown;
  EXPECT_EQ(delegating->PropertyFrameClass(), TFrameClass::AllProperties);
}

TEST_F(ObjectDropTest, AllPropertiesFramesAreOfferedOnlyOverEditableSubObjects) {
  auto* outer = AddChild<TAllPropsProbe>(*root, "outer");
  EXPECT_EQ(outer->CanDo(cdPropertyFrame), 0);  // nothing below it
  auto* middle = AddChild<TAllPropsProbe>(*outer, "middle");
  EXPECT_EQ(outer->CanDo(cdPropertyFrame), 0);  // its sub-object has nothing below either
  AddChild(*middle, "leaf");
  EXPECT_EQ(outer->CanDo(cdPropertyFrame), 1);
  EXPECT_EQ(outer->CanDo(cdPropertyFrame, nullptr, 0, 2), 0);  // too deep
  EXPECT_EQ(first->CanDo(cdPropertyFrame), 1);
}

}  // namespace
}  // namespace kyt::test
