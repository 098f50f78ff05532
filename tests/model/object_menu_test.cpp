// Menu entries objects build for themselves and their owners, and what choosing them does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/object_menu.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

// An object that accepts sub-objects of the classes in Classes.
class TMenuOwner : public TVornObject {
 public:
  // Each test sets this before building a menu. GetClassArr returns it as it stands, so the Insert
  // entries a menu offers follow exactly these type ids.
  TClassArr Classes;
  TClassArr GetClassArr() override { return Classes; }
};

// A probe that adds its own "Delete " entry as well, as a descendant might.
class TDoubleDeleteProbe : public TProbe {
 public:
  // The base entries come first. Only at depth 0 a second entry with the same command and the same
  // "Delete " caption is appended, which gives RemoveDuplicateItems a real duplicate to remove.
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth) override {
    TProbe::BuildMenu(window, kind, context, target, fieldId, fieldKind, menu, depth);
    if (depth == 0) AddCommand(window, menu, mcDelete, "Delete " + GetCaption());
  }
};

// Keeps only the top-level captions, in menu order, so a whole menu can be compared against one
// vector. Items inside submenus are not included.
std::vector<std::string> Captions(const TVornMenuItems& menu) {
  std::vector<std::string> captions;
  for (const TVornMenuItem& item : menu) captions.push_back(item.Caption);
  return captions;
}

// Returns the first top-level entry whose caption matches exactly, or null. It is used where a
// test only cares whether an entry is offered.
const TVornMenuItem* Find(const TVornMenuItems& menu, const std::string& caption) {
  for (const TVornMenuItem& item : menu)
    if (item.Caption == caption) return &item;
  return nullptr;
}

class ObjectMenuTest : public ModelTest {
 protected:
  // Builds the row menu an object shows for itself: the object is also the target, with field 0 of
  // kind text. The flags choose the context, for example mfRootOrForeign for an object shown
  // outside its owner's rows.
  TVornMenuItems RowMenu(TVornObject& object, std::uint8_t flags = 0) {
    TVornMenuItems menu;
    TMenuContext context;
    context.Flags = flags;
    object.BuildMenu(&window, mkRow, context, &object, 0, FK_Text, menu);
    return menu;
  }

  std::vector<std::string> questions;
  bool answer = false;
  // Every confirmation question is recorded and answered with answer. That starts false, so delete
  // prompts are declined until a test sets it.
  TMenuWindow window{[this](const std::string& question) {
                       questions.push_back(question);
                       return answer;
                     },
                     {}, nullptr};
  // Owner of everything the tests add. It has no sub-object collection until AddChild or a create
  // call makes one.
  Owned<TMenuOwner> root = MakeOwned<TMenuOwner>();
};

TEST_F(ObjectMenuTest, OneClassGivesOneNamedEntryThatInsertsAtTheEnd) {
  root->Classes = {NamedClassTypeId};
  AddChild(*root, "first");
  TVornMenuItems menu = RowMenu(*root, mfRootOrForeign);
  ASSERT_EQ(Captions(menu), std::vector<std::string>{"Insert Sub: Named Test Class"});
  EXPECT_TRUE(menu.front().Items.empty());
  // Key carries the type id that the entry will create.
  EXPECT_EQ(menu.front().Key, static_cast<std::uint32_t>(NamedClassTypeId));

  TVornObject* shown = nullptr;
  window.ShowNewObject = [&](TVornObject* object) { shown = object; };
  // The new object goes after the existing child, at index 1. It is passed to ShowNewObject and
  // announced once as inserted.
  RunMenuItem(menu.front());
  ASSERT_EQ(root->SubCount(), 2);
  EXPECT_NE(dynamic_cast<TNamedClass*>(root->SubAt(1)), nullptr);
  EXPECT_EQ(shown, root->SubAt(1));
  EXPECT_EQ(recorder.Count(vnInserted), 1u);
}

TEST_F(ObjectMenuTest, SeveralClassesGiveASubmenuWithUnnamedClassesAsStandardSubobject) {
  root->Classes = {ProbeTypeId, NamedClassTypeId};
  TVornMenuItems menu = RowMenu(*root, mfRootOrForeign);
  // With two classes the entries move into a submenu. The probe class was registered without a
  // name, so it is listed as "Standard Subobject".
  ASSERT_EQ(Captions(menu), std::vector<std::string>{"Insert Sub"});
  EXPECT_EQ(Captions(menu.front().Items), (std::vector<std::string>{"Standard Subobject", "Named Test Class"}));
  RunMenuItem(menu.front());  // the submenu's head does nothing
  // -1 means the root still has no sub-object collection, so running the submenu's head did not
  // even create one.
  EXPECT_EQ(root->SubCount(), -1);
  RunMenuItem(menu.front().Items[0]);
  ASSERT_EQ(root->SubCount(), 1);
  EXPECT_NE(dynamic_cast<TProbe*>(root->SubAt(0)), nullptr);
}

TEST_F(ObjectMenuTest, SubObjectOffersInsertAddAndDeleteButNoWindowCommands) {
  root->Classes = {ProbeTypeId};
  AddChild(*root, "a");
  TProbe* b = AddChild(*root, "b");
  TVornMenuItems menu = RowMenu(*b);
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Insert: Standard Subobject", "Add: Standard Subobject", "Delete b"}));

  // b is at index 1 before this runs, so inserting at its place pushes it to index 2.
  RunMenuItem(menu[0]);  // "Insert" puts the new object at b's place
  ASSERT_EQ(root->SubCount(), 3);
  EXPECT_EQ(root->IndexOfSub(b), 2);
  RunMenuItem(menu[1]);  // "Add" at the end
  ASSERT_EQ(root->SubCount(), 4);
  EXPECT_NE(root->SubAt(3), b);
}

TEST_F(ObjectMenuTest, SortedOwnerOffersInsertButNotAdd) {
  root->Classes = {ProbeTypeId};
  // With a TWordIdColl as the collection, the position of a new object is not the caller's to
  // choose, so "Add" at the end is left out.
  root->SetSubObjects(Create<TWordIdColl>());
  TProbe* child = AddChild(*root, "c");
  TVornMenuItems menu = RowMenu(*child);
  EXPECT_NE(Find(menu, "Insert: Standard Subobject"), nullptr);
  EXPECT_EQ(Find(menu, "Add: Standard Subobject"), nullptr);
}

TEST_F(ObjectMenuTest, ContextFlagsLimitTheEntries) {
  root->Classes = {ProbeTypeId};
  TProbe* child = AddChild(*root, "c");
  // Shown away from its owner: only "Delete ", and only when the row's parent differs too.
  EXPECT_EQ(Captions(RowMenu(*child, mfRootOrForeign | mfParentDiffers)), std::vector<std::string>{"Delete c"});
  // Foreign to its owner but with the same parent row, the child offers nothing at all.
  EXPECT_TRUE(RowMenu(*child, mfRootOrForeign).empty());
  // A reference cell: no "Insert Sub" for the object itself.
  EXPECT_EQ(Find(RowMenu(*root, mfReferenceCell), "Insert Sub: Standard Subobject"), nullptr);
}

TEST_F(ObjectMenuTest, DuplicateDeleteIsRemovedOthersStay) {
  auto* doubled = AddChild<TDoubleDeleteProbe>(*root, "d");
  TVornMenuItems menu = RowMenu(*doubled);
  ASSERT_EQ(Captions(menu), (std::vector<std::string>{"Delete d", "Delete d"}));
  TProbe* other = AddChild(*root, "e");
  other->AddCommand(&window, menu, mcDelete, "Delete e");  // same command, another object
  // The second "Delete d" repeats both the command and the object, so it goes. "Delete e" uses the
  // same command for another object, so it stays.
  RemoveDuplicateItems(menu);
  EXPECT_EQ(Captions(menu), (std::vector<std::string>{"Delete d", "Delete e"}));
}

TEST_F(ObjectMenuTest, DeleteAsksAndOnlyYesDeletes) {
  TProbe* child = AddChild(*root, "gone");
  TVornMenuItems menu = RowMenu(*child);
  ASSERT_EQ(Captions(menu), std::vector<std::string>{"Delete gone"});

  RunMenuItem(menu.front());
  // The question is "Confirm delete", a newline, then the object's caption. Declining leaves the
  // tree untouched and announces nothing as to be deleted.
  EXPECT_EQ(questions, std::vector<std::string>{"Confirm delete\ngone"});
  EXPECT_EQ(root->SubCount(), 1);
  EXPECT_EQ(recorder.Count(vnToBeDeleted), 0u);

  answer = true;
  RunMenuItem(menu.front());
  EXPECT_EQ(root->SubCount(), 0);
}

TEST_F(ObjectMenuTest, DeleteWithoutAWindowToAskDeletesNothing) {
  TProbe* child = AddChild(*root, "kept");
  TVornMenuItems menu = RowMenu(*child);
  // With no window there is nobody to ask, and a delete that cannot be confirmed is not carried
  // out.
  menu.front().Window = nullptr;
  RunMenuItem(menu.front());
  EXPECT_EQ(root->SubCount(), 1);
}

TEST_F(ObjectMenuTest, CreateSubAtRefusesOutOfRangeAndUnknownClasses) {
  root->Classes = {ProbeTypeId};
  // Position 5 is past the end of an empty collection. Even so the call leaves a collection
  // behind, so SubCount becomes 0 rather than -1.
  EXPECT_EQ(root->CreateSubAt(&window, 5, 0), nullptr);  // past the end: nothing kept, nothing leaked
  EXPECT_EQ(root->SubCount(), 0);
  EXPECT_EQ(root->CreateSubAt(&window, -1, 1), nullptr);
  // InsertByClass takes a type id and refuses one that Classes does not list, even a registered
  // one. The listed ProbeTypeId succeeds at position -1 and leaves one child.
  EXPECT_EQ(root->InsertByClass(&window, -1, NamedClassTypeId), nullptr);
  EXPECT_NE(root->InsertByClass(&window, -1, ProbeTypeId), nullptr);
  EXPECT_EQ(root->SubCount(), 1);
}

TEST_F(ObjectMenuTest, DisplayCaptionPrefixesTheTypeNameUnlessTheCaptionStartsLikeIt) {
  TNamedClass named;
  named.SetName("Named Test Class 2");
  // The name already begins with the type name, so it is shown unchanged. "lamp" does not, so
  // "Named Test Class: " is put in front of it.
  EXPECT_EQ(named.DisplayCaption(), "Named Test Class 2");
  named.SetName("lamp");
  EXPECT_EQ(named.DisplayCaption(), "Named Test Class: lamp");
}

}  // namespace
}  // namespace kyt::test
