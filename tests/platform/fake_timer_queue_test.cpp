/*
 * These tests cover a manual clock and a fake timer queue that runs on it. A test starts timers,
 * then calls queue_.Advance, which moves the shared clock forward and runs each timer that falls
 * due, with the clock set to that timer's due time while its callback runs. The fixture owns one
 * ManualClock, the queue built on it, and a log of "name@time" entries filled by the callbacks
 * MakeTimer installs, so each test checks firing order and times by comparing the log. The cases
 * cover ties, repeats, restarts, zero intervals, and callbacks that stop, start or destroy timers
 * while an Advance is running.
 */
#include "platform/fake/fake_timer_queue.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/fake/manual_clock.h"

namespace kyt::platform {
namespace {

TEST(ManualClockTest, MovesOnlyForwardFromItsOrigin) {
  ManualClock clock(1000);
  EXPECT_EQ(clock.NowMs(), 1000);
  // Advancing by zero is allowed and changes nothing, so 1000 + 0 + 250 gives 1250.
  clock.Advance(0);
  clock.Advance(250);
  EXPECT_EQ(clock.NowMs(), 1250);
  // A negative step throws, and the next check shows the clock kept 1250.
  EXPECT_THROW(clock.Advance(-1), std::invalid_argument);
  EXPECT_EQ(clock.NowMs(), 1250);
}

class FakeTimerQueueTest : public ::testing::Test {
 protected:
  // A timer that logs "name@time" each time it fires.
  std::unique_ptr<Timer> MakeTimer(const std::string& name, std::int64_t intervalMs,
                                   bool singleShot) {
    auto timer = queue_.CreateTimer();
    timer->SetIntervalMs(intervalMs);
    timer->SetSingleShot(singleShot);
    timer->SetCallback([this, name] { Log(name); });
    return timer;
  }

  // The clock is read when the callback runs, so the logged time is the due time the queue set,
  // not the end point of the Advance.
  void Log(const std::string& name) { log_.push_back(name + "@" + std::to_string(clock_.NowMs())); }

  // clock_ is declared before queue_ so that it is already constructed when queue_ is built from
  // it.
  ManualClock clock_;
  FakeTimerQueue queue_{clock_};
  std::vector<std::string> log_;
};

TEST_F(FakeTimerQueueTest, NewTimerIsStoppedRepeatingWithZeroInterval) {
  const auto timer = queue_.CreateTimer();
  EXPECT_FALSE(timer->IsActive());
  EXPECT_FALSE(timer->IsSingleShot());
  EXPECT_EQ(timer->IntervalMs(), 0);
  // A negative interval does not stick: the interval still reads back as 0.
  timer->SetIntervalMs(-5);
  EXPECT_EQ(timer->IntervalMs(), 0);
}

TEST_F(FakeTimerQueueTest, FiresInDueOrderWithTheClockAtEachDueTime) {
  const auto slow = MakeTimer("slow", 30, true);
  const auto fast = MakeTimer("fast", 10, true);
  const auto middle = MakeTimer("middle", 20, true);
  slow->Start();
  fast->Start();
  middle->Start();

  // From 0, fast is due at 10 and middle at 20, and both fire; slow, due at 30, stays pending. The
  // clock still ends at 25 even though no timer is due then.
  queue_.Advance(25);
  EXPECT_EQ(log_, (std::vector<std::string>{"fast@10", "middle@20"}));
  EXPECT_EQ(clock_.NowMs(), 25);
  EXPECT_FALSE(fast->IsActive());
  EXPECT_TRUE(slow->IsActive());

  // 25 + 5 lands exactly on slow's due time of 30, so a timer fires when the clock reaches its due
  // time, not only after passing it.
  queue_.Advance(5);
  EXPECT_EQ(log_.back(), "slow@30");
}

TEST_F(FakeTimerQueueTest, TimersDueTogetherFireInStartOrder) {
  const auto first = MakeTimer("first", 10, true);
  const auto second = MakeTimer("second", 10, true);
  // Both timers are due at 10, and the tie follows the order of Start calls, not the order of
  // creation.
  second->Start();
  first->Start();
  queue_.Advance(10);
  EXPECT_EQ(log_, (std::vector<std::string>{"second@10", "first@10"}));
}

TEST_F(FakeTimerQueueTest, RepeatingTimerFiresEveryIntervalUntilStopped) {
  const auto tick = MakeTimer("tick", 10, false);
  tick->Start();
  // This Advance fires at 10, 20 and 30. Each next shot is counted from the previous due time, so
  // the shot due at 40 comes with the following 5 ms.
  queue_.Advance(35);
  queue_.Advance(5);
  EXPECT_EQ(log_, (std::vector<std::string>{"tick@10", "tick@20", "tick@30", "tick@40"}));
  EXPECT_TRUE(tick->IsActive());

  tick->Stop();
  queue_.Advance(100);
  EXPECT_EQ(log_.size(), 4u);
}

TEST_F(FakeTimerQueueTest, RestartCountsTheIntervalFromNow) {
  const auto timeout = MakeTimer("timeout", 10, true);
  timeout->Start();
  queue_.Advance(8);
  // A restart at 8 moves the due time to 18, and the old due time of 10 is dropped, so nothing
  // fires by 16.
  timeout->Start();
  queue_.Advance(8);
  EXPECT_TRUE(log_.empty());
  queue_.Advance(2);
  EXPECT_EQ(log_, (std::vector<std::string>{"timeout@18"}));
}

TEST_F(FakeTimerQueueTest, RejectsGoingBackInTime) {
  EXPECT_THROW(queue_.Advance(-1), std::invalid_argument);
}

TEST_F(FakeTimerQueueTest, AdvanceByZeroFiresTimersDueNow) {
  const auto immediate = MakeTimer("immediate", 0, true);
  immediate->Start();
  // Advance(0) still fires a timer that is due at the current time.
  queue_.Advance(0);
  EXPECT_EQ(log_, (std::vector<std::string>{"immediate@0"}));
}

TEST_F(FakeTimerQueueTest, RepeatingZeroIntervalTimerFiresOncePerMillisecond) {
  const auto busy = MakeTimer("busy", 0, false);
  busy->Start();
  // A repeating timer with a zero interval still moves on by 1 ms between shots, so a 2 ms Advance
  // gives exactly three shots (at 0, 1 and 2) and ends.
  queue_.Advance(2);
  EXPECT_EQ(log_, (std::vector<std::string>{"busy@0", "busy@1", "busy@2"}));
}

TEST_F(FakeTimerQueueTest, SingleShotTimerIsInactiveInsideItsCallback) {
  const auto once = queue_.CreateTimer();
  once->SetSingleShot(true);
  once->SetIntervalMs(5);
  bool activeInCallback = true;
  // The lambda captures by reference so that it reads the timer's state at the moment it fires.
  once->SetCallback([&] { activeInCallback = once->IsActive(); });
  once->Start();
  queue_.Advance(5);
  EXPECT_FALSE(activeInCallback);
}

TEST_F(FakeTimerQueueTest, CallbackStoppingTimersPreventsTheirShots) {
  const auto other = MakeTimer("other", 10, true);
  const auto stopper = queue_.CreateTimer();
  stopper->SetIntervalMs(10);
  stopper->SetCallback([&] {
    Log("stopper");
    stopper->Stop();
    other->Stop();
  });
  stopper->Start();
  other->Start();  // due at the same time, but after the stopper
  // stopper repeats, since SetSingleShot is never called, but its first shot stops both timers.
  // other was due at 10 too, after stopper, so it never fires in the 50 ms.
  queue_.Advance(50);
  EXPECT_EQ(log_, (std::vector<std::string>{"stopper@10"}));
}

TEST_F(FakeTimerQueueTest, TimerStartedByACallbackFiresWithinTheSameAdvance) {
  const auto follower = MakeTimer("follower", 5, true);
  const auto leader = queue_.CreateTimer();
  leader->SetIntervalMs(10);
  leader->SetSingleShot(true);
  leader->SetCallback([&] {
    Log("leader");
    // Started at 10, follower falls due at 15, which is inside the same Advance window of 20, so
    // it fires before the Advance returns.
    follower->Start();
  });
  leader->Start();
  queue_.Advance(20);
  EXPECT_EQ(log_, (std::vector<std::string>{"leader@10", "follower@15"}));
  EXPECT_EQ(clock_.NowMs(), 20);
}

TEST_F(FakeTimerQueueTest, CallbackMayDestroyItsOwnTimer) {
  auto selfDestroying = queue_.CreateTimer();
  const auto later = MakeTimer("later", 20, true);
  selfDestroying->SetIntervalMs(10);
  selfDestroying->SetCallback([&] {
    Log("self");
    // The timer is destroyed from inside its own callback, and the queue keeps working: later
    // still fires at 20.
    selfDestroying.reset();
  });
  selfDestroying->Start();
  later->Start();
  queue_.Advance(30);
  EXPECT_EQ(log_, (std::vector<std::string>{"self@10", "later@20"}));
}

// Once its queue is gone, a timer reports inactive, and Start does not make it active again.
TEST(FakeTimerQueueLifetimeTest, TimerOutlivingItsQueueStaysStopped) {
  ManualClock clock;
  std::unique_ptr<Timer> timer;
  {
    FakeTimerQueue queue(clock);
    timer = queue.CreateTimer();
    timer->SetIntervalMs(10);
    timer->Start();
  }
  EXPECT_FALSE(timer->IsActive());
  timer->Start();
  EXPECT_FALSE(timer->IsActive());
}

}  // namespace
}  // namespace kyt::platform
