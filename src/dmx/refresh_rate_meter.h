#pragma once
// How often a block is written, in updates a second over a sliding window: fed with the block's
// write counter at every look (a monitor looks at its display rate), it needs no call per write, so
// it costs nothing however fast data arrives.
#include <cstddef>
#include <cstdint>
#include <deque>

namespace kyt {

class TRefreshRateMeter {
 public:
  static constexpr std::int64_t DefaultWindowMs = 2000;

  explicit TRefreshRateMeter(std::int64_t windowMs = DefaultWindowMs);

  // The write counter read at nowMs (a clock that never goes back). The counter may wrap.
  void Sample(std::int64_t nowMs, std::uint32_t writeCount);
  // Writes a second between the oldest look inside the window and the newest; 0 until two looks
  // lie apart in time.
  double UpdatesPerSecond() const;

 private:
  struct Look {
    std::int64_t TimeMs = 0;
    std::uint32_t Count = 0;
  };
  // Bounds the looks kept when they come faster than any display refreshes.
  static constexpr std::size_t MaxLooks = 512;

  std::int64_t windowMs_;
  std::deque<Look> looks_;
};

}  // namespace kyt
