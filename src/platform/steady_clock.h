#pragma once
// The real clock: the system's monotonic clock, unaffected by changes of the wall-clock time.
#include "platform/clock.h"

namespace kyt::platform {

class SteadyClock final : public Clock {
 public:
  std::int64_t NowMs() const override;
};

}  // namespace kyt::platform
