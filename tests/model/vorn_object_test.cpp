/*
 * Tests TVornObject, the tree node of the model. It covers the streamed byte layout and loading,
 * cloning, name fallbacks, and insertion into, deletion from and moving within the sub-object
 * collection. The recorder from ModelTest captures announcements, and tests check their order and
 * count as well as the owner links the tree keeps. Numbering roots give inserted objects a free
 * number. ForEachInTree and Iterate walk the tree by mode, and a TWordIdColl keeps sub-objects
 * sorted by their number.
 */
#include "model/vorn_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../kyt/hex_diff.h"
#include "model/errors.h"
#include "model/log_sink.h"
#include "model/object_stream.h"
#include "model/tree_change.h"
#include "model_test_support.h"

namespace kyt::test {
namespace {

class VornObject : public ModelTest {};

// Collects sub-object names in collection order, so tests can check both membership and position.
std::vector<std::string> Names(TVornObject& owner) {
  std::vector<std::string> names;
  for (std::int32_t i = 0; i < owner.SubCount(); ++i) names.push_back(owner.SubAt(i)->NameOrEmpty());
  return names;
}

// Every object below root has the object whose collection holds it as its owner.
void ExpectOwnersConsistent(TVornObject& root) {
  // Returning false from the visitor keeps the walk going over the whole tree.
  root.ForEachInTree(
      [](TVornObject* o) {
        for (std::int32_t i = 0; i < o->SubCount(); ++i) EXPECT_EQ(o->SubAt(i)->Owner(), o) << o->GetName();
        return false;
      },
      itAll);
}

TEST_F(VornObject, NamedObjectHasTheDocumentedBytesAndLoadsBack) {
  auto object = MakeOwned<TVornObject>();
  object->SetName("ab");
  const auto bytes = Written(object.get());
  EXPECT_TRUE(BytesEqual(Bytes({0x65, 0, 0, 0, 0x80, 0x02, 'a', 'b', 0, 0, 0, 0}), bytes));
  TSReader reader(bytes);
  auto loaded = reader.Get();
  auto* copy = dynamic_cast<TVornObject*>(loaded.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->NameOrEmpty(), "ab");
  // A loaded object with no sub-objects has no collection at all, shown by -1 rather than 0.
  EXPECT_EQ(copy->SubCount(), -1);
  EXPECT_FALSE(copy->HasFlag(ofConstructing));
}

TEST_F(VornObject, OldFormatsSkipOneLeadingByte) {
  const auto bytes = Bytes({0x65, 0, 0, 0, 0xEE, 0x80, 0x02, 'a', 'b', 0, 0, 0, 0});
  // The same bytes with one extra byte after the leading word still load when the reader is built
  // with 2.
  TSReader reader(bytes, 2);
  auto loaded = reader.Get();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(static_cast<TVornObject*>(loaded.get())->NameOrEmpty(), "ab");
}

TEST_F(VornObject, IdModeCarriesTheUniqueIdFirst) {
  auto object = MakeOwned<TVornObject>();
  object->SetUniqueId(0x01020304);
  TSWriter writer;
  writer.SetWithIds(true);
  writer.Put(object.get());
  const auto bytes = writer.TakeBytes();
  // In id mode the unique id follows the leading word, lowest byte first.
  EXPECT_TRUE(BytesEqual(Bytes({0x65, 0, 0, 0, 0x04, 0x03, 0x02, 0x01, 0x00, 0, 0, 0, 0}), bytes));
  TSReader reader(bytes);
  reader.SetWithIds(true);
  auto loaded = reader.Get();
  EXPECT_EQ(static_cast<TVornObject*>(loaded.get())->UniqueId(), 0x01020304u);
}

TEST_F(VornObject, CloneOfATreeIsAnEqualDeepCopyWithOwnersSet) {
  auto root = MakeOwned<TNumberingRoot>();
  root->SetName("root");
  auto* a = AddChild(*root, "a");
  AddChild(*a, "a1")->Byte = 9;
  AddChild<TOtherProbe>(*a, "a2");
  AddChild(*root, "b");

  auto copy = root->Clone();
  auto* clone = dynamic_cast<TNumberingRoot*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->Owner(), nullptr);
  // Equal streamed bytes show the clone matches the original in every written field and in the
  // whole subtree.
  EXPECT_EQ(Written(clone), Written(root.get()));
  EXPECT_EQ(Names(*clone), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(clone->SubAt(0)->SubCount(), 2);
  // A different address proves the sub-objects were copied, not shared.
  EXPECT_NE(clone->SubAt(0), a);
  EXPECT_EQ(typeid(*clone->SubAt(0)->SubAt(1)), typeid(TOtherProbe));
  EXPECT_EQ(static_cast<TProbe*>(clone->SubAt(0)->SubAt(0))->Byte, 9);
  ExpectOwnersConsistent(*clone);
}

TEST_F(VornObject, NameFallsBackToRegisteredNameThenClassName) {
  struct Case {
    Owned<TVornObject> object;
    std::string name;
  };
  Case cases[] = {
      {MakeOwned<TVornObject>(), "[TVornObject]"},
      {MakeOwned<TNamedClass>(), NamedClassName},
      {MakeOwned<TUnregisteredThing>(), "[TUnregisteredThing]"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(c.object->GetName(), c.name);
    c.object->SetName("given");
    EXPECT_EQ(c.object->GetName(), "given");
    EXPECT_EQ(c.object->GetCaption(), "given");
  }
}

TEST_F(VornObject, SetNameAnnouncesOnlyARealChange) {
  auto object = MakeOwned<TVornObject>();
  object->SetName("x");
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnNameChanged}));
  recorder.Clear();
  object->SetName("x");
  EXPECT_TRUE(recorder.Log.empty());
}

TEST_F(VornObject, TreeQueriesWithoutACollectionReportNothing) {
  auto object = MakeOwned<TVornObject>();
  TVornObject stranger;
  EXPECT_EQ(object->SubCount(), -1);
  EXPECT_FALSE(object->HasSubObjects());
  EXPECT_EQ(object->SubAt(0), nullptr);
  EXPECT_EQ(object->IndexOfSub(&stranger), -1);
  EXPECT_EQ(object->IndexInOwner(), -1);
  // The id text joins the type id and the index in the owner, here -1 for an object with no owner.
  EXPECT_EQ(object->GetIdText(), "101#-1");
  object->EnsureSubObjects();
  EXPECT_EQ(object->SubCount(), 0);
  // EnsureSubObjects creates an empty collection with room for 16 that grows by 16.
  EXPECT_EQ(object->SubObjects()->Limit(), 16);
  EXPECT_EQ(object->SubObjects()->Delta(), 16);
  EXPECT_EQ(object->IndexOfSub(nullptr), -1);
}

TEST_F(VornObject, InsertSubAtAcceptsIndexesUpToSubCount) {
  auto root = MakeOwned<TVornObject>();
  AddChild(*root, "a");
  AddChild(*root, "b");
  Owned<TProbe> outsider(Create<TProbe>());
  recorder.Clear();
  // Valid indexes run from 0 to SubCount; 3 is one past the end of two items, and -1 is below the
  // start.
  for (std::int32_t bad : {3, -1}) {
    SCOPED_TRACE(bad);
    // A refused insert returns null, leaves the object without an owner and announces nothing.
    EXPECT_EQ(root->InsertSubAt(outsider.get(), bad, true), nullptr);
    EXPECT_EQ(outsider->Owner(), nullptr);
    EXPECT_EQ(root->SubCount(), 2);
  }
  EXPECT_TRUE(recorder.Log.empty());

  // The object's ownership passes to root only once the insert succeeds, so it is released from
  // Owned just before.
  TProbe* c = outsider.release();
  c->SetName("c");
  recorder.Clear();
  EXPECT_EQ(root->InsertSubAt(c, 2, true), c);
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(c->Owner(), root.get());
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnInserted}));
  EXPECT_EQ(recorder.Log[0].Object, c);
  // The id text uses the index the object got, 2.
  EXPECT_EQ(c->GetIdText(), std::to_string(ProbeTypeId) + "#2");
  EXPECT_EQ(TreeChangeCount(), 0);
}

TEST_F(VornObject, InsertWithoutACollectionOnlyRunsTheHook) {
  struct THooked : TVornObject {
    int afterInserts = 0;
    void AfterInsertSub(TVornObject*) override { ++afterInserts; }
  };
  THooked owner;
  Owned<TProbe> child(Create<TProbe>());
  // Without a collection both inserts return the child and run AfterInsertSub, but nobody takes
  // ownership, so Owned still frees the child.
  EXPECT_EQ(owner.InsertSubAt(child.get(), 0, true), child.get());
  EXPECT_EQ(owner.AddSub(child.get(), true), child.get());
  EXPECT_EQ(owner.afterInserts, 2);
  EXPECT_EQ(owner.SubCount(), -1);
  EXPECT_EQ(child->Owner(), nullptr);
}

// Numbering: the owner numbers new sub-objects of a class by the first free number among all its
// descendants of that class.
TEST_F(VornObject, NumberingRootGivesEachNewObjectAFreeNumber) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> existing;  // numbers already given, in insertion order
    std::uint16_t inserted;
    std::uint16_t expected;
  };
  const std::vector<Case> cases = {
      {"first zero", {}, 0, 1},
      {"second zero", {1}, 0, 2},
      {"two next to two", {1, 2}, 2, 3},
      {"free number kept", {1, 2}, 7, 7},
      {"skips a run", {1, 2, 3, 4}, 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto root = MakeOwned<TNumberingRoot>();
    root->EnsureSubObjects();
    for (std::uint16_t n : c.existing) {
      auto* p = Create<TProbe>();
      p->Number = n;
      root->InsertSubAt(p, root->SubCount(), false);
      // Checks that the setup numbers were free and kept, so each row starts from exactly the
      // listed numbers.
      ASSERT_EQ(p->Number, n);
    }
    auto* fresh = Create<TProbe>();
    fresh->Number = c.inserted;
    root->InsertSubAt(fresh, root->SubCount(), false);
    EXPECT_EQ(fresh->Number, c.expected);
  }
}

TEST_F(VornObject, NumberingLooksAtDescendantsOfTheSameClassOnly) {
  auto root = MakeOwned<TNumberingRoot>();
  auto* group = AddChild<TVornObject>(*root, "group");
  // The grandchild's 1 counts for the root's numbering, so the fresh probe becomes 2.
  AddChild(*group)->Number = 1;  // a grandchild: the group does not number
  AddChild<TOtherProbe>(*root);  // another class numbered 1 by the root
  auto* fresh = Create<TProbe>();
  root->InsertSubAt(fresh, 0, false);
  EXPECT_EQ(fresh->Number, 2);
  EXPECT_TRUE(root->HasSubWithNumber(ProbeTypeId, 2));
  // HasSubWithNumber looks only at direct sub-objects, while numbering looks at all descendants of
  // the same class.
  EXPECT_FALSE(root->HasSubWithNumber(ProbeTypeId, 1)) << "only direct sub-objects count";
  EXPECT_TRUE(root->HasSubWithNumber(OtherProbeTypeId, 1));
}

TEST_F(VornObject, DeleteSubAnnouncesBeforeRemovalAndAfterDestruction) {
  auto root = MakeOwned<TVornObject>();
  AddChild(*root, "a");
  auto* doomed = AddChild(*root, "b");
  AddChild(*doomed, "b1");
  std::vector<std::string> events;
  recorder.OnAnnounce = [&](const Announcement& a) {
    if (a.Message == vnToBeDeleted)
      events.push_back("to be deleted " + a.Object->NameOrEmpty() + ", in owner at " +
                       std::to_string(root->IndexOfSub(a.Object)));
    if (a.Message == vnSubDeleted)
      events.push_back("sub deleted of " + std::string(a.Object == root.get() ? "root" : "?") + ", " +
                       std::to_string(root->SubCount()) + " left");
  };
  doomed->OnDestroy = [&](TProbe& p) {
    events.push_back(std::string("destroyed") + (p.HasFlag(ofDestroying) ? " while destroying" : ""));
  };
  static_cast<TProbe*>(doomed->SubAt(0))->OnDestroy = [&](TProbe& p) {
    events.push_back(std::string("child destroyed") + (p.HasFlag(ofDestroying) ? " while destroying" : ""));
  };
  recorder.Clear();
  root->DeleteSub(doomed, true);
  // Order: the announcement comes while b is still at index 1, then its sub-object and then b are
  // destroyed with ofDestroying set, and finally the owner announces with one left.
  EXPECT_EQ(events, (std::vector<std::string>{"to be deleted b, in owner at 1", "child destroyed while destroying",
                                              "destroyed while destroying", "sub deleted of root, 1 left"}));
  EXPECT_EQ(recorder.Log.size(), 2u) << "the sub-objects of a deleted object announce nothing themselves";

  recorder.Clear();
  // With false, DeleteSubAt removes the object without announcing anything.
  root->DeleteSubAt(0, false);
  EXPECT_EQ(root->SubCount(), 0);
  EXPECT_TRUE(recorder.Log.empty());
  TVornObject stranger;
  root->DeleteSub(&stranger, true);
  // Deleting an object that is not a sub-object, or an index past the end, changes nothing and
  // announces nothing.
  root->DeleteSubAt(5, true);
  EXPECT_TRUE(recorder.Log.empty());
  // The handler captures events, which is destroyed before root, so it must not fire while root is
  // torn down.
  recorder.OnAnnounce = nullptr;  // events goes before root does
}

TEST_F(VornObject, FreeingARootAnnouncesItUnlessSilent) {
  for (bool silent : {false, true}) {
    SCOPED_TRACE(silent);
    recorder.Clear();
    TVornObject* root = Create<TVornObject>();
    AddChild(*root);
    if (silent) root->SetFlags(root->Flags() | ofSilentDelete);
    TSobject::Free(root);
    if (silent) {
      EXPECT_TRUE(recorder.Log.empty());
    } else {
      // Freeing a root with a child gives one announcement for the root alone; ofSilentDelete
      // suppresses even that.
      ASSERT_EQ(recorder.Log.size(), 1u);
      EXPECT_EQ(recorder.Log[0].Message, vnToBeDeleted);
      EXPECT_EQ(recorder.Log[0].Object, root);
    }
  }
}

TEST_F(VornObject, IterateVisitsByMode) {
  auto root = MakeOwned<TVornObject>();
  root->SetName("r");
  auto* a = AddChild(*root, "a");
  AddChild(*a, "a1");
  AddChild(*root, "b");
  struct Case {
    int mode;
    std::string visits;
  };
  // As the cases show, mode 1 visits the root only, 2 its direct sub-objects, 6 every descendant
  // in pre-order, and 3 and 7 add the root first.
  for (const auto& c : {Case{1, "r"}, Case{2, "ab"}, Case{3, "rab"}, Case{6, "aa1b"}, Case{7, "raa1b"}}) {
    SCOPED_TRACE(c.mode);
    std::string visits;
    EXPECT_EQ(root->ForEachInTree([&](TVornObject* o) { visits += o->NameOrEmpty(); return true; }, c.mode), nullptr)
        << "without stop-on-true the walk answers none";
    EXPECT_EQ(visits, c.visits);
  }
  // With stop-on-true, Iterate answers the direct sub-object whose branch matched, not the match
  // itself.
  EXPECT_EQ(root->Iterate([](TVornObject* o) { return o->NameOrEmpty() == "a1"; }, true, itDescendants),
            a) << "stop-on-true answers the direct sub-object whose walk found it";
  // itDescendants leaves the root out, so matching "r" finds nothing, while itAll finds the root.
  EXPECT_EQ(root->Iterate([](TVornObject* o) { return o->NameOrEmpty() == "r"; }, true, itDescendants), nullptr);
  EXPECT_EQ(root->Iterate([](TVornObject* o) { return o->NameOrEmpty() == "r"; }, true, itAll), root.get());
}

// Keeps what the contained failures report.
class TRecordingLogSink final : public TLogSink {
 public:
  std::vector<std::string> Reports;
  void Swallowed(TLogModule module, std::string_view where, std::string_view what) override {
    // Each report reads module, place and message joined by ": ", as the expected text in the test
    // below shows.
    Reports.push_back(std::string(LogModuleName(module)) + ": " + std::string(where) + ": " + std::string(what));
  }
};

TEST_F(VornObject, AFailingBranchCountsAsFindingNothingAndIsReported) {
  auto root = MakeOwned<TVornObject>();
  AddChild(*root, "bad");
  AddChild(*root, "good");
  TRecordingLogSink sink;
  TVornObject* found = nullptr;
  {
    // The log sink is installed only for the walk's scope, so reports from other tests are not
    // caught.
    const TInstalledLogSink installed(sink);
    found = root->Iterate(
        [](TVornObject* o) {
          if (o->NameOrEmpty() == "bad") throw EVornException("broken");
          return o->NameOrEmpty() == "good";
        },
        true, itChildren);
  }
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->NameOrEmpty(), "good");
  // The throw in "bad" counts as not found and the walk goes on to "good"; the failure appears
  // only as one log report.
  EXPECT_EQ(sink.Reports, std::vector<std::string>{"model: a branch of a tree walk: broken"});
}

TEST_F(VornObject, ChainQueries) {
  auto root = MakeOwned<TNumberingRoot>();
  auto* a = AddChild(*root);
  auto* a1 = AddChild<TVornObject>(*a);
  EXPECT_TRUE(TVornObject::IsInChain(a1, root.get()));
  // IsInChain is true when the second object is the first one or one of its ancestors, and false
  // for null.
  EXPECT_TRUE(TVornObject::IsInChain(a1, a1));
  EXPECT_FALSE(TVornObject::IsInChain(root.get(), a1));
  EXPECT_FALSE(TVornObject::IsInChain(a1, nullptr));
  EXPECT_TRUE(a1->HasTypeInChain(NumberingRootTypeId));
  EXPECT_TRUE(a1->HasTypeInChain(ProbeTypeId));
  // a is a TProbe under a numbering root, so type 101, the plain TVornObject's id, is nowhere in
  // its chain.
  EXPECT_FALSE(a->HasTypeInChain(101));
}

TEST_F(VornObject, AfterLoadEverySubObjectBelongsToTheLoadedObject) {
  auto root = MakeOwned<TVornObject>();
  AddChild(*AddChild(*root, "a"), "a1");
  AddChild(*root, "b");
  const auto bytes = Written(root.get());
  TSReader reader(bytes);
  auto loaded = reader.Get();
  auto* copy = static_cast<TVornObject*>(loaded.get());
  EXPECT_EQ(copy->SubCount(), 2);
  ExpectOwnersConsistent(*copy);
}

TEST_F(VornObject, MoveSubDetachesOrCopies) {
  auto from = MakeOwned<TVornObject>();
  auto to = MakeOwned<TVornObject>();
  auto* x = AddChild(*from, "x");
  AddChild(*from, "y");
  AddChild(*to, "t");

  // False makes a copy, placed at index 0 of the target, while the original stays in from.
  TVornObject* copy = to->MoveSub(x, false, true, 0);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, x);
  EXPECT_EQ(Names(*to), (std::vector<std::string>{"x", "t"}));
  EXPECT_EQ(from->SubCount(), 2) << "a copy leaves the original in place";

  recorder.Clear();
  // True moves the object itself; an index past the end appends it, and the move announces the
  // removal before the insert.
  EXPECT_EQ(to->MoveSub(x, true, true, 99), x);
  EXPECT_EQ(Names(*from), (std::vector<std::string>{"y"}));
  EXPECT_EQ(Names(*to), (std::vector<std::string>{"x", "t", "x"}));
  EXPECT_EQ(x->Owner(), to.get());
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnToBeDeleted, vnInserted}));
}

TEST_F(VornObject, MovingAnObjectUnderItsOwnDescendantIsRefused) {
  auto root = MakeOwned<TVornObject>();
  auto* a = AddChild(*root, "a");
  auto* a1 = AddChild(*a, "a1");
  // Moving an object under its own descendant, or under itself, returns null and leaves the tree
  // as it was.
  EXPECT_EQ(a1->MoveSub(a, true, true, -1), nullptr);
  EXPECT_EQ(a->MoveSub(a, true, true, -1), nullptr);
  EXPECT_EQ(a->Owner(), root.get());
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"a"}));
  // A copy of an ancestor may go below it.
  TVornObject* copy = a1->MoveSub(a, false, true, -1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Owner(), a1);
}

TEST_F(VornObject, AssignCopiesFieldsOfTheSameClassOnly) {
  auto source = MakeOwned<TProbe>();
  source->SetName("src");
  source->Number = 4;
  AddChild(*source, "kid");
  auto target = MakeOwned<TProbe>();
  target->Assign(*source);
  EXPECT_EQ(target->NameOrEmpty(), "src");
  EXPECT_EQ(target->Number, 4);
  // Assign copies the name and fields but no sub-objects; the source's child stays with the
  // source.
  EXPECT_EQ(target->SubCount(), -1) << "sub-objects are not copied";
  ASSERT_FALSE(recorder.Log.empty());
  EXPECT_EQ(recorder.Log.back().Message, vnDataChanged);
  // The last announcement is a data change with FK_Undefined, as no single field is named.
  EXPECT_EQ(recorder.Log.back().Extra, FK_Undefined);

  auto other = MakeOwned<TVornObject>();
  // Assigning from an object of another class throws EAssertionFailed instead of copying.
  EXPECT_THROW(target->Assign(*other), EAssertionFailed);
}

TEST_F(VornObject, ClearAndReplaceSubObjects) {
  auto root = MakeOwned<TVornObject>();
  auto* owned = AddChild<TVornObject>(*root);
  AddChild(*owned);
  recorder.Clear();
  owned->ClearSubObjects();
  EXPECT_EQ(owned->SubCount(), 0);
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnSubsDirty}));

  auto* replacement = Create<TSCollection>(4, 4);
  auto* newcomer = Create<TProbe>();
  replacement->Insert(newcomer);
  TSCollection* old = owned->SubObjects();
  recorder.Clear();
  owned->SetSubObjects(replacement);
  // The replaced collection is kept, not freed, until DisposeOldSubObjects is called.
  EXPECT_EQ(owned->OldSubObjects(), old);
  // Objects already in the new collection get the object as their owner when it is set.
  EXPECT_EQ(newcomer->Owner(), owned);
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnSubsDirty}));
  owned->DisposeOldSubObjects();
  EXPECT_EQ(owned->OldSubObjects(), nullptr);
}

TEST_F(VornObject, WordIdCollectionKeepsSubObjectsInNumberOrder) {
  auto root = MakeOwned<TVornObject>();
  root->SetSubObjects(Create<TWordIdColl>());
  for (std::uint16_t n : {5, 2, 9}) {
    auto* p = Create<TProbe>();
    p->Number = n;
    p->SetName(std::to_string(n));
    root->AddSub(p, false);
  }
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"2", "5", "9"}));

  // Renumbering re-sorts and tells views the order changed.
  auto* two = static_cast<TProbe*>(root->SubAt(0));
  const std::uint16_t seven = 7;
  recorder.Clear();
  two->SetField(FK_Word, 0, false, &seven);
  // Renumbering 2 to 7 moves the object behind 5, and the order announcement comes before the data
  // change.
  EXPECT_EQ(Names(*root), (std::vector<std::string>{"5", "2", "9"}));
  EXPECT_EQ(recorder.Messages(), (std::vector<std::uint32_t>{vnSubsDirty, vnDataChanged}));

  // A number a sibling holds cannot be taken: the collection refuses equal keys.
  const std::uint16_t nine = 9;
  recorder.Clear();
  // 9 is held by a sibling, so the change is refused whole: the number, the position and the
  // announcements stay as they were.
  two->SetField(FK_Word, 0, false, &nine);
  EXPECT_EQ(two->Number, 7);
  EXPECT_EQ(root->IndexOfSub(two), 1);
  EXPECT_TRUE(recorder.Log.empty());

  // An equal key is refused by AddSub too, and the object stays with the caller.
  Owned<TProbe> twin(Create<TProbe>());
  twin->Number = 5;
  // A refused AddSub returns null and leaves the object unowned, so Owned frees it.
  EXPECT_EQ(root->AddSub(twin.get(), true), nullptr);
  EXPECT_EQ(twin->Owner(), nullptr);
}

TEST_F(VornObject, WordIdCollectionToleratesObjectsWithoutANumber) {
  auto root = MakeOwned<TVornObject>();
  root->SetSubObjects(Create<TWordIdColl>());
  auto* plain = Create<TVornObject>();
  root->AttachSub(plain, -1);
  auto* numbered = Create<TProbe>();
  numbered->Number = 3;
  root->AttachSub(numbered, -1);
  EXPECT_EQ(numbered->IndexInOwner(), 1);
  // The plain object is held in the collection but has no number to sort by, so lookup by key
  // cannot find its index.
  EXPECT_EQ(plain->IndexInOwner(), -1) << "an object without a key cannot be found by key";
}

}  // namespace
}  // namespace kyt::test
