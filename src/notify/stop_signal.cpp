/*
 * Guards the flag with a mutex so a sleeper's wait and Set's notification cannot miss each other.
 */
#include "notify/stop_signal.h"

#include <algorithm>

namespace kyt {

void TStopSignal::Set() {
  {
    std::lock_guard lock(mutex_);
    set_ = true;
  }
  wake_.notify_all();
}

void TStopSignal::Reset() {
  std::lock_guard lock(mutex_);
  set_ = false;
}

bool TStopSignal::IsSet() const {
  std::lock_guard lock(mutex_);
  return set_;
}

bool TStopSignal::SleepFor(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  // wait_for returns the predicate's value; a negative time is clamped to zero, which still
  // reports a signal set beforehand.
  return !wake_.wait_for(lock, std::max(time, std::chrono::milliseconds(0)), [this] { return set_; });
}

}  // namespace kyt
