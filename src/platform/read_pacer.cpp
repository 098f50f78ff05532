/*
 * DatagramsWaiting reads at once unless the single-shot timer is pending; that timer is restarted
 * after each read that took anything. Flags turn a nested ready call during a read into another
 * pass of the running loop rather than a re-entrant read.
 */
#include "platform/read_pacer.h"

#include <utility>

namespace kyt::platform {

ReadPacer::ReadPacer(TimerFactory& timers, std::chrono::milliseconds interval, ReadFunction read)
    : interval_(interval), read_(std::move(read)) {
  if (interval_.count() <= 0) return;
  timer_ = timers.CreateTimer();
  timer_->SetSingleShot(true);
  timer_->SetCallback([this] { Read(); });
}

ReadPacer::~ReadPacer() = default;

void ReadPacer::DatagramsWaiting() {
  if (reading_) {
    readyWhileReading_ = true;
    return;
  }
  if (timer_ && timer_->IsActive()) return;  // the timer reads what gathers meanwhile
  Read();
}

void ReadPacer::Read() {
  if (reading_) return;
  reading_ = true;
  Outcome total;
  Outcome last;
  do {
    readyWhileReading_ = false;
    last = read_();
    total.Read += last.Read;
  } while (readyWhileReading_ && !last.Full);
  reading_ = false;
  if (!timer_ || total.Read == 0) return;
  // After a full read the interval is 0 ms, so the rest is read on the next turn of the event
  // loop.
  timer_->SetIntervalMs(last.Full ? 0 : interval_.count());
  timer_->Start();
}

}  // namespace kyt::platform
