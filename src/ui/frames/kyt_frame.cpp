/*
 * Builds and drives the setup frame of one node. The constructor makes the header and the first
 * port frame, hooks the notification relay's callbacks, and binds no node. Bind then points the
 * relay, the name editor and the port frames at a node and refreshes. Refresh copies the node's
 * reported state into the controls with refreshDepth_ raised, which the checkbox handlers test so
 * that they act only on the operator's clicks. Those handlers call node commands and refresh
 * again, and the new state arrives later through the data-changed notification.
 */
#include "ui/frames/kyt_frame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kyt/kyt_box.h"
#include "model/announce.h"
#include "model/log_sink.h"
#include "ui/controls/multi_control.h"
#include "ui/controls/vorn_edit.h"
#include "ui/frames/kyt_port_frame.h"
#include "ui/frames/raised_depth.h"

namespace kyt {

TKytFrame::TKytFrame(TListenerRegistry& listeners, TStatuslist& statusList,
                     QWidget* parent)
    : QWidget(parent), listeners_(listeners), statusList_(statusList), vornMess1_(listeners) {
  setObjectName("KytFrame");
  // The controls must exist before Bind at the end of the constructor, which uses the name editor
  // and the first port frame.
  MakeControls(listeners, statusList);

  // Every notification reaches the relay; the frame picks those about its node.
  vornMess1_.OnDataChanged = [this](std::uint32_t, TVornObject* object) {
    if (node_ && TVornObject::IsInChain(object, node_)) Refresh();
  };
  vornMess1_.OnExchangeObject = [this](TVornObject* replacement, TVornObject* replaced) {
    // dynamic_cast answers null when the replacement is not a TKytBox, so such a replacement
    // empties the frame just as a deletion does.
    if (node_ && replaced == node_) Bind(dynamic_cast<TKytBox*>(replacement));
  };
  vornMess1_.OnSobjToBeDeleted = [this](std::uint32_t, TVornObject* object) {
    // The test takes the node first here, the reverse of the data-changed test. Unbinding also
    // rebinds the first port frame to null and deletes the others, so no port frame keeps the
    // node.
    if (!node_ || !TVornObject::IsInChain(node_, object)) return;
    Bind(nullptr);
  };
  vornMess1_.OnGeneralMessage = [this](std::uint32_t message, TVornObject*) {
    // Only connection activity drives the link indicator; other general messages are ignored.
    if (message == vnConnectionActivity) LinkTick();
  };
  // Starts empty: with no node the frame is disabled and shows the plain caption.
  Bind(nullptr);
}

TKytFrame::~TKytFrame() = default;

void TKytFrame::MakeControls(TListenerRegistry& listeners, TStatuslist& statusList) {
  auto* header = new QWidget(this);
  header->setObjectName("Panel1");

  label2_ = new QLabel("KYT2", header);
  label2_->setObjectName("Label2");
  QFont large = label2_->font();
  large.setBold(true);
  // The model label uses 1.8 times its default size; for example, a 9-point default gives 16.2
  // points.
  large.setPointSizeF(large.pointSizeF() * 1.8);
  label2_->setFont(large);
  ip_ = new TVornControl(listeners, statusList, header);
  ip_->setObjectName("IP");
  ip_->SetMode(Mode_Button);
  ip_->SetCaption("192.168.0.197");
  ip_->SetAlignment(Qt::AlignRight);
  ip_->SetTransparent(true);
  ip_->SetFieldKind(FK_Text);
  ip_->SetFieldId(1);
  ip_->setToolTip("Set the node's IP address");
  ip_->OnClick = [this](TVrnControl*) { IpClicked(); };
  ip_->OnDoubleClick = [this](TVrnControl*) { IpClicked(); };
  label4_ = new QLabel("FirmWare", header);
  label4_->setObjectName("Label4");
  comLed1_ = new QLabel(header);
  comLed1_->setObjectName("ComLed1");
  comLed1_->setFixedSize(14, 14);
  comLed1_->setToolTip("Blinks while the node answers");
  debug_ = new QLabel(header);
  debug_->setObjectName("DEBUG");
  predefined_ = new QLabel("Predefined box", header);
  predefined_->setObjectName("Predefined");
  QFont bold = predefined_->font();
  bold.setBold(true);
  predefined_->setFont(bold);

  boxName_ = new TVornEdit(listeners, statusList, header);
  boxName_->setObjectName("BoxName");
  boxName_->SetFieldKind(FK_Text);
  boxName_->SetFieldId(0);
  auto* label1 = new QLabel("Name", header);
  label1->setObjectName("Label1");
  label1->setBuddy(boxName_);
  boxName_->SetMyLabel(label1);
  identify_ = new QPushButton("Identify", header);
  identify_->setObjectName("Identify");
  identify_->setToolTip("Flash all Leds");
  connect(identify_, &QPushButton::clicked, this, [this] {
    if (node_) node_->IdentifyNode();
  });
  ledsOn_ = new QCheckBox("LED", header);
  ledsOn_->setObjectName("LedsOn");
  connect(ledsOn_, &QCheckBox::clicked, this, &TKytFrame::LedsClicked);
  lmdCheckBox1_ = new QCheckBox("Expose to ACN", header);
  lmdCheckBox1_->setObjectName("LMDCheckBox1");
  // Kept hidden; Refresh hides it again on every pass.
  lmdCheckBox1_->hide();
  checkBox1_ = new QCheckBox("Disable Web administration", header);
  checkBox1_->setObjectName("CheckBox1");
  connect(checkBox1_, &QCheckBox::clicked, this, &TKytFrame::WebAdminClicked);

  auto* grid = new QGridLayout(header);
  grid->addWidget(label2_, 0, 0);
  grid->addWidget(comLed1_, 0, 1, Qt::AlignLeft | Qt::AlignVCenter);
  grid->addWidget(ip_, 0, 2, Qt::AlignRight);
  grid->addWidget(label4_, 1, 0, 1, 2);
  grid->addWidget(predefined_, 1, 2, Qt::AlignRight);
  grid->addWidget(label1, 2, 0);
  grid->addWidget(boxName_, 2, 1, 1, 2);
  auto* switches = new QHBoxLayout;
  switches->addWidget(identify_);
  switches->addWidget(ledsOn_);
  switches->addWidget(checkBox1_);
  switches->addWidget(lmdCheckBox1_);
  switches->addStretch();
  switches->addWidget(debug_);
  grid->addLayout(switches, 3, 0, 1, 3);
  grid->setColumnStretch(1, 1);

  auto* scrollBox = new QScrollArea(this);
  scrollBox->setObjectName("ScrollBox1");
  scrollBox->setWidgetResizable(true);
  auto* ports = new QWidget(scrollBox);
  portsLayout_ = new QVBoxLayout(ports);
  // The stretch goes in first, and port frames are inserted before it by index, so it stays below
  // the last frame and keeps the frames packed at the top.
  portsLayout_->addStretch();
  scrollBox->setWidget(ports);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(header);
  layout->addWidget(scrollBox, 1);

  // MakePortFrames keeps this first frame for port 0 and calls front() on portFrames_, so it
  // relies on the vector holding at least this frame.
  auto* first = new TKytPortFrame(listeners, statusList, ports);
  portsLayout_->insertWidget(0, first);
  portFrames_.push_back(first);
  SetLinkLed(false);
}

void TKytFrame::Bind(TKytBox* node) {
  node_ = node;
  vornMess1_.SetObject(node);
  boxName_->Bind(node);
  MakePortFrames();
  // Disabling the frame disables all of its child controls, so with no node the operator can reach
  // no handler.
  setEnabled(node_ != nullptr);
  // The indicator starts dark for each binding; only connection activity lights it.
  SetLinkLed(false);
  Refresh();
}

void TKytFrame::MakePortFrames() {
  // The port frames of an earlier node go: none may keep pointing at it.
  while (portFrames_.size() > 1) {
    delete portFrames_.back();
    portFrames_.pop_back();
  }
  // The first frame is rebound rather than rebuilt; with no node it is bound to null, and its
  // Refresh returns at once.
  portFrames_.front()->Bind(node_);
  portFrames_.front()->SetPort(0);
  // Example: a node reporting 4 ports gets frames PF1 to PF3 at layout indices 1 to 3, after the
  // first frame and before the stretch. A node with 0 or 1 port keeps only the first frame.
  const int ports = node_ ? node_->PortCount() : 0;
  for (int n = 1; n < ports; ++n) {
    auto* frame = new TKytPortFrame(listeners_, statusList_, portFrames_.front()->parentWidget());
    frame->setObjectName(QString("PF%1").arg(n));
    frame->Bind(node_);
    frame->SetPort(n);
    portsLayout_->insertWidget(n, frame);
    portFrames_.push_back(frame);
  }
  // Tab order follows the frames from the first port down.
  for (std::size_t n = 1; n < portFrames_.size(); ++n) setTabOrder(portFrames_[n - 1], portFrames_[n]);
}

void TKytFrame::Refresh() {
  // refreshDepth_ stays raised for the whole pass, including the early return, so the checkbox
  // handlers ignore the state changes made here.
  TRaisedDepth raised(refreshDepth_);
  try {
    lmdCheckBox1_->hide();
    if (!node_) {
      label2_->setText("KYT");
      ip_->SetCaption({});
      label4_->setText({});
      debug_->setText({});
      predefined_->hide();
      ledsOn_->setChecked(false);
      checkBox1_->setChecked(false);
      return;
    }
    // The name is converted from its data and size together, so it needs no terminating null.
    label2_->setText(QString::fromUtf8(node_->ModelName().data(), static_cast<int>(node_->ModelName().size())));
    ip_->SetCaption(QString::fromStdString(node_->Ip().ToString()));
    label4_->setText(QString::fromStdString("Firmware " + FirmwareText(node_->Firmware())));
    debug_->setText(QString::number(node_->Diagnostic()));
    // Any non-zero LED state shows as checked.
    ledsOn_->setChecked(node_->LedState() != 0);
    checkBox1_->setChecked(node_->WebAdminDisabled());
    predefined_->setVisible(node_->Predefined());
    // A node that stopped answering turns the indicator off at once; while it answers, LinkTick
    // alone blinks it.
    if (!node_->Alive()) SetLinkLed(false);
    for (TKytPortFrame* frame : portFrames_) frame->Refresh();
  } catch (...) {
    // Any exception is logged and swallowed here, so none leaves Refresh, whether Refresh was
    // called from a notification or a click.
    ReportSwallowedException(TLogModule::Ui, "the refresh of a node setup frame");
  }
}

// The node announces its activity once a second while it answers: the indicator blinks with it.
void TKytFrame::LinkTick() { SetLinkLed(!linkLedOn_ && node_ && node_->Alive()); }

void TKytFrame::SetLinkLed(bool on) {
  linkLedOn_ = on;
  // A 7-pixel radius on the 14 by 14 label draws the indicator as a circle; only the fill colour
  // differs between lit and dark.
  comLed1_->setStyleSheet(QString("border-radius: 7px; border: 1px solid #2a4a2a; background: %1")
                              .arg(on ? "#30e030" : "#1e3a1e"));
}

void TKytFrame::LedsClicked(bool checked) {
  // Ignored without a node or while Refresh is setting the box.
  if (!node_ || refreshDepth_ > 0) return;
  // Example: with LedState 255 and the box checked, nothing is sent. With LedState 1 and the box
  // checked, 255 differs from 1, so SetLeds(true) is sent.
  const std::uint8_t wanted = checked ? 255 : 0;
  if (wanted != node_->LedState()) node_->SetLeds(checked);
  // Puts the box back to what the node last reported; the new state shows once the node's
  // data-changed notification arrives.
  Refresh();
}

void TKytFrame::WebAdminClicked(bool checked) {
  if (!node_ || refreshDepth_ > 0) return;
  // Sent on every click, without comparing against the node's current state.
  node_->SetWebAdminDisabled(checked);
  Refresh();
}

void TKytFrame::IpClicked() {
  if (!node_) return;
  // The dialog runs the event loop, in which the frame may go.
  const QPointer<TKytFrame> alive(this);
  node_->OpenSetIpDialog();
  // The frame refreshes only if it still exists after the dialog.
  if (alive) Refresh();
}

}  // namespace kyt
