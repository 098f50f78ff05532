/*
 * Installs the notification centre and starts the status timer when the form is built.
 * StopNotifications stops the timer and tells the centre that the application is closing, and the
 * destructor calls it too.
 */
#include "ui/main_window/basic_app_form.h"

namespace kyt {

TBasicVornAppForm::TBasicVornAppForm(platform::Dispatcher& dispatcher, platform::TimerFactory& timers,
                                     QWidget* parent)
    : QWidget(parent), center_(dispatcher), statusTimer_(center_.StatusList(), timers) {
  setObjectName("BasicVornAppForm");
  setWindowTitle("BasicVornAppForm");
  center_.InstallNotification();
  statusTimer_.Start();
}

TBasicVornAppForm::~TBasicVornAppForm() { StopNotifications(); }

void TBasicVornAppForm::StopNotifications() {
  statusTimer_.Stop();
  center_.SetAppClosing();
}

}  // namespace kyt
