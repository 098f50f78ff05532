/*
 * Keeps the last minute of levels for each of 512 slots as a ring of quarter-second buckets.
 * Record folds a frame into the bucket its time falls in, HasRecordAt tells whether that bucket
 * already holds a frame, and SlotHistory reads one slot back across the ring. All three work out
 * the ring position from the bucket number in the same way.
 */
#include "dmx/level_history.h"

#include <algorithm>

namespace kyt {

// A bucket number of -1 marks a ring position that has never held a frame.
TLevelHistory::TLevelHistory() : bucketOfRing_(BucketCount, -1), low_(BucketCount * Slots), high_(BucketCount * Slots) {}

void TLevelHistory::Record(std::int64_t nowMs, std::span<const std::uint8_t, Slots> levels) {
  if (nowMs < 0) return;
  const std::int64_t bucket = BucketOf(nowMs);
  const std::size_t ring = RingIndex(bucket);
  std::uint8_t* low = low_.data() + ring * Slots;
  std::uint8_t* high = high_.data() + ring * Slots;
  // For example, nowMs 60250 gives bucket 241 and ring position 1, which replaces bucket 1 (250 to
  // 499 ms).
  if (bucketOfRing_[ring] != bucket) {
    // A new quarter second takes the place of the one a minute ago.
    bucketOfRing_[ring] = bucket;
    std::copy(levels.begin(), levels.end(), low);
    std::copy(levels.begin(), levels.end(), high);
    return;
  }
  for (std::size_t slot = 0; slot < Slots; ++slot) {
    low[slot] = std::min(low[slot], levels[slot]);
    high[slot] = std::max(high[slot], levels[slot]);
  }
}

bool TLevelHistory::HasRecordAt(std::int64_t nowMs) const {
  if (nowMs < 0) return false;
  const std::int64_t bucket = BucketOf(nowMs);
  return bucketOfRing_[RingIndex(bucket)] == bucket;
}

std::vector<TLevelRange> TLevelHistory::SlotHistory(std::size_t slot, std::int64_t nowMs) const {
  std::vector<TLevelRange> ranges(BucketCount);
  if (slot >= Slots || nowMs < 0) return ranges;
  const std::int64_t newest = BucketOf(nowMs);
  for (std::size_t i = 0; i < BucketCount; ++i) {
    // Position i = BucketCount - 1 is the newest bucket. At nowMs 1000 the newest bucket is 4, so
    // i 0 to 234 fall below zero and stay unknown.
    const std::int64_t bucket = newest - static_cast<std::int64_t>(BucketCount - 1 - i);
    if (bucket < 0) continue;
    const std::size_t ring = RingIndex(bucket);
    if (bucketOfRing_[ring] != bucket) continue;
    ranges[i] = {true, low_[ring * Slots + slot], high_[ring * Slots + slot]};
  }
  return ranges;
}

}  // namespace kyt
