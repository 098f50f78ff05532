// The stop signal that ends a worker's sleeps: setting it from another thread wakes a long sleep at
// once, a sleep after it is set does not sleep, and a reset signal lets the next run sleep again.
#include "notify/stop_signal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace kyt {
namespace {

using namespace std::chrono_literals;

TEST(StopSignal, SettingItFromAnotherThreadEndsASleepAtOnce) {
  TStopSignal stop;
  std::thread stopper([&] { stop.Set(); });
  // Far longer than the test may take: only the signal can end this sleep in time.
  EXPECT_FALSE(stop.SleepFor(1h));
  stopper.join();
  EXPECT_TRUE(stop.IsSet());
}

TEST(StopSignal, ASetSignalEndsEverySleepUntilItIsReset) {
  TStopSignal stop;
  EXPECT_TRUE(stop.SleepFor(1ms));
  EXPECT_TRUE(stop.SleepFor(-5ms));  // a negative time does not sleep
  stop.Set();
  EXPECT_FALSE(stop.SleepFor(1h));
  EXPECT_FALSE(stop.SleepFor(0ms));
  stop.Reset();
  EXPECT_FALSE(stop.IsSet());
  EXPECT_TRUE(stop.SleepFor(1ms));
}

}  // namespace
}  // namespace kyt
