#pragma once
// Set once when the main window goes: from then on nothing is broadcast or flushed, so no
// notification reaches a view that is being destroyed. Owned by whoever owns the notification layer
// and passed to the parts that must stop.
#include <atomic>

namespace kyt {

class TAppClosing {
 public:
  void Set() { closing_.store(true, std::memory_order_release); }
  bool IsSet() const { return closing_.load(std::memory_order_acquire); }

 private:
  std::atomic<bool> closing_{false};
};

}  // namespace kyt
