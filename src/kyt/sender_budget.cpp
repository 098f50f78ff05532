/*
 * Keeps one token bucket per sender in a list ordered by most recent use, with a map from address
 * to list position. BucketOf finds or creates a bucket and moves it to the front. TrySpend then
 * refills it for the elapsed time before spending one token.
 */
#include "kyt/sender_budget.h"

#include <algorithm>

namespace kyt {

SenderBudget::Bucket& SenderBudget::BucketOf(platform::Ipv4Address sender, std::int64_t nowMs) {
  if (const auto it = buckets_.find(sender); it != buckets_.end()) {
    // splice moves the node without invalidating iterators, so the map's stored iterators stay
    // valid.
    recentFirst_.splice(recentFirst_.begin(), recentFirst_, it->second);
    return *it->second;
  }
  // At the limit, the back of the list, the sender unheard longest, is dropped from both
  // containers.
  if (buckets_.size() >= limits_.Senders && !recentFirst_.empty()) {
    buckets_.erase(recentFirst_.back().Sender);
    recentFirst_.pop_back();
  }
  recentFirst_.push_front(Bucket{sender, static_cast<double>(limits_.Burst), nowMs});
  buckets_.emplace(sender, recentFirst_.begin());
  return recentFirst_.front();
}

bool SenderBudget::TrySpend(platform::Ipv4Address sender, std::int64_t nowMs) {
  Bucket& bucket = BucketOf(sender, nowMs);
  constexpr double MsPerMinute = 60'000.0;
  // A clock that goes backwards counts as no time elapsed.
  const auto elapsedMs = static_cast<double>(std::max<std::int64_t>(0, nowMs - bucket.RefilledAtMs));
  // For example, an empty bucket 30000 ms later with 8 per minute holds 4 tokens; the total is
  // capped at Burst.
  bucket.Tokens = std::min<double>(limits_.Burst, bucket.Tokens + elapsedMs * limits_.RefillPerMinute / MsPerMinute);
  bucket.RefilledAtMs = nowMs;
  if (bucket.Tokens < 1) return false;
  bucket.Tokens -= 1;
  return true;
}

}  // namespace kyt
