#pragma once
// The dialogs a node opens for the operator. The user interface provides them and hands them to the
// node collection, where every node finds them; without a user interface there are none, and a
// node's request for a dialog does nothing.
namespace kyt {

class TKytBox;

class TNodeDialogs {
 public:
  virtual ~TNodeDialogs() = default;
  // Lets the operator edit the node's address, mask and DHCP mode, and sends them on OK.
  virtual void OpenSetIpDialog(TKytBox& node) = 0;
};

}  // namespace kyt
