/*
 * Tests the pointer collections: the plain TSCollection with its growth, range errors and item
 * ownership, and TTempSortedCollection ordered through the OnKeyOf and OnCompare callbacks. TKeyed
 * items count their live instances, so ownership tests can see which items were deleted. Tests
 * that put stack items in a collection turn ownership off before the collection is destroyed,
 * since an owning collection deletes its items. The sorted tests cover duplicate keys, the order
 * among equal keys, lookup by pointer and a check against std::multimap.
 */
#include "model/collections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "model_test_support.h"

namespace kyt::test {
namespace {

// An item with a sort key, counting how many of its kind are alive.
class TKeyed : public TSobject {
 public:
  // Each constructor and destructor moves the shared alive count, so a test compares the count
  // before and after to see whether its items were deleted.
  explicit TKeyed(TSortKey key = 1, int tag = 0) : Key(key), Tag(tag) { ++alive; }
  ~TKeyed() override { --alive; }
  TSortKey Key;
  int Tag;
  static inline int alive = 0;
};

// The key callback for sorted collections; it assumes every item is a TKeyed.
TSortKey KeyOfKeyed(TSobject* item) { return static_cast<TKeyed*>(item)->Key; }

// A collection that keeps what its error hook is told.
class TRecordingCollection : public TSCollection {
 public:
  using TSCollection::TSCollection;
  // Records each code and info pair in place of the base reaction, so a test can check the call
  // was made and then that the items are unchanged.
  void Error(std::int32_t code, std::int32_t info) override { errors.push_back({code, info}); }
  std::vector<std::pair<std::int32_t, std::int32_t>> errors;
};

// A sorted collection keyed by TKeyed::Key, with the duplicate options set as asked.
Owned<TTempSortedCollection> KeyedCollection(bool duplicates, bool appendEqual) {
  // Starts with room for 4 items and grows by 4.
  auto collection = MakeOwned<TTempSortedCollection>(4, 4);
  collection->OnKeyOf = KeyOfKeyed;
  collection->SetDuplicates(duplicates);
  collection->SetAppendEqual(appendEqual);
  return collection;
}

// Reads the tags in collection order, which is how the tests see where items landed.
std::vector<int> Tags(TSCollection& collection) {
  std::vector<int> tags;
  for (TSobject* item : collection) tags.push_back(static_cast<TKeyed*>(item)->Tag);
  return tags;
}

TEST(Collection, OutOfRangeIndexesCallErrorAndChangeNothing) {
  TRecordingCollection collection(4, 4);
  TKeyed a, b;
  collection.Insert(&a);
  collection.Insert(&b);
  // a and b live on the stack, so the collection must not delete them when it is destroyed.
  collection.SetOwnsItems(false);
  struct Case {
    const char* name;
    std::function<void()> call;
    std::int32_t index;
  };
  TKeyed stranger;
  // Each call uses one out-of-range index. Reading, writing and deleting are out of range at
  // Count, but insertion only at Count + 1, since inserting at Count appends; -1 is out of range
  // for all of them.
  const std::vector<Case> cases = {
      {"At(Count)", [&] { EXPECT_EQ(collection.At(2), nullptr); }, 2},
      {"At(-1)", [&] { EXPECT_EQ(collection.At(-1), nullptr); }, -1},
      {"AtPut(Count)", [&] { collection.AtPut(2, &stranger); }, 2},
      {"AtInsert(Count+1)", [&] { collection.AtInsert(3, &stranger); }, 3},
      {"AtInsert(-1)", [&] { collection.AtInsert(-1, &stranger); }, -1},
      {"AtDelete(Count)", [&] { collection.AtDelete(2); }, 2},
      {"AtFree(Count)", [&] { collection.AtFree(2); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    collection.errors.clear();
    c.call();
    ASSERT_FALSE(collection.errors.empty());
    // The hook must get code -1, with the bad index as info.
    EXPECT_EQ(collection.errors.front(), std::make_pair(-1, c.index));
    EXPECT_EQ(collection.Count(), 2);
    EXPECT_EQ(collection.At(0), &a);
    EXPECT_EQ(collection.At(1), &b);
  }
}

TEST(Collection, GrowsByDeltaOnlyWhenFullAndNeverShrinksOnRemoval) {
  TSCollection collection(2, 3);
  collection.SetOwnsItems(false);
  TKeyed items[6];
  std::vector<std::int32_t> limits;
  for (auto& item : items) {
    collection.Insert(&item);
    limits.push_back(collection.Limit());
  }
  // The array starts with 2 slots and grows by the delta of 3 only when an insertion finds it
  // full: the third item makes 5 slots and the sixth makes 8.
  EXPECT_EQ(limits, (std::vector<std::int32_t>{2, 2, 5, 5, 5, 8}));
  collection.AtDelete(0);
  collection.RemoveAll();
  EXPECT_EQ(collection.Count(), 0);
  // Removal keeps all 8 slots.
  EXPECT_EQ(collection.Limit(), 8);
}

TEST(Collection, SetLimitBelowCountKeepsExactlyCountSlots) {
  TSCollection collection(10, 10);
  collection.SetOwnsItems(false);
  TKeyed a, b, c;
  for (TKeyed* item : {&a, &b, &c}) collection.Insert(item);
  // Asking for fewer slots than items keeps one slot per item, 3 here, and the items stay in
  // place.
  collection.SetLimit(1);
  EXPECT_EQ(collection.Limit(), 3);
  EXPECT_EQ(collection.At(2), &c);
}

TEST(Collection, ZeroDeltaCollectionRefusesToGrowPastItsArray) {
  // A delta of 0 means no growth, so the second insert is refused. This collection owns its items
  // by default, so kept is freed with it, and the refused stack item is never stored.
  TSCollection collection(1, 0);
  TKeyed* kept = new TKeyed;
  collection.Insert(kept);
  TKeyed extra;
  collection.Insert(&extra);
  EXPECT_EQ(collection.Count(), 1);
  EXPECT_EQ(collection.At(0), kept);
}

TEST(Collection, AtDeleteShiftsAndAtInsertOpensAGap) {
  TSCollection collection(4, 4);
  collection.SetOwnsItems(false);
  TKeyed a(1, 1), b(2, 2), c(3, 3);
  collection.Insert(&a);
  collection.Insert(&c);
  collection.AtInsert(1, &b);
  EXPECT_EQ(Tags(collection), (std::vector<int>{1, 2, 3}));
  collection.AtDelete(0);
  EXPECT_EQ(Tags(collection), (std::vector<int>{2, 3}));
  EXPECT_EQ(collection.IndexOf(&c), 1);
  EXPECT_EQ(collection.IndexOf(&a), -1);
}

TEST(Collection, OwnershipDecidesWhetherItemsDieWithTheCollection) {
  const int before = TKeyed::alive;
  TKeyed* survivor = new TKeyed;
  {
    TSCollection notOwning(4, 4);
    notOwning.SetOwnsItems(false);
    // A non-owning collection leaves survivor alive when it is destroyed.
    notOwning.Insert(survivor);
  }
  EXPECT_EQ(TKeyed::alive, before + 1);
  {
    TSCollection owning(4, 4);
    // The owning collection deletes survivor and the new item and skips the null, so the count
    // returns to its starting value.
    owning.Insert(survivor);
    owning.Insert(new TKeyed);
    owning.Insert(nullptr);  // a null item is skipped when freeing
  }
  EXPECT_EQ(TKeyed::alive, before);
}

TEST(Collection, FreeObjectAndAtFreeDisposeOfTheItem) {
  const int before = TKeyed::alive;
  TSCollection collection(4, 4);
  TKeyed* a = new TKeyed;
  TKeyed* b = new TKeyed;
  collection.Insert(a);
  collection.Insert(b);
  // FreeObject finds the item, removes it and deletes it; AtFree does the same by index.
  collection.FreeObject(a);
  EXPECT_EQ(collection.Count(), 1);
  collection.AtFree(0);
  EXPECT_EQ(collection.Count(), 0);
  EXPECT_EQ(TKeyed::alive, before);
}

TEST(SortedCollection, EqualKeyWithoutDuplicatesStaysWithTheCaller) {
  auto collection = KeyedCollection(false, false);
  collection->Insert(new TKeyed(5, 1));
  TKeyed second(5, 2);
  // With an equal key and no duplicates the insert is refused, so second is never owned and stays
  // with its stack storage.
  collection->Insert(&second);
  EXPECT_EQ(collection->Count(), 1);
  EXPECT_EQ(collection->IndexOf(&second), 0) << "without duplicates the key decides";
}

TEST(SortedCollection, EqualKeysKeepOrDropInsertionOrder) {
  struct Case {
    bool appendEqual;
    std::vector<int> order;
  };
  // With appendEqual true, each new equal key goes after the ones already there, giving 1, 2, 3;
  // with false it goes before them, giving 3, 2, 1.
  for (const Case& c : {Case{true, {1, 2, 3}}, Case{false, {3, 2, 1}}}) {
    SCOPED_TRACE(c.appendEqual);
    auto collection = KeyedCollection(true, c.appendEqual);
    collection->Insert(new TKeyed(9, 0));  // a greater key stays last
    for (int tag = 1; tag <= 3; ++tag) collection->Insert(new TKeyed(7, tag));
    collection->Insert(new TKeyed(3, 0));
    // Keys 3 and 9 frame the run of 7s; key 3 sorts first although it was inserted last.
    std::vector<int> expected = {0};
    expected.insert(expected.end(), c.order.begin(), c.order.end());
    expected.push_back(0);
    EXPECT_EQ(Tags(*collection), expected);
  }
}

TEST(SortedCollection, IndexOfWithDuplicatesFindsTheVeryPointer) {
  auto collection = KeyedCollection(true, true);
  auto* a = new TKeyed(4, 1);
  auto* b = new TKeyed(4, 2);
  auto* c = new TKeyed(4, 3);
  for (TKeyed* item : {a, b, c}) collection->Insert(item);
  // With duplicates, IndexOf must find the exact pointer among equal keys, not just any item with
  // key 4.
  EXPECT_EQ(collection->IndexOf(c), 2);
  EXPECT_EQ(collection->IndexOf(a), 0);
  TKeyed lookalike(4, 9);
  EXPECT_EQ(collection->IndexOf(&lookalike), -1);
  EXPECT_EQ(collection->IndexOf(nullptr), -1);
}

TEST(SortedCollection, SearchForKeyZeroLeavesTheIndexAlone) {
  auto collection = KeyedCollection(false, false);
  collection->Insert(new TKeyed(1));
  std::int32_t index = 42;
  // Key 0 finds nothing and index keeps its old value, so a caller must check the result before
  // using the index.
  EXPECT_FALSE(collection->Search(0, index));
  EXPECT_EQ(index, 42);
}

TEST(SortedCollection, RemoveFindsAnItemWhoseKeyChangedInPlace) {
  auto collection = KeyedCollection(false, false);
  auto* moved = new TKeyed(10);
  for (TSortKey key : {2, 5, 8}) collection->Insert(new TKeyed(key));
  collection->Insert(moved);
  // Changing the key in place leaves the collection out of order, so the key-based IndexOf misses
  // the item.
  moved->Key = 1;  // now out of order: a binary search would miss it
  EXPECT_EQ(collection->IndexOf(moved), -1);
  // Remove still finds the item and takes it out; it does not delete it, so the test frees it
  // afterwards.
  collection->Remove(moved);
  EXPECT_EQ(collection->Count(), 3);
  TSobject::Free(moved);
}

// Inserting random keys must give the order and the positions a multimap gives.
TEST(SortedCollection, BinarySearchAgreesWithAnOrderedReference) {
  // Both duplicate settings run with appendEqual on, which matches a multimap: it places each new
  // equal key after the existing ones.
  for (bool duplicates : {false, true}) {
    SCOPED_TRACE(duplicates);
    auto collection = KeyedCollection(duplicates, true);
    std::multimap<TSortKey, int> reference;
    // A fixed seed makes every run the same; 500 keys drawn from 1 to 120 force many repeats.
    std::mt19937 random(7);
    for (int tag = 0; tag < 500; ++tag) {
      const TSortKey key = 1 + random() % 120;
      auto* item = new TKeyed(key, tag);
      const std::int32_t countBefore = collection->Count();
      collection->Insert(item);
      // An unchanged count means the insert was refused. That may happen only without duplicates
      // and only for a key already present; the refused item is not owned, so the test deletes it.
      if (collection->Count() == countBefore) {
        EXPECT_FALSE(duplicates);
        EXPECT_TRUE(reference.count(key));
        delete item;
        continue;
      }
      reference.emplace(key, tag);  // a multimap also appends equal keys
    }
    std::vector<int> expected;
    for (const auto& [key, tag] : reference) expected.push_back(tag);
    EXPECT_EQ(Tags(*collection), expected);
    // For every item, IndexOf must agree with the linear position that std::find gives.
    for (TSobject* item : *collection) EXPECT_EQ(collection->IndexOf(item), std::find(collection->begin(), collection->end(), item) - collection->begin());
  }
}

TEST(SortedCollection, BaseCompareOrdersKeysAsUnsignedNumbers) {
  TSortedCollection collection;
  EXPECT_EQ(collection.Compare(2, 1), 1);
  EXPECT_EQ(collection.Compare(1, 2), -1);
  // 0x80000000 would be negative as a signed 32-bit value; here it counts as larger than 1.
  EXPECT_EQ(collection.Compare(0x80000000u, 1), 1);
  EXPECT_EQ(collection.Compare(3, 3), 0);
  // The sorted base reports itself as sorted; the plain collection does not.
  EXPECT_TRUE(collection.Sorted());
  EXPECT_FALSE(TSCollection().Sorted());
}

TEST(TempSortedCollection, CallbacksReplaceKeyAndComparison) {
  auto collection = KeyedCollection(false, false);
  // Returning 1 when a is smaller reverses the order, so keys 3, 9, 1 come out as 9, 3, 1.
  collection->OnCompare = [](TSortKey a, TSortKey b) { return a < b ? 1 : (a > b ? -1 : 0); };  // descending
  for (TSortKey key : {3, 9, 1}) collection->Insert(new TKeyed(key, static_cast<int>(key)));
  EXPECT_EQ(Tags(*collection), (std::vector<int>{9, 3, 1}));
}

}  // namespace
}  // namespace kyt::test
