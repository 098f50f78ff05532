#pragma once
// A clock that only moves when a test moves it.
#include "platform/clock.h"

namespace kyt::platform {

class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::int64_t startMs = 0) : nowMs_(startMs) {}

  std::int64_t NowMs() const override { return nowMs_; }

  // Moves time forward; throws std::invalid_argument for a negative step, as a monotonic
  // clock never goes back.
  void Advance(std::int64_t ms);

 private:
  std::int64_t nowMs_;
};

}  // namespace kyt::platform
