/*
 * Implements MacIndex's linear-probing table. Keys are MACs packed into 48-bit numbers, homes come
 * from a multiplicative hash masked to the power-of-two capacity, and a slot with no node ends
 * every probe. Add grows the table before it passes three quarters full, and Erase closes the gap
 * it leaves, so Find's stop-at-empty rule stays correct.
 */
#include "kyt/mac_index.h"

#include <utility>

namespace kyt {
namespace {

constexpr std::size_t FirstCapacity = 16;
constexpr std::uint64_t Spread = 0x9E3779B97F4A7C15;  // Fibonacci hashing: the high bits mix every key bit

}  // namespace

std::uint64_t MacIndex::KeyAt(const std::uint8_t* sixBytes) {
  std::uint64_t key = 0;
  for (int i = 0; i < 6; ++i) key = key << 8 | sixBytes[i];
  return key;
}

std::uint64_t MacIndex::KeyOf(const MacAddress& mac) { return KeyAt(mac.data()); }

std::size_t MacIndex::HomeOf(std::uint64_t key, std::size_t capacity) {
  // Keeps bits 32 to 63 of the product, masked to the capacity, which must be a power of two; e.g.
  // capacity 16 uses bits 32 to 35.
  return static_cast<std::size_t>((key * Spread) >> 32) & (capacity - 1);
}

MacIndex::Slot* MacIndex::Find(std::uint64_t key) {
  if (slots_.empty()) return nullptr;
  for (std::size_t at = HomeOf(key, slots_.size());; at = (at + 1) & Mask()) {
    Slot& slot = slots_[at];
    if (!slot.Node) return nullptr;
    if (slot.Key == key) return &slot;
  }
}

const MacIndex::Slot* MacIndex::Find(std::uint64_t key) const { return const_cast<MacIndex*>(this)->Find(key); }

std::pair<MacIndex::Slot*, bool> MacIndex::Add(std::uint64_t key, TCustomKytBox* node) {
  if (Slot* found = Find(key)) return {found, false};
  // The 13th entry in 16 slots gives 52 > 48 and doubles the table to 32; an empty table grows to
  // 16 here.
  if ((size_ + 1) * 4 > slots_.size() * 3) Grow();
  std::size_t at = HomeOf(key, slots_.size());
  while (slots_[at].Node) at = (at + 1) & Mask();
  ++size_;
  slots_[at] = Slot{key, node, 0, 0};
  return {&slots_[at], true};
}

bool MacIndex::Erase(std::uint64_t key) {
  Slot* found = Find(key);
  if (!found) return false;
  // Shift back every later entry of the run whose probe started at or before the freed place, so
  // that no search stops early at a hole.
  std::size_t hole = static_cast<std::size_t>(found - slots_.data());
  for (std::size_t at = (hole + 1) & Mask(); slots_[at].Node; at = (at + 1) & Mask()) {
    const std::size_t home = HomeOf(slots_[at].Key, slots_.size());
    // True when the entry's home lies cyclically outside (hole, at], so the hole is still on its
    // probe path; the second form covers a run wrapped past the end.
    const bool reachesHole = hole <= at ? (home <= hole || home > at) : (home <= hole && home > at);
    if (!reachesHole) continue;
    slots_[hole] = slots_[at];
    hole = at;
  }
  slots_[hole] = Slot{};
  --size_;
  return true;
}

void MacIndex::Grow() {
  std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(slots_.empty() ? FirstCapacity : slots_.size() * 2));
  for (const Slot& slot : old) {
    if (!slot.Node) continue;
    std::size_t at = HomeOf(slot.Key, slots_.size());
    while (slots_[at].Node) at = (at + 1) & Mask();
    slots_[at] = slot;
  }
}

}  // namespace kyt
