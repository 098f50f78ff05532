/*
 * Keeps one setup dialog per node, keyed by the node's address, and opens it or brings it forward.
 * Dialogs delete themselves on close. Their QPointer entries then read null and are dropped on the
 * next Open, and the destructor deletes the dialogs still open.
 */
#include "ui/main_window/node_setup_windows.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

#include "kyt/kyt_box.h"
#include "ui/frames/kyt_frame.h"

namespace kyt {

TNodeSetupWindows::TNodeSetupWindows(QWidget& owner, TListenerRegistry& listeners, TStatuslist& statusList,
                                     platform::TimerFactory& timers)
    : owner_(owner), listeners_(listeners), statusList_(statusList), timers_(timers) {}

TNodeSetupWindows::~TNodeSetupWindows() {
  // data() is null for a dialog already gone, and deleting null does nothing.
  for (auto& [node, window] : windows_) delete window.data();
}

QDialog* TNodeSetupWindows::WindowOf(const TKytBox& node) const {
  const auto found = windows_.find(&node);
  return found == windows_.end() ? nullptr : found->second.data();
}

void TNodeSetupWindows::Open(TKytBox& node) {
  // Dropping the dead entries keeps the map from holding the addresses of nodes whose dialogs have
  // closed.
  std::erase_if(windows_, [](const auto& entry) { return entry.second.isNull(); });
  QPointer<QDialog>& window = windows_[&node];
  if (!window) {
    window = new QDialog(&owner_);
    window->setObjectName("NodeSetupWindow");
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromStdString(node.GetName() + " (" + node.Ip().ToString() + ")"));
    auto* frame = new TKytFrame(listeners_, statusList_, timers_, window);
    // Deferred: the frame learns of the deletion inside a notification it is still handling.
    frame->OnNodeGone = [dialog = window.data()] { QTimer::singleShot(0, dialog, &QDialog::close); };
    frame->Bind(&node);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    window->resize(560, 620);
  }
  // Runs for a new window and for an existing one alike, so a second Edit brings the open window
  // forward.
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace kyt
