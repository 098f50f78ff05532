#include "dmx/refresh_rate_meter.h"

#include <algorithm>

namespace kyt {

TRefreshRateMeter::TRefreshRateMeter(std::int64_t windowMs) : windowMs_(std::max<std::int64_t>(windowMs, 1)) {}

void TRefreshRateMeter::Sample(std::int64_t nowMs, std::uint32_t writeCount) {
  looks_.push_back({nowMs, writeCount});
  // The oldest look kept is the last one at or before the window's start, so that the window is
  // covered whole once enough time has passed.
  while (looks_.size() > 2 && looks_[1].TimeMs <= nowMs - windowMs_) looks_.pop_front();
  if (looks_.size() > MaxLooks) looks_.pop_front();
}

double TRefreshRateMeter::UpdatesPerSecond() const {
  if (looks_.size() < 2) return 0;
  const Look& oldest = looks_.front();
  const Look& newest = looks_.back();
  const std::int64_t spanMs = newest.TimeMs - oldest.TimeMs;
  if (spanMs <= 0) return 0;
  // Unsigned difference: a counter that wrapped still gives the writes in between.
  const std::uint32_t writes = newest.Count - oldest.Count;
  return static_cast<double>(writes) * 1000.0 / static_cast<double>(spanMs);
}

}  // namespace kyt
