#pragma once
// The last minute of all 512 levels of a block, for the history plot of a monitor: a ring of
// quarter-second buckets, each holding every slot's lowest and highest level seen in it. Keeping all
// slots lets a click on any channel show its whole minute at once; keeping the range instead of one
// sample keeps a flash shorter than a bucket visible. A ring takes 240 x 512 x 2 bytes (240 KB).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kyt {

// One bucket of one slot: the range of levels seen, or nothing seen (before the first record, or
// while nobody looked).
struct TLevelRange {
  bool Known = false;
  std::uint8_t Low = 0;
  std::uint8_t High = 0;

  bool operator==(const TLevelRange&) const = default;
};

class TLevelHistory {
 public:
  static constexpr std::size_t Slots = 512;
  static constexpr std::int64_t BucketMs = 250;
  static constexpr std::size_t BucketCount = 240;  // one minute

  TLevelHistory();

  // Folds the levels seen at nowMs (a clock that never goes back) into the bucket covering it.
  void Record(std::int64_t nowMs, std::span<const std::uint8_t, Slots> levels);
  // Whether the bucket covering nowMs holds a record already.
  bool HasRecordAt(std::int64_t nowMs) const;
  // The slot's ranges over the minute up to nowMs, oldest bucket first, BucketCount of them; an
  // out-of-range slot gives unknown buckets.
  std::vector<TLevelRange> SlotHistory(std::size_t slot, std::int64_t nowMs) const;

 private:
  static std::int64_t BucketOf(std::int64_t timeMs) { return timeMs / BucketMs; }
  static std::size_t RingIndex(std::int64_t bucket) { return static_cast<std::size_t>(bucket) % BucketCount; }

  // Per ring position: the bucket number it holds (-1: none), and its slots' lows and highs.
  std::vector<std::int64_t> bucketOfRing_;
  std::vector<std::uint8_t> low_;
  std::vector<std::uint8_t> high_;
};

}  // namespace kyt
