#pragma once
// Fixture for tests that need a Qt application object and its event loop.
#include <gtest/gtest.h>

#include <functional>

class QByteArray;
class QEventLoop;
class QProcess;

namespace kyt::platform {

class QtAppTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();

  // Runs the event loop until the test quits it. False when a watchdog had to end it because
  // the awaited event never came, so a broken test fails instead of hanging.
  static bool RunUntilQuit(QEventLoop& loop);
  // Runs the event loop until the condition holds, checking it every 10 ms; false when it did not
  // hold before the watchdog.
  static bool WaitFor(const std::function<bool()>& condition);
  // Reads the lines a child process has written so far; true once one of them is `line`.
  static bool ReadPastLine(QProcess& process, const QByteArray& line);
};

}  // namespace kyt::platform
