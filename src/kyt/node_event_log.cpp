/*
 * Renders logged node events as tab-separated lines stamped with local time to the millisecond. It
 * also implements the bounded append of TNodeEventLog, which drops the oldest entry once the deque
 * passes its capacity.
 */
#include "kyt/node_event_log.h"

#include <cstdio>
#include <ctime>

namespace kyt {

std::string EventTimeText(std::chrono::system_clock::time_point time) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
  // For a time before the epoch the remainder is negative, hence the clamp to 0 below.
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char date[24];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(millis < 0 ? 0 : millis));
  return std::string(date) + fraction;
}

std::string EventLine(const TLoggedNodeEvent& entry) {
  const TNodeEvent& e = entry.Event;
  std::string line = EventTimeText(entry.Time) + "\t" + e.Node + "\t" + e.Mac + "\t" + std::string(NodeEventKindText(e.Kind));
  if (!e.Text.empty()) line += "\t" + e.Text;
  return line;
}

std::size_t TNodeEventLog::Add(TLoggedNodeEvent entry) {
  entries_.push_back(std::move(entry));
  // At most one entry is dropped per add, because the constructor makes the capacity at least 1
  // and each add grows the deque by one.
  if (entries_.size() <= capacity_) return 0;
  entries_.pop_front();
  return 1;
}

}  // namespace kyt
