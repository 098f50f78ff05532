#pragma once
// Where domain objects read the time: a monotonic clock, replaced by a manual one in tests so
// time-outs and polls run without waiting.
#include <cstdint>

namespace kyt::platform {

class Clock {
 public:
  virtual ~Clock() = default;

  // Milliseconds since an arbitrary, fixed origin; never decreases.
  virtual std::int64_t NowMs() const = 0;
};

}  // namespace kyt::platform
