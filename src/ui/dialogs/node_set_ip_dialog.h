#pragma once
// Running a node's "Ip" cell: the "Set IP" dialog opens modally on the node's address, mask and
// DHCP mode, and an OK close sends the set-IP command with what the operator entered.
#include "kyt/node_dialogs.h"

class QWidget;

namespace kyt {

// Returns when the dialog closes. The dialog is a child of the parent: when the parent goes while
// the dialog is open, the dialog goes with it and nothing is sent.
void RunSetIpDialog(TKytBox& node, QWidget* parent);

// The node dialogs of a window: each opens modally over it.
class TWindowNodeDialogs final : public TNodeDialogs {
 public:
  explicit TWindowNodeDialogs(QWidget& window) : window_(window) {}
  void OpenSetIpDialog(TKytBox& node) override { RunSetIpDialog(node, &window_); }

 private:
  QWidget& window_;
};

}  // namespace kyt
