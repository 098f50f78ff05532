#pragma once
// Fake timers for tests: the queue creates timers that run on a ManualClock and fires them
// when the test advances time, in order of their due times, so time-outs, polls and refresh
// periods are tested deterministically and without waiting.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fake/manual_clock.h"
#include "platform/timer.h"

namespace kyt::platform {

class FakeTimerQueue final : public TimerFactory {
 public:
  explicit FakeTimerQueue(ManualClock& clock);
  // Timers that outlive their queue stay stopped for good.
  ~FakeTimerQueue() override;
  FakeTimerQueue(const FakeTimerQueue&) = delete;
  FakeTimerQueue& operator=(const FakeTimerQueue&) = delete;

  std::unique_ptr<Timer> CreateTimer() override;

  // Moves the clock forward by ms. On the way it stops at each due time and runs the timer due
  // then, with the clock showing that time; timers due at the same time run in the order they
  // were started. Timers started, stopped or destroyed by a callback take part at once: one
  // started for a time within the step still fires in this step. Advance(0) runs the timers due
  // now. A repeating timer with a zero interval fires at most once per millisecond.
  void Advance(std::int64_t ms);

 private:
  class FakeTimer;

  FakeTimer* NextDueBy(std::int64_t limitMs) const;
  void Forget(const FakeTimer* timer);

  ManualClock& clock_;
  std::vector<FakeTimer*> timers_;
  std::uint64_t nextStartSequence_ = 0;
};

}  // namespace kyt::platform
