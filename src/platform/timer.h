#pragma once
// Timers as domain objects use them: an interval, single-shot or repeating, and a callback run
// on the thread that owns the timer. Objects are given a TimerFactory, so production code gets
// Qt timers and tests get fake ones driven by a manual clock.
#include <cstdint>
#include <functional>
#include <memory>

namespace kyt::platform {

class Timer {
 public:
  using Callback = std::function<void()>;

  virtual ~Timer() = default;

  // Takes effect at the next Start; a negative interval counts as zero.
  virtual void SetIntervalMs(std::int64_t intervalMs) = 0;
  virtual std::int64_t IntervalMs() const = 0;

  // A single-shot timer stops itself before its callback runs; a repeating one keeps firing
  // every interval until stopped. Timers repeat unless told otherwise.
  virtual void SetSingleShot(bool singleShot) = 0;
  virtual bool IsSingleShot() const = 0;

  virtual void SetCallback(Callback callback) = 0;

  // (Re)starts the timer: the first shot comes one interval from now.
  virtual void Start() = 0;
  virtual void Stop() = 0;
  virtual bool IsActive() const = 0;
};

class TimerFactory {
 public:
  virtual ~TimerFactory() = default;

  // A new, stopped, repeating timer with a zero interval and no callback.
  virtual std::unique_ptr<Timer> CreateTimer() = 0;
};

}  // namespace kyt::platform
