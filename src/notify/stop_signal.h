#pragma once
// A flag that ends a worker's sleeps at once: workers sleep between and inside their passes, and
// stopping them must not wait for a sleep to run out. Safe from any thread.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kyt {

class TStopSignal {
 public:
  void Set();
  void Reset();
  bool IsSet() const;
  // Sleeps for the time (none when negative); false when the signal is set before or during the sleep.
  bool SleepFor(std::chrono::milliseconds time);

 private:
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool set_ = false;
};

}  // namespace kyt
