#pragma once
// The open universe monitors, one window per block, side by side, and the one display-rate timer
// that has each look at its block: however fast data arrives, a monitor repaints at most once a
// tick, and only the cells that changed. The timer runs only while a monitor is open.
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>

#include "ui/props/frame_context.h"

class QWidget;

namespace kyt {

namespace platform {
class Timer;
}  // namespace platform

class TDmxBlock;
class TUniverseMonitor;

class TUniverseMonitors {
 public:
  // The windows open over `owner` and close with it; `context` gives the notification layer and
  // the timers, which outlive this.
  TUniverseMonitors(QWidget& owner, const TFrameContext& context);
  // Closes the monitors.
  ~TUniverseMonitors();
  TUniverseMonitors(const TUniverseMonitors&) = delete;
  TUniverseMonitors& operator=(const TUniverseMonitors&) = delete;

  // Opens a monitor on the block, or brings its open one to the front.
  TUniverseMonitor& Show(TDmxBlock& block);
  // The block's open monitor, if any.
  TUniverseMonitor* MonitorOf(const TDmxBlock& block) const;
  std::size_t OpenCount() const;
  // Milliseconds between two looks: the screen's refresh period, held between 30 and 60 Hz.
  std::int64_t TickMs() const { return tickMs_; }

 private:
  void Tick();
  void ForgetClosed();
  // Puts a new monitor to the right of the one opened last, or at the start of the next row where
  // the screen ends, so that monitors sit side by side instead of on top of each other.
  void PlaceBesideLast(TUniverseMonitor& monitor) const;

  QWidget& owner_;
  TFrameContext context_;
  std::unique_ptr<platform::Timer> timer_;
  std::int64_t tickMs_;
  std::map<const TDmxBlock*, QPointer<TUniverseMonitor>> monitors_;
  QPointer<TUniverseMonitor> lastOpened_;
};

}  // namespace kyt
