#pragma once
// The node events of a session with the time each happened, as the window's event log keeps them
// and `kytctl watch` prints them: the newest last, the oldest dropped past a limit, so that a flood
// of nodes cannot grow the log without bound.
#include <chrono>
#include <cstddef>
#include <deque>
#include <string>

#include "kyt/node_events.h"

namespace kyt {

struct TLoggedNodeEvent {
  std::chrono::system_clock::time_point Time;
  TNodeEvent Event;
};

// "2026-12-14 02:07:17.123", in local time.
std::string EventTimeText(std::chrono::system_clock::time_point time);
// One line: time, node name, MAC, what happened and its details, separated by tabs.
std::string EventLine(const TLoggedNodeEvent& entry);

class TNodeEventLog {
 public:
  static constexpr std::size_t DefaultCapacity = 10'000;

  explicit TNodeEventLog(std::size_t capacity = DefaultCapacity) : capacity_(capacity == 0 ? 1 : capacity) {}

  // Adds an entry; answers how many of the oldest it dropped to stay within the limit (0 or 1).
  std::size_t Add(TLoggedNodeEvent entry);
  void Clear() { entries_.clear(); }
  void DropOldest() {
    if (!entries_.empty()) entries_.pop_front();
  }

  const std::deque<TLoggedNodeEvent>& Entries() const { return entries_; }
  std::size_t Capacity() const { return capacity_; }

 private:
  std::size_t capacity_;
  std::deque<TLoggedNodeEvent> entries_;
};

}  // namespace kyt
