/*
 * The constructor hooks the timer to append the milliseconds since last_ and then advance last_;
 * Start clears gaps_ and resets last_ first, so the first gap is never stale.
 */
#include "stall_meter.h"

namespace kyt::bench {

StallMeter::StallMeter() {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(TickInterval);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    const Clock::time_point now = Clock::now();
    gaps_.push_back(MsBetween(last_, now));
    last_ = now;
  });
}

void StallMeter::Start() {
  gaps_.clear();
  last_ = Clock::now();
  timer_.start();
}

std::vector<double> StallMeter::Stop() {
  timer_.stop();
  return gaps_;
}

}  // namespace kyt::bench
