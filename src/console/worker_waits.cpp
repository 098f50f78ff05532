/*
 * Implements the worker waits. RunGate keeps one open flag under a mutex and wakes its waiters on
 * Resume. TakeMail polls a mailbox in short slices, so a set stop signal is noticed between
 * slices.
 */
#include "console/worker_waits.h"

#include <algorithm>
#include <chrono>

namespace kyt::console {

void RunGate::Suspend() {
  std::lock_guard lock(mutex_);
  open_ = false;
}

void RunGate::Resume() {
  {
    std::lock_guard lock(mutex_);
    open_ = true;
  }
  // The notify comes after the lock is released, so woken waiters can take the mutex at once.
  // Suspend notifies nobody, because waiters only wait for the gate to open.
  changed_.notify_all();
}

bool RunGate::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool RunGate::WaitOpen(int ms) {
  std::unique_lock lock(mutex_);
  changed_.wait_for(lock, std::chrono::milliseconds(std::max(ms, 0)), [this] { return open_; });
  return open_;
}

bool TakeMail(TVMailBox& box, void* message, int timeoutMs, const TStopSignal& stop, int sliceMs) {
  // A negative timeout is clamped to zero here. The deadline then goes unused, because both the
  // slice sizing and the give-up check below test timeoutMs >= 0.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  while (!stop.IsSet()) {
    int slice = sliceMs;
    if (timeoutMs >= 0) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      // Each slice is the time left, capped at sliceMs. With 120 ms left and sliceMs 50 it is 50,
      // with 30 left it is 30, and once the deadline has passed it is 0.
      slice = static_cast<int>(std::clamp<long long>(left, 0, sliceMs));
    }
    if (box.Get(message, slice)) return true;
    if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
  }
  return false;
}

}  // namespace kyt::console
