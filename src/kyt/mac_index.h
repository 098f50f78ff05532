#pragma once
// The nodes of a collection by MAC, in one flat open-addressing table (linear probing, at most
// three quarters full, removal by shifting the following entries back). Each slot keeps, side by
// side, the MAC as a 48-bit number, the node, the digest of the node's last reply and when a reply
// last refreshed the node: the common case, a node repeating its last reply, touches one slot and
// nothing else.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "kyt/mac_address.h"

namespace kyt {

class TCustomKytBox;

class MacIndex {
 public:
  struct Slot {
    std::uint64_t Key = 0;
    TCustomKytBox* Node = nullptr;  // none: the slot is free
    std::uint64_t ReplyDigest = 0;  // of the node's last reply while repeating it changes nothing; 0: none
    std::int64_t SeenMs = 0;        // when that reply last came again
  };

  // The MAC as a number, first byte most significant.
  static std::uint64_t KeyOf(const MacAddress& mac);
  static std::uint64_t KeyAt(const std::uint8_t* sixBytes);
  // Where a key's probe starts in a table of the given size (a power of two).
  static std::size_t HomeOf(std::uint64_t key, std::size_t capacity);

  Slot* Find(std::uint64_t key);
  const Slot* Find(std::uint64_t key) const;
  // The key's slot and whether it is new: a new key gets a slot holding the node and no digest, a
  // key already there keeps its slot as it is. The node must not be none.
  std::pair<Slot*, bool> Add(std::uint64_t key, TCustomKytBox* node);
  // False when the key was not there.
  bool Erase(std::uint64_t key);

  std::size_t Size() const { return size_; }
  std::size_t Capacity() const { return slots_.size(); }

  // Calls f(slot) for every slot in use.
  template <class F>
  void ForEach(F&& f) {
    for (Slot& slot : slots_)
      if (slot.Node) f(slot);
  }

 private:
  void Grow();
  std::size_t Mask() const { return slots_.size() - 1; }

  std::vector<Slot> slots_;
  std::size_t size_ = 0;
};

}  // namespace kyt
