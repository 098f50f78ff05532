#include "platform/read_pacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"

namespace kyt::platform {
namespace {

constexpr std::chrono::milliseconds Interval{5};

// A pacer over a pretend socket: `waiting` datagrams wait, a read takes up to `limit` of them.
class ReadPacerTest : public ::testing::Test {
 protected:
  ReadPacer::Outcome Read() {
    ++reads;
    if (onRead) onRead();
    const std::size_t taken = std::min(waiting, limit);
    waiting -= taken;
    return {taken, waiting > 0 && taken == limit};
  }

  ManualClock clock{1000};
  FakeTimerQueue timers{clock};
  std::size_t waiting = 0;
  std::size_t limit = 64;
  int reads = 0;
  std::function<void()> onRead;
  ReadPacer pacer{timers, Interval, [this] { return Read(); }};
};

TEST_F(ReadPacerTest, ReadsAtOnceAfterAQuietSpellThenLetsDatagramsGather) {
  waiting = 1;
  pacer.DatagramsWaiting();
  EXPECT_EQ(reads, 1);

  waiting = 3;
  pacer.DatagramsWaiting();
  pacer.DatagramsWaiting();
  EXPECT_EQ(reads, 1);
  timers.Advance(Interval.count() - 1);
  EXPECT_EQ(reads, 1);
  timers.Advance(1);
  EXPECT_EQ(reads, 2);  // the three in one read
  EXPECT_EQ(waiting, 0u);

  timers.Advance(Interval.count());  // a read that found nothing lets the next come at once
  EXPECT_EQ(reads, 3);
  waiting = 1;
  pacer.DatagramsWaiting();
  EXPECT_EQ(reads, 4);
}

TEST_F(ReadPacerTest, AReadThatStoppedAtItsLimitIsFollowedOnTheNextTurn) {
  waiting = 150;
  pacer.DatagramsWaiting();
  EXPECT_EQ(waiting, 86u);
  timers.Advance(0);  // without waiting for the interval: 64, then the last 22
  EXPECT_EQ(waiting, 0u);
  EXPECT_EQ(reads, 3);
}

TEST_F(ReadPacerTest, AReadyCallDuringAReadIsReadBeforeItEnds) {
  waiting = 1;
  onRead = [this] {
    onRead = nullptr;
    waiting += 2;
    pacer.DatagramsWaiting();  // something in the read let the event loop run
  };
  pacer.DatagramsWaiting();
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(waiting, 0u);
}

TEST(ReadPacer, WithoutAnIntervalEveryReadyCallReads) {
  ManualClock clock;
  FakeTimerQueue timers{clock};
  int reads = 0;
  ReadPacer pacer(timers, std::chrono::milliseconds(0), [&] {
    ++reads;
    return ReadPacer::Outcome{1, false};
  });
  pacer.DatagramsWaiting();
  pacer.DatagramsWaiting();
  EXPECT_EQ(reads, 2);
}

}  // namespace
}  // namespace kyt::platform
