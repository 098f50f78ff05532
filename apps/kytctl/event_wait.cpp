#include "event_wait.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace kyt::ctl {

bool WaitWithEvents(const std::function<bool()>& condition, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs, Qt::PreciseTimer);
  // Wakes the wait below at the deadline; a precise timer never fires early.
  QTimer wake;
  wake.setTimerType(Qt::PreciseTimer);
  wake.setSingleShot(true);
  wake.start(timeoutMs);
  QEventLoop events;
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    // Sleeps until a socket or timer has something to handle. (QCoreApplication::processEvents
    // drops WaitForMoreEvents and would spin here.)
    events.processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

}  // namespace kyt::ctl
