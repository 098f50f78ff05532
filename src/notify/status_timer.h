#pragma once
// Drives the status list from the main thread: every 100 ms, when some pair has pending bits, the
// list is flushed. The timer reads the list's pending flag itself; no helper thread copies it.
#include <cstdint>
#include <memory>

#include "platform/timer.h"

namespace kyt {

class TStatuslist;

class TStatusTimer {
 public:
  static constexpr std::int64_t IntervalMs = 100;

  // The timer comes from the factory and runs on the thread that owns it, the main thread.
  TStatusTimer(TStatuslist& statusList, platform::TimerFactory& timers);
  TStatusTimer(const TStatusTimer&) = delete;
  TStatusTimer& operator=(const TStatusTimer&) = delete;

  void Start();
  // Called before the main window tears anything down.
  void Stop();
  bool IsActive() const;

 private:
  void Tick();

  TStatuslist& statusList_;
  std::unique_ptr<platform::Timer> timer_;
};

}  // namespace kyt
