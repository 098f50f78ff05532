/*
 * Growable arrays of object pointers with a streamed form, plus sorted variants that keep their
 * order through the virtual KeyOf and Compare. TSCollection holds items_, count_ and limit_.
 * Insertions go through AtInsert, which grows capacity by delta_ through SetLimit. Out-of-range
 * indexes go to the Error hook instead of throwing. TSortedCollection's Insert and IndexOf find
 * positions with Search and then use the base's AtInsert. Load reads the three-integer header that
 * Store writes and rebuilds the items through GetItem; the sorted form adds a duplicates byte
 * after the items.
 */
#include "model/collections.h"

#include <algorithm>

#include "model/errors.h"
#include "model/object_stream.h"

namespace kyt {

// ---- TSCollection ----

TSCollection::TSCollection(std::int32_t limit, std::int32_t delta) : delta_(delta) { SetLimit(limit); }

// Items are freed only when OwnsItems is set; a non-owning collection just drops its array.
TSCollection::~TSCollection() {
  if (ownsItems_) FreeAll();
}

TSobject* TSCollection::At(std::int32_t index) {
  // The default Error hook does nothing, so an out-of-range index yields nullptr rather than an
  // exception.
  if (index < 0 || index >= count_) {
    Error(-1, index);
    return nullptr;
  }
  return items_[index];
}

void TSCollection::AtPut(std::int32_t index, TSobject* item) {
  if (index < 0 || index >= count_) {
    Error(-1, index);
    return;
  }
  items_[index] = item;
}

void TSCollection::AtInsert(std::int32_t index, TSobject* item) {
  if (index < 0 || index > count_) {
    Error(-1, index);
    return;
  }
  if (count_ == limit_) {  // grow by Delta, added wide so that a huge Delta cannot overflow
    // Example: count 16, limit 16 and delta 16 ask for 32. With delta 0 the request equals the
    // current limit, and SetLimit changes nothing.
    SetLimit(static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{count_} + delta_, MaxLimit)));
  }
  if (count_ == limit_) return;  // a collection with delta 0 cannot grow; never write past the array
  // Copies the tail from the end backwards, so slots index..count-1 move to index+1..count without
  // overwriting one another.
  std::copy_backward(items_.get() + index, items_.get() + count_, items_.get() + count_ + 1);
  items_[index] = item;
  ++count_;
}

void TSCollection::AtDelete(std::int32_t index) {
  if (index < 0 || index >= count_) {
    Error(-1, index);
    return;
  }
  // Closes the gap, then nulls the vacated last slot, so every slot from count_ to limit_ stays
  // null.
  std::copy(items_.get() + index + 1, items_.get() + count_, items_.get() + index);
  --count_;
  items_[count_] = nullptr;
}

// Frees through FreeItem whether or not the collection owns its items.
void TSCollection::AtFree(std::int32_t index) {
  TSobject* item = At(index);
  AtDelete(index);
  FreeItem(item);
}

// Only the first occurrence is removed; an absent item is ignored without calling Error.
void TSCollection::Remove(TSobject* item) {
  // A pointer search rather than IndexOf, so it works in a sorted collection whose keys changed.
  for (std::int32_t i = 0; i < count_; ++i) {
    if (items_[i] == item) {
      AtDelete(i);
      return;
    }
  }
}

void TSCollection::FreeObject(TSobject* item) {
  Remove(item);
  FreeItem(item);
}

// Passes each item to FreeItem regardless of OwnsItems, since only the destructor checks that
// flag. It then empties the list and keeps the capacity.
void TSCollection::FreeAll() {
  for (std::int32_t i = 0; i < count_; ++i) FreeItem(items_[i]);
  count_ = 0;
}

void TSCollection::SetLimit(std::int32_t limit) {
  // Clamped to at least count_ and at most MaxLimit: with 5 items, SetLimit(2) becomes 5. A result
  // of 0 releases the array and leaves items_ null.
  limit = std::min(std::max(limit, count_), MaxLimit);
  if (limit == limit_) return;
  std::unique_ptr<TSobject*[]> items;
  if (limit > 0) {
    items = std::make_unique<TSobject*[]>(static_cast<std::size_t>(limit));  // value-initialised: all null
    std::copy(items_.get(), items_.get() + count_, items.get());
  }
  items_ = std::move(items);
  limit_ = limit;
}

void TSCollection::FreeItem(TSobject* item) { TSobject::Free(item); }

// Ignores every report; At then answers nullptr and the other index operations return without
// effect.
void TSCollection::Error(std::int32_t, std::int32_t) {}

// The collection takes the object out of the reader's owning pointer and keeps it as a raw
// pointer.
TSobject* TSCollection::GetItem(TSReader& reader) { return reader.Get().release(); }

// Linear pointer comparison that answers -1 when the item is absent; TSortedCollection overrides
// it with a key search.
std::int32_t TSCollection::IndexOf(TSobject* item) {
  for (std::int32_t i = 0; i < count_; ++i)
    if (items_[i] == item) return i;
  return -1;
}

// Appends at the end, so it grows and fails exactly as AtInsert does.
void TSCollection::Insert(TSobject* item) { AtInsert(count_, item); }

void TSCollection::PutItem(TSWriter& writer, TSobject* item) { writer.Put(item); }

void TSCollection::LoadItems(TSReader& reader, std::int32_t count, std::int32_t limit, std::int32_t delta) {
  // The header comes from outside: refuse counts the remaining bytes cannot hold (each record takes at
  // least its 4-byte type id), and capacities or growth steps far beyond the items, instead of
  // allocating blindly now or at the next insertion.
  constexpr std::int32_t SpareSlots = 1 << 16;
  // Example: with 40 bytes left, a count above 10 is refused, and with count 3 a limit above 65539
  // is refused.
  if (count < 0 || limit < 0 || static_cast<std::size_t>(count) > reader.Remaining() / 4 ||
      limit > count + SpareSlots || delta < 0 || delta > SpareSlots)
    throw EStreamError("Corrupt collection header");
  // Old items are freed before new ones are read, and SetLimit then sees count_ 0, so the capacity
  // can shrink as well as grow.
  FreeAll();
  delta_ = delta;
  SetLimit(std::max(limit, count));
  for (std::int32_t i = 0; i < count; ++i) {
    items_[i] = GetItem(reader);
    count_ = i + 1;  // items read so far are owned, so a failure further on frees them
  }
}

void TSCollection::StoreItems(TSWriter& writer) {
  for (std::int32_t i = 0; i < count_; ++i) PutItem(writer, items_[i]);
}

// Layout is count, limit and delta as 32-bit integers, then each item as PutItem wrote it.
void TSCollection::Load(TSReader& reader) {
  const auto count = reader.ReadValue<std::int32_t>();
  const auto limit = reader.ReadValue<std::int32_t>();
  const auto delta = reader.ReadValue<std::int32_t>();
  LoadItems(reader, count, limit, delta);
}

// The header values are widened to 32 bits before the same checks. A negative 16-bit value is
// refused there, and a stored limit below count is raised to count.
void TSCollection::Load16(TSReader& reader) {
  const std::int32_t count = reader.ReadValue<std::int16_t>();
  const std::int32_t limit = reader.ReadValue<std::int16_t>();
  const std::int32_t delta = reader.ReadValue<std::int16_t>();
  LoadItems(reader, count, std::max(limit, count), delta);
}

// Writes the header in the order Load reads it, using the live count, capacity and growth step.
void TSCollection::Store(TSWriter& writer) {
  writer.WriteValue<std::int32_t>(count_);
  writer.WriteValue<std::int32_t>(limit_);
  writer.WriteValue<std::int32_t>(delta_);
  StoreItems(writer);
}

// This is the 16-bit counterpart that Load16 reads; each header value is cast down to int16.
void TSCollection::Store16(TSWriter& writer) {
  writer.WriteValue<std::int16_t>(static_cast<std::int16_t>(count_));
  writer.WriteValue<std::int16_t>(static_cast<std::int16_t>(limit_));
  writer.WriteValue<std::int16_t>(static_cast<std::int16_t>(delta_));
  StoreItems(writer);
}

// ---- TSortedCollection ----

TSortedCollection::TSortedCollection(std::int32_t limit, std::int32_t delta) : TSCollection(limit, delta) {
  // Sets the flag that OwnerSortedCollection checks before treating an owner's sub-object list as
  // a TSortedCollection.
  MarkSorted();
}

// Three-way comparison of unsigned keys that answers 1, -1 or 0; with the base KeyOf this orders
// items by address.
int TSortedCollection::Compare(TSortKey key1, TSortKey key2) { return key1 > key2 ? 1 : (key1 < key2 ? -1 : 0); }

TSortKey TSortedCollection::KeyOf(TSobject* item) { return reinterpret_cast<TSortKey>(item); }

bool TSortedCollection::Search(TSortKey key, std::int32_t& index) {
  // A key of 0 counts as absent and index keeps the caller's value. Insert and IndexOf pass 0, so
  // Insert places such an item from index 0.
  if (key == 0) return false;
  std::int32_t low = 0;
  std::int32_t high = Count() - 1;
  bool found = false;
  TSobject* const* items = begin();
  // Example: keys 10,20,20,30 searched for 20 with duplicates. Middle 1 matches, so high becomes
  // 0; middle 0 is smaller, so low becomes 1; index 1 is the first 20. Searching 25 ends with
  // index 3.
  while (low <= high) {
    const auto middle = static_cast<std::int32_t>(static_cast<std::uint32_t>(low + high) >> 1);
    const int result = Compare(KeyOf(items[middle]), key);
    if (result < 0) {
      low = middle + 1;
    } else {
      high = middle - 1;
      if (result == 0) {
        found = true;
        // high is already middle-1, so setting low to middle ends the loop at the first match
        // found.
        if (!duplicates_) low = middle;
      }
    }
  }
  index = low;
  return found;
}

std::int32_t TSortedCollection::IndexOf(TSobject* item) {
  if (!item) return -1;
  std::int32_t index = 0;
  if (!Search(KeyOf(item), index)) return -1;
  if (!duplicates_) return index;
  // With duplicates, Search gives the first equal key, so this walks forward comparing pointers
  // until it finds this exact item.
  TSobject* const* items = begin();
  while (index < Count() && items[index] != item) ++index;
  return index < Count() ? index : -1;
}

void TSortedCollection::Insert(TSobject* item) {
  const TSortKey key = KeyOf(item);
  std::int32_t index = 0;
  if (Search(key, index) && !duplicates_) return;  // the item stays with the caller
  // With AppendEqual, a new item goes after all equal keys: inserting 20 into 10,20,20,30 lands at
  // index 3 rather than 1.
  if (duplicates_ && appendEqual_) {
    TSobject* const* items = begin();
    while (index < Count() && Compare(KeyOf(items[index]), key) == 0) ++index;
  }
  AtInsert(index, item);
}

void TSortedCollection::Load(TSReader& reader) {
  TSCollection::Load(reader);
  // The duplicates byte follows the items, as Store writes it. AppendEqual is not streamed and is
  // reset to false.
  duplicates_ = reader.ReadValue<std::uint8_t>() != 0;
  appendEqual_ = false;
}

void TSortedCollection::Store(TSWriter& writer) {
  TSCollection::Store(writer);
  writer.WriteValue<std::uint8_t>(duplicates_ ? 1 : 0);
}

// ---- TTempSortedCollection ----

int TTempSortedCollection::Compare(TSortKey key1, TSortKey key2) {
  // With no callback set, the base rules apply: unsigned comparison, and the item address as key.
  return OnCompare ? OnCompare(key1, key2) : TSortedCollection::Compare(key1, key2);
}

TSortKey TTempSortedCollection::KeyOf(TSobject* item) {
  return OnKeyOf ? OnKeyOf(item) : TSortedCollection::KeyOf(item);
}

}  // namespace kyt
