#pragma once
// One port of a node on its setup frame: mode, termination, the protocol the port sends or
// distributes, the protocol's subnet and universe, and for pool inputs the distribute mode. The
// frame never changes the node: each operator action calls one of the node's port edits, which
// sends a command, and the frame keeps showing what the node reported. An edit not yet confirmed by
// a reply is shown as waiting; one the node did not take within the command time-out is reported.
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "kyt/port_edit_watch.h"
#include "kyt/port_frame_layout.h"
#include "platform/timer.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace kyt {

class TKytBox;
class TListenerRegistry;
class TPortValueField;
class TStatuslist;
class TVornControl;

// What the "Distribute mode" dialog answered.
struct TDistributeChoice {
  bool Unicast = false;
  platform::Ipv4Address Address;
};

class TKytPortFrame final : public QWidget {
 public:
  // How long a sent edit may wait for the node's confirming reply. Nodes answer a poll every
  // second, so this allows for two lost replies.
  static constexpr std::int64_t EditTimeoutMs = kKytCommandTimeout.count();

  TKytPortFrame(TListenerRegistry& listeners, TStatuslist& statusList, platform::TimerFactory& timers,
                QWidget* parent = nullptr);
  ~TKytPortFrame() override;

  // Shows the node's port (none empties the frame); the node must outlive the binding, which the
  // node frame ensures by unbinding before the node goes.
  void Bind(TKytBox* node);
  TKytBox* Node() const { return node_; }
  // Which port of the node the frame shows, from 0.
  void SetPort(int index);
  int Port() const { return port_; }
  // Shows what the node last reported, and drops the waiting edits it confirms.
  void Refresh();

  // Runs the "Distribute mode" dialog with the current choice; none when it was cancelled.
  // Replaceable so that tests need no modal dialog.
  std::function<std::optional<TDistributeChoice>(const TDistributeChoice& current)> RunDistributeDialog;

 private:
  void MakeControls(TListenerRegistry& listeners, TStatuslist& statusList);
  void FillProtocolChoices();
  void ShowLayout(const TPortFrameLayout& layout);
  void ShowEditState(const QString& text, bool failed);

  // The operator's actions.
  void ModeChosen(int index);
  void ProtocolChosen(QComboBox& combo, int index);
  void SubnetRequested(std::int32_t position);
  void UniverseRequested(std::int32_t position);
  void SizeRequested(std::int32_t position);
  void TerminationClicked(bool checked);
  void OffsetModeClicked(bool checked);
  void DistributeClicked();
  // Checks an edit against the port's limits and sends it through the node, remembering it as
  // waiting; a refused edit is reported at once and nothing is sent.
  void SendEdit(TPortEdit edit, std::int64_t value, const std::string& text, const std::function<void()>& send);
  void EditTimedOut();
  bool Idle() const { return node_ && refreshDepth_ == 0; }

  std::optional<TDistributeChoice> ShowDistributeDialog(const TDistributeChoice& current);

  TKytBox* node_ = nullptr;
  int port_ = 0;
  int refreshDepth_ = 0;  // the controls' handlers do nothing while the frame itself sets them
  TPortFrameLayout shown_;
  TPortEditWatch waiting_;
  std::unique_ptr<platform::Timer> editTimeout_;

  QGroupBox* groupBox1_ = nullptr;
  QComboBox* pm1_ = nullptr;  // the mode
  QCheckBox* t1_ = nullptr;   // termination
  QGroupBox* dmxOut1_ = nullptr;
  QComboBox* comboBox1_ = nullptr;  // output protocols
  QGroupBox* artSetup1_ = nullptr;
  TPortValueField* subnet1_ = nullptr;
  TPortValueField* universe1_ = nullptr;
  QCheckBox* offsetMode_ = nullptr;
  TPortValueField* size_ = nullptr;
  QPushButton* patch1Button_ = nullptr;
  QGroupBox* dmxIn1_ = nullptr;
  QComboBox* outProto1_ = nullptr;  // input protocols
  TPortValueField* inG1_ = nullptr;
  TPortValueField* inU1_ = nullptr;
  QWidget* dmxPoolProps_ = nullptr;
  QCheckBox* unicastCheck_ = nullptr;
  TVornControl* unicastIp_ = nullptr;
  QLabel* editState_ = nullptr;
};

}  // namespace kyt
