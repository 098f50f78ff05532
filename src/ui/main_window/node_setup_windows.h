#pragma once
// The setup windows of nodes: "Edit" on a node opens its setup frame in a window of its own over the
// main one, or brings the node's open window to the front. A window closes itself when its node is
// deleted, after the notification that told it so has been handled.
#include <QPointer>
#include <QWidget>
#include <map>

#include "platform/timer.h"

class QDialog;

namespace kyt {

class TKytBox;
class TListenerRegistry;
class TStatuslist;

class TNodeSetupWindows final {
 public:
  TNodeSetupWindows(QWidget& owner, TListenerRegistry& listeners, TStatuslist& statusList,
                    platform::TimerFactory& timers);
  // Closes the open windows, which refer to their nodes.
  ~TNodeSetupWindows();
  TNodeSetupWindows(const TNodeSetupWindows&) = delete;
  TNodeSetupWindows& operator=(const TNodeSetupWindows&) = delete;

  void Open(TKytBox& node);
  // The node's open window, if any.
  QDialog* WindowOf(const TKytBox& node) const;

 private:
  QWidget& owner_;
  TListenerRegistry& listeners_;
  TStatuslist& statusList_;
  platform::TimerFactory& timers_;
  std::map<const TKytBox*, QPointer<QDialog>> windows_;
};

}  // namespace kyt
