#pragma once
// A flag that ends a worker's sleeps at once: the box's workers sleep inside their passes, and
// stopping them must not wait for a sleep to run out.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kyt {

class TStopSignal {
 public:
  void Set() {
    {
      std::lock_guard lock(mutex_);
      set_ = true;
    }
    wake_.notify_all();
  }
  void Reset() {
    std::lock_guard lock(mutex_);
    set_ = false;
  }
  bool IsSet() {
    std::lock_guard lock(mutex_);
    return set_;
  }
  // Sleeps for the time; false when the signal is set (before or during the sleep).
  bool SleepFor(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex_);
    return !wake_.wait_for(lock, time, [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool set_ = false;
};

}  // namespace kyt
