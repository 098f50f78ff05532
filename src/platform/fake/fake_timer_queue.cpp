/*
 * Fires timers against a ManualClock. Each timer adds itself to the queue's list when created and
 * removes itself when destroyed. Advance repeatedly takes the active timer with the earliest due
 * time within the step, moves the clock there and runs its callback. Every Start or reschedule
 * stamps a fresh start sequence, which breaks ties between equal due times.
 */
#include "platform/fake/fake_timer_queue.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace kyt::platform {

class FakeTimerQueue::FakeTimer final : public Timer {
 public:
  explicit FakeTimer(FakeTimerQueue* queue) : queue_(queue) { queue_->timers_.push_back(this); }
  ~FakeTimer() override {
    if (queue_ != nullptr) queue_->Forget(this);
  }
  FakeTimer(const FakeTimer&) = delete;
  FakeTimer& operator=(const FakeTimer&) = delete;

  void SetIntervalMs(std::int64_t intervalMs) override {
    // Negative intervals are clamped to 0, so Start then schedules at the current time.
    intervalMs_ = std::max<std::int64_t>(intervalMs, 0);
  }
  std::int64_t IntervalMs() const override { return intervalMs_; }
  void SetSingleShot(bool singleShot) override { singleShot_ = singleShot; }
  bool IsSingleShot() const override { return singleShot_; }
  void SetCallback(Callback callback) override { callback_ = std::move(callback); }

  void Start() override {
    if (queue_ == nullptr) return;
    // Restarting moves the due time and takes a new sequence, so the timer fires after others
    // already started for that time.
    ScheduleAt(queue_->clock_.NowMs() + intervalMs_);
  }
  void Stop() override { active_ = false; }
  bool IsActive() const override { return active_; }

  std::int64_t DueMs() const { return dueMs_; }
  std::uint64_t StartSequence() const { return startSequence_; }

  // Stops or reschedules the timer for its next shot and hands back the callback to run. The
  // copy keeps the callback alive should it destroy this timer.
  Callback Fire() {
    if (singleShot_) {
      active_ = false;
    } else {
      // Counting from the previous due time makes a late Advance catch up: with a 100 ms interval
      // due at 100, Advance(350) from 0 fires at 100, 200 and 300. The floor of 1 keeps a zero
      // interval from firing forever at one instant.
      ScheduleAt(dueMs_ + std::max<std::int64_t>(intervalMs_, 1));
    }
    return callback_;
  }

  void Detach() {
    queue_ = nullptr;
    active_ = false;
  }

 private:
  void ScheduleAt(std::int64_t dueMs) {
    active_ = true;
    dueMs_ = dueMs;
    startSequence_ = queue_->nextStartSequence_++;
  }

  FakeTimerQueue* queue_;
  std::int64_t intervalMs_ = 0;
  bool singleShot_ = false;
  Callback callback_;
  bool active_ = false;
  std::int64_t dueMs_ = 0;
  std::uint64_t startSequence_ = 0;
};

FakeTimerQueue::FakeTimerQueue(ManualClock& clock) : clock_(clock) {}

FakeTimerQueue::~FakeTimerQueue() {
  for (FakeTimer* timer : timers_) timer->Detach();
}

std::unique_ptr<Timer> FakeTimerQueue::CreateTimer() { return std::make_unique<FakeTimer>(this); }

void FakeTimerQueue::Advance(std::int64_t ms) {
  if (ms < 0) throw std::invalid_argument("FakeTimerQueue cannot go back in time");
  const std::int64_t targetMs = clock_.NowMs() + ms;
  // A callback may itself advance time; the clock then only moves on from where it stands.
  const auto moveClockTo = [this](std::int64_t timeMs) {
    clock_.Advance(std::max<std::int64_t>(timeMs - clock_.NowMs(), 0));
  };
  // The next timer is searched again after every callback, so timers that the callback started,
  // stopped or destroyed are already taken into account.
  while (FakeTimer* timer = NextDueBy(targetMs)) {
    moveClockTo(timer->DueMs());
    const Timer::Callback callback = timer->Fire();
    if (callback) callback();
  }
  moveClockTo(targetMs);
}

FakeTimerQueue::FakeTimer* FakeTimerQueue::NextDueBy(std::int64_t limitMs) const {
  FakeTimer* next = nullptr;
  for (FakeTimer* timer : timers_) {
    if (!timer->IsActive() || timer->DueMs() > limitMs) continue;
    if (next == nullptr || timer->DueMs() < next->DueMs() ||
        (timer->DueMs() == next->DueMs() && timer->StartSequence() < next->StartSequence())) {
      next = timer;
    }
  }
  return next;
}

void FakeTimerQueue::Forget(const FakeTimer* timer) { std::erase(timers_, timer); }

}  // namespace kyt::platform
