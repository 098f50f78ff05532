// The flat MAC index: adding, finding and removing keys through growth and through runs of keys
// that share their first probe, which removal must keep findable.
#include "kyt/mac_index.h"

#include <set>

#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

class MacIndexTest : public KytNodesTest {
 protected:
  // The index stores nodes and never reads them: two are enough to tell slots apart.
  Owned<TCustomKytBox> first = MakeOwned<TCustomKytBox>();
  Owned<TCustomKytBox> second = MakeOwned<TCustomKytBox>();
  MacIndex index;
};

TEST_F(MacIndexTest, KeysAreTheMacsAsNumbers) {
  EXPECT_EQ(MacIndex::KeyOf({0x02, 0x4B, 0x59, 0x10, 0x00, 0x01}), 0x024B59100001u);
  const std::uint8_t datagram[] = {0x01, 0x00, 0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};
  EXPECT_EQ(MacIndex::KeyAt(datagram + 2), 0x024B59100001u);
}

TEST_F(MacIndexTest, KeysStayFindableThroughGrowthAndRemoval) {
  constexpr std::uint64_t Count = 5000;
  for (std::uint64_t key = 1; key <= Count; ++key) {
    const auto [slot, added] = index.Add(key, key % 2 ? first.get() : second.get());
    ASSERT_TRUE(added) << key;
    slot->ReplyDigest = key * 7;
  }
  EXPECT_EQ(index.Size(), Count);
  EXPECT_LE(index.Size() * 4, index.Capacity() * 3);
  EXPECT_EQ(index.Capacity() & (index.Capacity() - 1), 0u);

  // Adding a key that is there keeps its slot as it is.
  const auto [again, added] = index.Add(2, first.get());
  EXPECT_FALSE(added);
  EXPECT_EQ(again->Node, second.get());

  for (std::uint64_t key = 1; key <= Count; key += 2) ASSERT_TRUE(index.Erase(key)) << key;
  EXPECT_FALSE(index.Erase(1));
  EXPECT_EQ(index.Size(), Count / 2);
  for (std::uint64_t key = 1; key <= Count; ++key) {
    const MacIndex::Slot* slot = index.Find(key);
    if (key % 2) {
      ASSERT_EQ(slot, nullptr) << key;
    } else {
      ASSERT_NE(slot, nullptr) << key;
      EXPECT_EQ(slot->Node, second.get());
      EXPECT_EQ(slot->ReplyDigest, key * 7);  // the slot's fields travel with it
    }
  }
  EXPECT_EQ(index.Find(Count + 1), nullptr);
}

TEST_F(MacIndexTest, RemovingFromARunOfCollidingKeysKeepsTheRestFindable) {
  index.Add(1, first.get());
  const std::size_t capacity = index.Capacity();
  index.Erase(1);
  // Runs that start in the last slot wrap around the end of the table.
  for (const std::size_t home : {std::size_t{3}, capacity - 1}) {
    SCOPED_TRACE(home);
    std::vector<std::uint64_t> colliding;
    for (std::uint64_t key = 1; colliding.size() < 6; ++key)
      if (MacIndex::HomeOf(key, capacity) == home) colliding.push_back(key);
    for (const std::uint64_t removedFirst : {colliding[0], colliding[2], colliding[5]}) {
      for (const std::uint64_t key : colliding) index.Add(key, first.get());
      ASSERT_EQ(index.Capacity(), capacity);
      index.Erase(removedFirst);
      for (const std::uint64_t key : colliding) EXPECT_EQ(index.Find(key) != nullptr, key != removedFirst) << key;
      for (const std::uint64_t key : colliding) index.Erase(key);
      EXPECT_EQ(index.Size(), 0u);
    }
  }
}

}  // namespace
}  // namespace kyt::test
