#pragma once
// Fixture for tests that need a Qt application object and its event loop.
#include <gtest/gtest.h>

class QEventLoop;

namespace kyt::platform {

class QtAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // Runs the event loop until the test quits it. False when a watchdog had to end it because
  // the awaited event never came, so a broken test fails instead of hanging.
  static bool RunUntilQuit(QEventLoop& loop);
};

}  // namespace kyt::platform
