#pragma once
// Windows that reopen where the user left them: the size and position of each kind of window (its
// object name) are kept in the user's settings when it is hidden or closed and restored now.
class QWidget;

namespace kyt {

// Restores the window's last geometry, if any, and keeps it up to date from now on.
void RememberGeometry(QWidget& window);

}  // namespace kyt
