#pragma once
// The setup frame of one node: a header with its model, address, firmware, name, switches and a
// link indicator that blinks while the node answers, and below it one port frame per port. Like
// the port frames, it never changes the node itself: the operator's actions call the node's
// commands, and the frame shows what the node reports once its data-changed notification arrives.
// It follows a node replaced by a re-initialised one and empties when its node is deleted.
#include <QWidget>
#include <vector>

#include "notify/vorn_mess.h"
#include "platform/timer.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace kyt {

class TKytBox;
class TKytPortFrame;
class TStatuslist;
class TVornControl;
class TVornEdit;

class TKytFrame final : public QWidget {
 public:
  TKytFrame(TListenerRegistry& listeners, TStatuslist& statusList,
            QWidget* parent = nullptr);
  ~TKytFrame() override;

  // Shows the node (none empties the frame), with one port frame for each of its ports.
  void Bind(TKytBox* node);
  TKytBox* Node() const { return node_; }
  // Shows what the node last reported, in the header and every port frame.
  void Refresh();

  // The port frames, the first one first.
  const std::vector<TKytPortFrame*>& PortFrames() const { return portFrames_; }

  // Whether the link indicator is lit.
  bool LinkLedOn() const { return linkLedOn_; }

 private:
  void MakeControls(TListenerRegistry& listeners, TStatuslist& statusList);
  void MakePortFrames();
  void LinkTick();
  void SetLinkLed(bool on);
  void LedsClicked(bool checked);
  void WebAdminClicked(bool checked);
  void IpClicked();

  TListenerRegistry& listeners_;
  TStatuslist& statusList_;
  TVornMess vornMess1_;
  TKytBox* node_ = nullptr;
  int refreshDepth_ = 0;
  bool linkLedOn_ = false;
  std::vector<TKytPortFrame*> portFrames_;

  QLabel* label2_ = nullptr;  // the model
  TVornControl* ip_ = nullptr;
  QLabel* label4_ = nullptr;  // the firmware
  QLabel* comLed1_ = nullptr;
  QLabel* debug_ = nullptr;
  QLabel* predefined_ = nullptr;
  TVornEdit* boxName_ = nullptr;
  QPushButton* identify_ = nullptr;
  QCheckBox* ledsOn_ = nullptr;
  QCheckBox* lmdCheckBox1_ = nullptr;
  QCheckBox* checkBox1_ = nullptr;  // web administration disabled
  QVBoxLayout* portsLayout_ = nullptr;
};

}  // namespace kyt
