/*
 * Whole milliseconds of std::chrono::steady_clock since its unspecified origin, so only
 * differences between two readings mean anything.
 */
#include "platform/steady_clock.h"

#include <chrono>

namespace kyt::platform {

std::int64_t SteadyClock::NowMs() const {
  const auto sinceOrigin = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceOrigin).count();
}

}  // namespace kyt::platform
