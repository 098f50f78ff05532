/*
 * Checks QtTimer, both as made by QtTimerFactory and on its own. A single-shot timer fires once
 * through the event loop and is already inactive inside its callback. A repeating timer keeps
 * firing until it is stopped. Intervals are clamped to the range Qt accepts. The QtAppTest
 * watchdog bounds every run of the loop.
 */
#include "platform/qt/qt_timer.h"

#include <QEventLoop>

#include <cstdint>
#include <limits>

#include "qt_app_test.h"

namespace kyt::platform {
namespace {

using QtTimerTest = QtAppTest;

TEST_F(QtTimerTest, SingleShotTimerFiresOnceThroughTheEventLoop) {
  QtTimerFactory factory;
  const auto timer = factory.CreateTimer();
  QEventLoop loop;
  bool activeInCallback = true;
  timer->SetSingleShot(true);
  timer->SetCallback([&] {
    activeInCallback = timer->IsActive();
    loop.quit();
  });
  timer->Start();
  EXPECT_TRUE(timer->IsActive());

  EXPECT_TRUE(RunUntilQuit(loop));
  EXPECT_FALSE(activeInCallback);
}

TEST_F(QtTimerTest, RepeatingTimerFiresUntilStoppedFromItsCallback) {
  QtTimerFactory factory;
  const auto timer = factory.CreateTimer();
  QEventLoop loop;
  int shots = 0;
  // No SetSingleShot here, so the timer repeats; Stop inside the third callback must keep a fourth
  // shot from firing.
  timer->SetCallback([&] {
    if (++shots == 3) {
      timer->Stop();
      loop.quit();
    }
  });
  timer->Start();

  EXPECT_TRUE(RunUntilQuit(loop));
  EXPECT_EQ(shots, 3);
  EXPECT_FALSE(timer->IsActive());
}

// -5 is raised to 0, and 2^40 is cut down to INT_MAX, the largest int interval.
TEST_F(QtTimerTest, IntervalIsKeptWithinWhatQtAccepts) {
  QtTimer timer;
  timer.SetIntervalMs(-5);
  EXPECT_EQ(timer.IntervalMs(), 0);
  timer.SetIntervalMs(std::int64_t{1} << 40);
  EXPECT_EQ(timer.IntervalMs(), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace kyt::platform
