/*
 * Keeps a millisecond count that only moves forward, in steps given to Advance.
 */
#include "platform/fake/manual_clock.h"

#include <stdexcept>

namespace kyt::platform {

void ManualClock::Advance(std::int64_t ms) {
  if (ms < 0) throw std::invalid_argument("ManualClock cannot go back in time");
  nowMs_ += ms;
}

}  // namespace kyt::platform
