#pragma once
// The window the user interface opened for one connection. The connection keeps it only to bring
// it forward again; the window clears itself from the connection (SetWindow(nullptr)) when it closes,
// so the connection never holds a window that is gone.

namespace kyt {

class TConnectionWindow {
 public:
  virtual ~TConnectionWindow() = default;
  // Restores the window from a minimised state, raises it above the others and shows it.
  virtual void BringToFront() = 0;
};

}  // namespace kyt
