/*
 * Implements one port's panel on a node's setup frame. MakeControls builds the mode row, an output
 * box and an input box, and routes every control to a handler. Bind and SetPort choose the node
 * and the port. Refresh shows any pending or failed edit, then applies the TPortFrameLayout
 * derived from the node and port, keeping that layout in shown_. Each handler checks Idle,
 * compares the choice with shown_, and hands the node command to SendEdit, which clears a refusal
 * the frame found, sends, and refreshes, so the controls fall back to what the node last reported.
 */
#include "ui/frames/kyt_port_frame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <array>

#include "kyt/kyt_box.h"
#include "kyt/port_limits.h"
#include "kyt/port_protocols.h"
#include "model/log_sink.h"
#include "ui/controls/multi_control.h"
#include "ui/dialogs/distribute_dialog.h"
#include "ui/frames/port_value_field.h"
#include "ui/frames/raised_depth.h"

namespace kyt {
namespace {

// The modes in the order of their numbers, as the frame names them.
constexpr std::array<const char*, 6> NodePortModeTexts{"Disabled", "DMX Out", "DMX In", "MIDI Out", "MIDI In", "Ethernet In"};

// Selects the item whose data is the value, or else the item for 0 (no protocol).
void SelectByValue(QComboBox& combo, int value) {
  // Leaving an open popup alone keeps a refresh from moving the highlighted item under the
  // operator.
  if (combo.view() && combo.view()->isVisible()) return;  // the operator is choosing
  int index = combo.findData(value);
  // Example: a reported protocol that is not offered selects the no-protocol item. If that item is
  // missing too, as in the emptied combos of an unbound frame, index is -1 and the combo shows no
  // selection.
  if (index < 0) index = combo.findData(0);
  combo.setCurrentIndex(index);
}

}  // namespace

TKytPortFrame::TKytPortFrame(TListenerRegistry& listeners, TStatuslist& statusList, QWidget* parent)
    : QWidget(parent) {
  setObjectName("KytPortFrame1");
  // By default this runs the real modal dialog; assigning another function replaces it.
  RunDistributeDialog = [this](const TDistributeChoice& current) { return ShowDistributeDialog(current); };
  MakeControls(listeners, statusList);
  // Titles the box "Port 1"; the refresh inside returns at once, since no node is bound yet.
  SetPort(0);
}

TKytPortFrame::~TKytPortFrame() = default;

void TKytPortFrame::MakeControls(TListenerRegistry& listeners, TStatuslist& statusList) {
  groupBox1_ = new QGroupBox(this);
  groupBox1_->setObjectName("GroupBox1");
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(groupBox1_);

  pm1_ = new QComboBox(groupBox1_);
  pm1_->setObjectName("PM1");
  // Each item's data equals its index, so ModeChosen can take the chosen index as the mode number.
  for (int mode = 0; mode < static_cast<int>(NodePortModeTexts.size()); ++mode) pm1_->addItem(NodePortModeTexts[mode], mode);
  // activated fires only on the operator's choice, not when ShowLayout sets the index.
  connect(pm1_, &QComboBox::activated, this, &TKytPortFrame::ModeChosen);
  auto* modeLabel = new QLabel("Mode", groupBox1_);
  modeLabel->setObjectName("Label8");
  modeLabel->setBuddy(pm1_);
  t1_ = new QCheckBox("Termination", groupBox1_);
  t1_->setObjectName("T1");
  connect(t1_, &QCheckBox::clicked, this, &TKytPortFrame::TerminationClicked);
  auto* modeRow = new QHBoxLayout;
  modeRow->addWidget(modeLabel);
  modeRow->addWidget(pm1_, 1);
  modeRow->addWidget(t1_);

  // The output box: the protocol sent, its setup, and the patch button of the patch protocol.
  dmxOut1_ = new QGroupBox("DMX Output Source:", groupBox1_);
  dmxOut1_->setObjectName("DMXOut1");
  comboBox1_ = new QComboBox(dmxOut1_);
  comboBox1_->setObjectName("ComboBox1");
  // Both protocol combos use one handler, which reads the protocol from the item data rather than
  // the index, because FillProtocolChoices sorts the items by name.
  connect(comboBox1_, &QComboBox::activated, this, [this](int index) { ProtocolChosen(*comboBox1_, index); });
  artSetup1_ = new QGroupBox(dmxOut1_);
  artSetup1_->setObjectName("ArtSetup1");
  subnet1_ = new TPortValueField("SubNetFrame1", "SubLabel1", "Edit1", "Subnet1", artSetup1_);
  universe1_ = new TPortValueField("DMXOutU1", "Ulabel1", "Edit2", "Universe1", artSetup1_);
  offsetMode_ = new QCheckBox("Offset mode", artSetup1_);
  offsetMode_->setObjectName("OffsetMode");
  connect(offsetMode_, &QCheckBox::clicked, this, &TKytPortFrame::OffsetModeClicked);
  size_ = new TPortValueField("SizePanel", "SizeLabel", "Edit3", "Size1", artSetup1_);
  auto* setupLayout = new QVBoxLayout(artSetup1_);
  for (QWidget* w : std::initializer_list<QWidget*>{subnet1_, universe1_, offsetMode_, size_}) setupLayout->addWidget(w);
  patch1Button_ = new QPushButton("Edit patch", dmxOut1_);
  patch1Button_->setObjectName("Patch1Button");
  auto* outLayout = new QVBoxLayout(dmxOut1_);
  outLayout->addWidget(comboBox1_);
  outLayout->addWidget(patch1Button_);
  outLayout->addWidget(artSetup1_);

  // The input box, in the same place: the protocol the input is distributed as, and how.
  dmxIn1_ = new QGroupBox("Distribute as", groupBox1_);
  dmxIn1_->setObjectName("DMXIn1");
  outProto1_ = new QComboBox(dmxIn1_);
  outProto1_->setObjectName("OutProto1");
  connect(outProto1_, &QComboBox::activated, this, [this](int index) { ProtocolChosen(*outProto1_, index); });
  inG1_ = new TPortValueField("DMXInG1", "OutGroup1", "Edit6", "InG1", dmxIn1_);
  inU1_ = new TPortValueField("DMXInU1", "OutUniverse1", "Edit5", "InU1", dmxIn1_);
  dmxPoolProps_ = new QWidget(dmxIn1_);
  dmxPoolProps_->setObjectName("DMXPoolProps");
  unicastCheck_ = new QCheckBox("Unicast", dmxPoolProps_);
  unicastCheck_->setObjectName("UnicastCheck");
  connect(unicastCheck_, &QCheckBox::clicked, this, [this] {
    // Nothing happens without a node, or while the frame is setting its own controls.
    if (!Idle()) return;
    {
      // The box shows what the node reported; the dialog decides what is sent.
      TRaisedDepth raised(refreshDepth_);
      unicastCheck_->setChecked(!unicastCheck_->isChecked());
    }
    DistributeClicked();
  });
  unicastIp_ = new TVornControl(listeners, statusList, dmxPoolProps_);
  unicastIp_->setObjectName("UnicastIp");
  unicastIp_->SetMode(Mode_Button);
  unicastIp_->setToolTip("Choose how the port distributes");
  unicastIp_->OnClick = [this](TVrnControl*) {
    if (Idle()) DistributeClicked();
  };
  auto* poolLayout = new QHBoxLayout(dmxPoolProps_);
  poolLayout->setContentsMargins(0, 0, 0, 0);
  poolLayout->addWidget(unicastCheck_);
  poolLayout->addWidget(unicastIp_, 1);
  auto* inLayout = new QVBoxLayout(dmxIn1_);
  for (QWidget* w : std::initializer_list<QWidget*>{outProto1_, inG1_, inU1_, dmxPoolProps_}) inLayout->addWidget(w);

  editState_ = new QLabel(groupBox1_);
  editState_->setObjectName("EditState");
  editState_->setWordWrap(true);

  auto* layout = new QVBoxLayout(groupBox1_);
  layout->addLayout(modeRow);
  layout->addWidget(dmxOut1_);
  layout->addWidget(dmxIn1_);
  layout->addWidget(editState_);
  layout->addStretch();

  // The output and input fields both edit the port's subnet and universe, so each pair shares a
  // handler, and ShowLayout gives both fields of a pair the same values.
  subnet1_->OnRequest = inG1_->OnRequest = [this](std::int32_t position) { SubnetRequested(position); };
  universe1_->OnRequest = inU1_->OnRequest = [this](std::int32_t position) { UniverseRequested(position); };
  size_->OnRequest = [this](std::int32_t position) { SizeRequested(position); };
  // Until the first layout is applied, only the output box shows, with no patch button and no edit
  // state.
  dmxIn1_->hide();
  patch1Button_->hide();
  editState_->hide();
}

void TKytPortFrame::Bind(TKytBox* node) {
  node_ = node;
  // A new node drops any refusal the frame found for the previous one.
  editState_->setProperty("refused", false);
  ShowEditState({}, false);
  // The choices are refilled before Refresh so that SelectByValue can find the reported protocol
  // among them.
  FillProtocolChoices();
  setEnabled(node_ != nullptr);
  Refresh();
}

void TKytPortFrame::FillProtocolChoices() {
  // Raised because clear and addItem move the current index while the frame itself fills the
  // combos.
  TRaisedDepth raised(refreshDepth_);
  comboBox1_->clear();
  outProto1_->clear();
  if (!node_) return;
  // Only the protocols a port can be given are offered, sorted by name as the operator looks for them.
  for (const auto& [combo, output] : {std::pair{comboBox1_, true}, std::pair{outProto1_, false}}) {
    std::vector<TKytChoice> choices = ProtocolChoices(output);
    // Sorted by text only; std::sort is not stable, so two choices with the same text may come in
    // either order.
    std::sort(choices.begin(), choices.end(), [](const TKytChoice& a, const TKytChoice& b) { return a.Text < b.Text; });
    for (const TKytChoice& choice : choices) combo->addItem(QString::fromStdString(choice.Text), choice.Value);
  }
}

void TKytPortFrame::SetPort(int index) {
  port_ = index;
  // Ports count from 0 in code and from 1 on screen: index 2 is titled "Port 3".
  groupBox1_->setTitle(QString("Port %1").arg(index + 1));
  Refresh();
}

void TKytPortFrame::Refresh() {
  // Without a node, or with a port the node does not have, nothing is touched; for example, port 3
  // of a node reporting 3 ports returns here.
  if (!node_ || port_ >= node_->PortCount()) return;
  TRaisedDepth raised(refreshDepth_);
  try {
    // Pending edits go first; the layout applied after them does not touch the edit-state label.
    ShowPendingEdits();
    ShowLayout(PortFrameLayout(*node_, port_));
  } catch (...) {
    ReportSwallowedException(TLogModule::Ui, "the refresh of a node port frame");
  }
}

void TKytPortFrame::ShowLayout(const TPortFrameLayout& layout) {
  // Later choices are compared against shown_, and SubnetRequested converts positions with it, so
  // it must hold the layout most recently applied.
  shown_ = layout;
  SelectByValue(*comboBox1_, layout.Protocol);
  SelectByValue(*outProto1_, layout.Protocol);
  // A mode past the six named ones clears the selection with -1; an open popup is left alone, as
  // in SelectByValue.
  if (!pm1_->view()->isVisible()) pm1_->setCurrentIndex(layout.Mode < NodePortModeTexts.size() ? layout.Mode : -1);

  artSetup1_->setVisible(layout.SetupVisible);
  artSetup1_->setTitle(QString::fromStdString(layout.SetupCaption));
  patch1Button_->setVisible(layout.PatchVisible);
  t1_->setVisible(layout.TerminationVisible);
  t1_->setChecked(layout.TerminationChecked);
  dmxOut1_->setVisible(layout.OutputBoxVisible);
  dmxIn1_->setVisible(layout.InputBoxVisible);

  for (TPortValueField* subnet : {subnet1_, inG1_}) {
    subnet->setVisible(layout.SubnetVisible);
    subnet->Show(layout.SubnetLabel, layout.SubnetMin, layout.SubnetMax, layout.SubnetPosition);
  }
  for (TPortValueField* universe : {universe1_, inU1_}) {
    universe->setVisible(layout.UniverseVisible);
    // Universe positions start at 1; the size positions below run from 1 to MaxPortSize.
    universe->Show(layout.UniverseLabel, 1, layout.UniverseMax, layout.UniversePosition);
  }
  offsetMode_->setVisible(layout.OffsetModeVisible);
  offsetMode_->setChecked(layout.OffsetModeChecked);
  size_->setVisible(layout.SizeVisible);
  size_->Show("Size", 1, MaxPortSize, layout.SizePosition);

  dmxPoolProps_->setVisible(layout.UnicastVisible);
  unicastCheck_->setChecked(layout.UnicastOn);
  unicastIp_->SetCaption(QString::fromStdString(layout.UnicastText));
}

void TKytPortFrame::ShowPendingEdits() {
  const TPendingEdits* pending = node_->PendingEdits();
  // Without a pending-edits record, both texts are empty.
  const std::string waiting = pending ? pending->WaitingText(port_) : std::string();
  const std::string failed = pending ? pending->FailedText(port_) : std::string();
  // A waiting edit wins over a failed one, and either wins over a refusal. For example, when one
  // edit of the port waits and another failed, only the waiting message shows.
  if (!waiting.empty()) ShowEditState(QString::fromStdString(WaitingMessage(waiting)), false);
  else if (!failed.empty()) ShowEditState(QString::fromStdString(NotTakenMessage(failed)), true);
  // A refusal the frame found itself stays until the next edit or node.
  else if (!editState_->property("refused").toBool()) ShowEditState({}, false);
}

void TKytPortFrame::ShowEditState(const QString& text, bool failed) {
  editState_->setText(text);
  // The failed property is set only when there is text, so a failed call with empty text leaves it
  // false.
  editState_->setProperty("failed", failed && !text.isEmpty());
  editState_->setStyleSheet(failed ? "color: #b00000" : "color: palette(dark); font-style: italic");
  // Empty text hides the label entirely.
  editState_->setVisible(!text.isEmpty());
}

// ---- the operator's actions ----

void TKytPortFrame::SendEdit(const std::function<void()>& send) {
  // Clearing the refused mark first lets the new edit's state replace an old refusal once Refresh
  // runs.
  editState_->setProperty("refused", false);
  // The send runs synchronously here, so the callers' lambdas may capture their locals by
  // reference.
  send();
  // Refreshing straight after shows the edit as waiting and puts the controls back to the reported
  // values until the node's reply changes them.
  Refresh();
}

void TKytPortFrame::ModeChosen(int index) {
  // Returning Refresh puts the combo back to the reported mode when the frame is busy or the mode
  // did not change.
  if (!Idle() || index == shown_.Mode) return Refresh();
  const auto mode = static_cast<std::uint8_t>(index);
  SendEdit([&] { node_->SetPortMode(port_, mode); });
}

void TKytPortFrame::ProtocolChosen(QComboBox& combo, int index) {
  // A negative index means no item and is ignored.
  if (!Idle() || index < 0) return;
  const auto protocol = static_cast<std::uint8_t>(combo.itemData(index).toInt());
  if (protocol == shown_.Protocol) return Refresh();
  // The protocol is checked against the limits the node last reported for this port before
  // anything is sent.
  const std::string refusal = PortSettingRefusal(TPortSetting::Protocol, protocol, node_->ReportedLimitState(port_));
  if (!refusal.empty()) {
    ShowEditState(QString::fromStdString(refusal), true);
    // The refused mark lets ShowPendingEdits keep this message through the refresh below, unless a
    // waiting or failed edit of the port overrides it; the refresh also returns the combo to the
    // reported protocol.
    editState_->setProperty("refused", true);
    return Refresh();
  }
  SendEdit([&] { node_->SetPortProtocol(port_, protocol); });
}

void TKytPortFrame::SubnetRequested(std::int32_t position) {
  if (!Idle()) return;
  // The position is converted with the last shown layout, which carries the subnet's range.
  const std::uint16_t subnet = SubnetOfPosition(shown_, position);
  SendEdit([&] { node_->SetPortSubnet(port_, subnet); });
}

void TKytPortFrame::UniverseRequested(std::int32_t position) {
  if (!Idle()) return;
  // Unlike the subnet, the universe is converted from the position alone.
  const std::uint16_t universe = UniverseOfPosition(position);
  SendEdit([&] { node_->SetPortUniverse(port_, universe); });
}

void TKytPortFrame::SizeRequested(std::int32_t position) {
  if (!Idle()) return;
  // The position is sent as the size itself, with no conversion.
  const auto size = static_cast<std::uint16_t>(position);
  SendEdit([&] { node_->SetPortSize(port_, size); });
}

void TKytPortFrame::TerminationClicked(bool checked) {
  if (!Idle()) return;
  SendEdit([&] { node_->SetPortTermination(port_, checked); });
}

void TKytPortFrame::OffsetModeClicked(bool checked) {
  if (!Idle()) return;
  SendEdit([&] { node_->SetPortOffsetMode(port_, checked); });
}

void TKytPortFrame::DistributeClicked() {
  // Requires a bound node, since both callers check Idle first. The dialog starts from the
  // reported record, not from the frame's controls.
  const TKytPortRecord& reported = node_->Ports()[static_cast<std::size_t>(port_)].Reported;
  const TDistributeChoice current{reported.UnicastOn != 0, reported.UnicastIp};
  const QPointer<TKytPortFrame> alive(this);
  const std::optional<TDistributeChoice> chosen = RunDistributeDialog(current);
  // The dialog ran the event loop, in which the node, or the frame with it, may have gone.
  if (!alive) return;
  // A cancelled dialog, or a node unbound meanwhile, only refreshes the controls.
  if (!chosen || !node_) return Refresh();
  // No edit is sent when nothing changed. The address counts only for unicast, so, for example,
  // staying multicast with another address typed sends nothing.
  if (chosen->Unicast == current.Unicast && (!chosen->Unicast || chosen->Address == current.Address)) return Refresh();
  SendEdit([&] { node_->SetPortUnicast(port_, chosen->Unicast, chosen->Address); });
}

std::optional<TDistributeChoice> TKytPortFrame::ShowDistributeDialog(const TDistributeChoice& current) {
  // On the heap and watched: should the frame go while the dialog is open, it takes the dialog along.
  const QPointer<TUniMultiForm> dialog = new TUniMultiForm(this);
  dialog->SetUnicast(current.Unicast);
  dialog->SetAddress(current.Address);
  const bool accepted = dialog->exec() == QDialog::Accepted;
  // The dialog is gone only if the frame was deleted during exec and took its child with it.
  if (!dialog) return std::nullopt;
  // The values are read before the delete, and the dialog is deleted whether it was accepted or
  // not.
  const TDistributeChoice chosen{dialog->Unicast(), dialog->Address()};
  delete dialog.data();
  if (!accepted) return std::nullopt;
  return chosen;
}

}  // namespace kyt
