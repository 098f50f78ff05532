#include "platform/qt/qt_timer.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kyt::platform {

QtTimer::QtTimer() {
  // Coarse timers may be off by 5 %, a visible drift on the one-second ticks and refresh periods.
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this] {
    const Callback callback = callback_;  // the callback may destroy this timer
    if (callback) callback();
  });
}

void QtTimer::SetIntervalMs(std::int64_t intervalMs) {
  constexpr std::int64_t kLongestQtIntervalMs = std::numeric_limits<int>::max();
  const std::int64_t clamped = std::clamp<std::int64_t>(intervalMs, 0, kLongestQtIntervalMs);
  timer_.setInterval(static_cast<int>(clamped));
}

std::int64_t QtTimer::IntervalMs() const { return timer_.interval(); }

void QtTimer::SetSingleShot(bool singleShot) { timer_.setSingleShot(singleShot); }

bool QtTimer::IsSingleShot() const { return timer_.isSingleShot(); }

void QtTimer::SetCallback(Callback callback) { callback_ = std::move(callback); }

void QtTimer::Start() { timer_.start(); }

void QtTimer::Stop() { timer_.stop(); }

bool QtTimer::IsActive() const { return timer_.isActive(); }

std::unique_ptr<Timer> QtTimerFactory::CreateTimer() { return std::make_unique<QtTimer>(); }

}  // namespace kyt::platform
