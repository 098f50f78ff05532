/*
 * Owns the map from each block to its monitor window and one platform timer whose tick has every
 * open monitor Refresh. Monitors are held through QPointer, so one that Qt deleted on close reads
 * as null; ForgetClosed drops such entries, and those whose block is gone, at each Show and each
 * Tick. Show starts the timer when it is idle and Tick stops it once the map is empty, so it runs
 * only while entries remain.
 */
#include "ui/monitor/universe_monitors.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "dmx/dmx_block.h"
#include "platform/timer.h"
#include "ui/monitor/universe_monitor.h"

namespace kyt {
namespace {

// Slower than this and changes look jerky; faster is more than a level display needs.
constexpr double SlowestDisplayHz = 30;
constexpr double FastestDisplayHz = 60;

std::int64_t TickMsFor(const QScreen* screen) {
  // A 144 Hz screen clamps to 60 Hz and gives 17 ms; 24 Hz clamps to 30 Hz and gives 33 ms; with
  // no screen the tick is 17 ms.
  const double hz = std::clamp(screen ? screen->refreshRate() : FastestDisplayHz, SlowestDisplayHz, FastestDisplayHz);
  return std::lround(1000.0 / hz);
}

}  // namespace

TUniverseMonitors::TUniverseMonitors(QWidget& owner, const TFrameContext& context)
    : owner_(owner), context_(context), timer_(context.Timers.CreateTimer()), tickMs_(TickMsFor(owner.screen())) {
  timer_->SetIntervalMs(tickMs_);
  timer_->SetCallback([this] { Tick(); });
}

TUniverseMonitors::~TUniverseMonitors() {
  timer_->Stop();
  // Entries whose window Qt has already deleted hold null, and deleting null does nothing.
  for (auto& [block, monitor] : monitors_) delete monitor.data();
}

TUniverseMonitor& TUniverseMonitors::Show(TDmxBlock& block) {
  ForgetClosed();
  // operator[] inserts a null entry for a new block, and the new window is then stored through
  // this same reference.
  QPointer<TUniverseMonitor>& monitor = monitors_[&block];
  if (!monitor) {
    monitor = new TUniverseMonitor(block, context_.Listeners, context_.StatusList, &owner_);
    PlaceBesideLast(*monitor);
    lastOpened_ = monitor;
  }
  monitor->show();
  monitor->raise();
  monitor->activateWindow();
  if (!timer_->IsActive()) timer_->Start();
  return *monitor;
}

void TUniverseMonitors::PlaceBesideLast(TUniverseMonitor& monitor) const {
  monitor.adjustSize();
  // lastOpened_ turns null once that window is closed, and the new window then keeps the place the
  // window system gives it.
  if (!lastOpened_ || !lastOpened_->screen()) return;  // the first goes where the window system puts it
  const QRect screen = lastOpened_->screen()->availableGeometry();
  const QRect last = lastOpened_->frameGeometry();
  QPoint at(last.right() + 1, last.top());
  // Past the right edge the window starts a new row at the screen's left; past the bottom it goes
  // to the top left, where it may cover others.
  if (at.x() + monitor.width() > screen.right()) at = QPoint(screen.left(), last.bottom() + 1);
  if (at.y() + monitor.height() > screen.bottom()) at = screen.topLeft();
  monitor.move(at);
}

TUniverseMonitor* TUniverseMonitors::MonitorOf(const TDmxBlock& block) const {
  const auto found = monitors_.find(&block);
  return found == monitors_.end() ? nullptr : found->second.data();
}

std::size_t TUniverseMonitors::OpenCount() const {
  return static_cast<std::size_t>(
      std::count_if(monitors_.begin(), monitors_.end(), [](const auto& entry) { return !entry.second.isNull(); }));
}

void TUniverseMonitors::ForgetClosed() {
  // A monitor whose block went unannounced closes at its next look; its key, which a new block may
  // take, is let go at once.
  std::erase_if(monitors_, [](const auto& entry) {
    if (entry.second.isNull()) return true;
    if (entry.second->Block()) return false;
    // Refresh finds the block gone and calls Forget, which queues the window's close.
    entry.second->Refresh();
    return true;
  });
}

void TUniverseMonitors::Tick() {
  ForgetClosed();
  if (monitors_.empty()) {
    timer_->Stop();
    return;
  }
  // After ForgetClosed, every entry left is non-null and still has its block.
  for (auto& [block, monitor] : monitors_) monitor->Refresh();
}

}  // namespace kyt
