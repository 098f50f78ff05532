#pragma once
// A notification layer that delivers at once on the test thread, with fake timers on a manual
// clock, for the field-bound controls and the browser's in-place editors.
#include <gtest/gtest.h>

#include <QApplication>

#include "notify/notification_center.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "../widget_application.h"

namespace kyt::test {

class ControlsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureWidgetApplication();
  }
  void SetUp() override { center.InstallNotification(); }
  void TearDown() override { center.UninstallNotification(); }

  TListenerRegistry& Listeners() { return center.Listeners(); }
  TStatuslist& StatusList() { return center.StatusList(); }

  platform::FakeDispatcher dispatcher;
  TNotificationCenter center{dispatcher};
  platform::ManualClock clock{1'000'000};
  platform::FakeTimerQueue timers{clock};
};

}  // namespace kyt::test
