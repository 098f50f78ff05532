#pragma once
// Pointer collections with explicit capacity growth; the sorted ones find items by binary search.
#include <cstdint>
#include <functional>
#include <memory>

#include "model/sobject.h"

namespace kyt {

class TSCollection : public TSobject {
 public:
  static constexpr std::int32_t MaxLimit = 0x7FFFFFF;

  explicit TSCollection(std::int32_t limit = 0, std::int32_t delta = 16);
  ~TSCollection() override;

  std::int32_t Count() const { return count_; }
  std::int32_t Limit() const { return limit_; }
  std::int32_t Delta() const { return delta_; }
  bool Sorted() const { return sorted_; }
  bool OwnsItems() const { return ownsItems_; }
  void SetOwnsItems(bool owns) { ownsItems_ = owns; }

  TSobject* At(std::int32_t index);
  void AtPut(std::int32_t index, TSobject* item);
  void AtInsert(std::int32_t index, TSobject* item);
  void AtDelete(std::int32_t index);
  void AtFree(std::int32_t index);
  void Remove(TSobject* item);
  void RemoveAll() { count_ = 0; }
  void FreeObject(TSobject* item);
  void FreeAll();
  void SetLimit(std::int32_t limit);

  virtual void FreeItem(TSobject* item);
  // The single error hook of all collection operations; code -1 is an index out of range.
  virtual void Error(std::int32_t code, std::int32_t info);
  virtual TSobject* GetItem(TSReader& reader);
  virtual std::int32_t IndexOf(TSobject* item);
  virtual void Insert(TSobject* item);
  virtual void PutItem(TSWriter& writer, TSobject* item);

  void Load(TSReader& reader) override;
  void Load16(TSReader& reader) override;
  void Store(TSWriter& writer) override;
  void Store16(TSWriter& writer) override;

  // Calls action for each item; the count is taken once, so the action must not insert or remove.
  template <class Action>
  void ForEach(Action&& action) {
    const std::int32_t n = count_;
    TSobject** items = items_.get();
    for (std::int32_t i = 0; i < n; ++i) action(items[i]);
  }
  template <class Test>
  TSobject* FirstThat(Test&& test) {
    for (std::int32_t i = 0; i < count_; ++i)
      if (test(items_[i])) return items_[i];
    return nullptr;
  }

  TSobject* const* begin() const { return items_.get(); }
  TSobject* const* end() const { return items_.get() + count_; }

 protected:
  void MarkSorted() { sorted_ = true; }
  void LoadItems(TSReader& reader, std::int32_t count, std::int32_t limit, std::int32_t delta);
  void StoreItems(TSWriter& writer);

 private:
  std::unique_ptr<TSobject*[]> items_;
  std::int32_t count_ = 0;
  std::int32_t limit_ = 0;
  std::int32_t delta_ = 0;
  bool sorted_ = false;
  bool ownsItems_ = true;
};

// Keys are whatever KeyOf returns; the base key is the item pointer itself.
using TSortKey = std::uintptr_t;

class TSortedCollection : public TSCollection {
 public:
  explicit TSortedCollection(std::int32_t limit = 0, std::int32_t delta = 16);

  bool Duplicates() const { return duplicates_; }
  void SetDuplicates(bool on) { duplicates_ = on; }
  bool AppendEqual() const { return appendEqual_; }
  void SetAppendEqual(bool on) { appendEqual_ = on; }

  virtual int Compare(TSortKey key1, TSortKey key2);
  virtual TSortKey KeyOf(TSobject* item);
  // Binary search: whether the key is present; index is where it is or would be inserted.
  virtual bool Search(TSortKey key, std::int32_t& index);

  std::int32_t IndexOf(TSobject* item) override;
  void Insert(TSobject* item) override;

  void Load(TSReader& reader) override;
  void Store(TSWriter& writer) override;

 private:
  bool duplicates_ = false;
  bool appendEqual_ = false;
};

// A sorted collection whose comparison and key come from callbacks set at run time (never streamed).
class TTempSortedCollection : public TSortedCollection {
 public:
  using CompareFn = std::function<int(TSortKey, TSortKey)>;
  using KeyOfFn = std::function<TSortKey(TSobject*)>;

  explicit TTempSortedCollection(std::int32_t limit = 0, std::int32_t delta = 16)
      : TSortedCollection(limit, delta) {}

  CompareFn OnCompare;
  KeyOfFn OnKeyOf;

  int Compare(TSortKey key1, TSortKey key2) override;
  TSortKey KeyOf(TSobject* item) override;
};

}  // namespace kyt
