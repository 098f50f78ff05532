/*
 * Hooks a factory timer to the status list; each tick, every IntervalMs, flushes the list only
 * while its pending flag is raised.
 */
#include "notify/status_timer.h"

#include "notify/status_list.h"

namespace kyt {

TStatusTimer::TStatusTimer(TStatuslist& statusList, platform::TimerFactory& timers)
    : statusList_(statusList), timer_(timers.CreateTimer()) {
  timer_->SetIntervalMs(IntervalMs);
  timer_->SetCallback([this] { Tick(); });
}

void TStatusTimer::Start() { timer_->Start(); }
void TStatusTimer::Stop() { timer_->Stop(); }
bool TStatusTimer::IsActive() const { return timer_->IsActive(); }

void TStatusTimer::Tick() {
  // AnyPending is a single atomic load, and Flush clears the flag itself.
  if (statusList_.AnyPending()) statusList_.Flush();
}

}  // namespace kyt
