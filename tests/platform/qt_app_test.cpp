#include "qt_app_test.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace kyt::platform {
namespace {

QCoreApplication* application = nullptr;

}  // namespace

void QtAppTest::SetUpTestSuite() {
  // QCoreApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  application = new QCoreApplication(argc, argv);
}

void QtAppTest::TearDownTestSuite() {
  delete application;
  application = nullptr;
}

bool QtAppTest::RunUntilQuit(QEventLoop& loop) {
  constexpr int kWatchdogMs = 10'000;
  bool watchdogFired = false;
  QTimer watchdog;  // ends with this call, so it cannot fire into a later run of the same loop
  watchdog.setSingleShot(true);
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    watchdogFired = true;
    loop.quit();
  });
  watchdog.start(kWatchdogMs);
  loop.exec();
  return !watchdogFired;
}

bool QtAppTest::WaitFor(const std::function<bool()>& condition) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  check.start(10);
  return RunUntilQuit(loop);
}

bool QtAppTest::ReadPastLine(QProcess& process, const QByteArray& line) {
  while (process.canReadLine())
    if (process.readLine().trimmed() == line) return true;
  return false;
}

}  // namespace kyt::platform
