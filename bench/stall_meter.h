#pragma once
// How long the Qt event loop stalls: the gaps between the ticks of a 1 ms precise timer, from
// Start to Stop. A gap far above 1 ms is time the loop spent on something else.
#include <QTimer>
#include <chrono>
#include <vector>

#include "window_rig.h"

namespace kyt::bench {

class StallMeter {
 public:
  static constexpr std::chrono::milliseconds TickInterval{1};

  StallMeter();
  void Start();
  // The gaps since Start, in milliseconds.
  std::vector<double> Stop();

 private:
  QTimer timer_;
  Clock::time_point last_;
  std::vector<double> gaps_;
};

}  // namespace kyt::bench
