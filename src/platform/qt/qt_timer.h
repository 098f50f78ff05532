#pragma once
// Timers on the Qt event loop, for production. A timer fires on the thread that created it,
// which must run a Qt event loop (the main thread).
#include <QTimer>

#include "platform/timer.h"

namespace kyt::platform {

class QtTimer final : public Timer {
 public:
  QtTimer();

  void SetIntervalMs(std::int64_t intervalMs) override;
  std::int64_t IntervalMs() const override;
  void SetSingleShot(bool singleShot) override;
  bool IsSingleShot() const override;
  void SetCallback(Callback callback) override;
  void Start() override;
  void Stop() override;
  bool IsActive() const override;

 private:
  QTimer timer_;
  Callback callback_;
};

class QtTimerFactory final : public TimerFactory {
 public:
  std::unique_ptr<Timer> CreateTimer() override;
};

}  // namespace kyt::platform
