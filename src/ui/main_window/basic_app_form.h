#pragma once
// The base of the program's main window. It owns the process's notification layer, so that object
// announcements reach the registered views and status-bit changes are collected in the status list,
// and the 100 ms status timer that flushes that list on the main thread. When the window goes, the
// timer stops and AppClosing is set before any object or view is destroyed, so no notification
// reaches a half-destroyed view.
#include <QWidget>

#include "notify/notification_center.h"
#include "notify/status_timer.h"

namespace kyt {

namespace platform {
class Dispatcher;
class TimerFactory;
}  // namespace platform

class TBasicVornAppForm : public QWidget {
 public:
  // The dispatcher's thread is the main thread; the timers run on it.
  TBasicVornAppForm(platform::Dispatcher& dispatcher, platform::TimerFactory& timers, QWidget* parent = nullptr);
  ~TBasicVornAppForm() override;

  TNotificationCenter& Notifications() { return center_; }
  const TStatusTimer& StatusTimer() const { return statusTimer_; }

 protected:
  // Stops the status timer and sets AppClosing. A derived window calls it first thing in its
  // destructor, before its own objects go; calling it again does nothing more.
  void StopNotifications();

 private:
  TNotificationCenter center_;
  TStatusTimer statusTimer_;
};

}  // namespace kyt
