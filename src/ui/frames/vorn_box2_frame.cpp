/*
 * Builds a four-port editor for a USB DMX box and keeps it in step with the box through
 * vornMess1_. Bind stores the box, points the notifier at it and redraws. Data changes in the
 * box's chain redraw the frame, an exchange rebinds it, and a matching deletion notice unbinds it.
 * Each click handler writes the operator's choice to the box and then redraws from the box.
 * showing_ makes ShowData non-reentrant, and the handlers ignore any call made while it runs.
 */
#include "ui/frames/vorn_box2_frame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "connections/dmx_adapter.h"
#include "usb_dmx/usb_dmx_type_ids.h"
#include "usb_dmx/vbox2.h"

namespace kyt {
namespace {

constexpr std::array<const char*, 3> BoxPortModeTexts{"Disabled", "Output", "Input"};
constexpr std::array<const char*, 2> BypassNames{"Bp1", "BP2"};
constexpr std::array<const char*, 2> BypassTexts{"Bypass from 1", "Bypass from 3"};

// Ports are zero-based inside the frame but one-based in names, so Numbered("PM", 0) gives "PM1".
QString Numbered(const char* prefix, int port) { return QString("%1%2").arg(prefix).arg(port + 1); }

}  // namespace

TVornBox2Frame::TVornBox2Frame(TListenerRegistry& listeners, QWidget* parent) : QFrame(parent), vornMess1_(listeners) {
  setObjectName("VornBox2Frame");
  vornMess1_.OnDataChanged = [this](std::uint32_t, TVornObject* object) {
    // The box's own fields, and the enabled state of its blocks, which give the port directions.
    if (box_ && object && TVornObject::IsInChain(object, box_)) ShowData();
  };
  vornMess1_.OnExchangeObject = [this](TVornObject* replacement, TVornObject* replaced) {
    // A replacement that is not a TVbox2 casts to null and empties the frame.
    if (replaced == box_) Bind(dynamic_cast<TVbox2*>(replacement));
  };
  vornMess1_.OnSobjToBeDeleted = [this](std::uint32_t, TVornObject* object) {
    if (box_ && object && TVornObject::IsInChain(box_, object)) Bind(nullptr);
  };

  auto* layout = new QVBoxLayout(this);
  panel1_ = new QWidget(this);
  panel1_->setObjectName("Panel1");
  panel2_ = new QWidget(this);
  panel2_->setObjectName("Panel2");
  // Each panel gets its own horizontal layout, which panel->layout() returns in the loop below.
  for (QWidget* panel : {panel1_, panel2_}) {
    new QHBoxLayout(panel);
    layout->addWidget(panel);
  }
  for (int port = 0; port < Ports; ++port) {
    // Ports 0 and 1 go to the first row, ports 2 and 3 to the second.
    QWidget* panel = port < 2 ? panel1_ : panel2_;
    panel->layout()->addWidget(MakePort(panel, port));
  }
  // This comes last because ShowData dereferences every entry of modes_ and terminations_, which
  // only MakePort fills.
  Bind(nullptr);
}

QGroupBox* TVornBox2Frame::MakePort(QWidget* panel, int port) {
  auto* group = new QGroupBox(QString("Port %1").arg(port + 1), panel);
  auto* layout = new QVBoxLayout(group);
  auto* dmx = new QGroupBox("DMX", group);
  dmx->setObjectName(Numbered("PM", port));
  auto* items = new QVBoxLayout(dmx);
  auto* buttons = new QButtonGroup(dmx);
  buttons->setObjectName(Numbered("PM", port) + "Items");
  for (int item = 0; item < static_cast<int>(BoxPortModeTexts.size()); ++item) {
    auto* radio = new QRadioButton(BoxPortModeTexts[static_cast<std::size_t>(item)], dmx);
    radio->setProperty("tag", port);
    // The button id doubles as the port direction: ShowData looks buttons up by direction, and the
    // click passes the id to SetBlockDirection.
    buttons->addButton(radio, item);
    items->addWidget(radio);
  }
  connect(buttons, &QButtonGroup::idClicked, this, [this, port](int item) { PortModeClicked(port, item); });
  modes_[static_cast<std::size_t>(port)] = buttons;
  layout->addWidget(dmx);

  auto* termination = new QCheckBox("Termination", group);
  termination->setObjectName(Numbered("T", port));
  termination->setProperty("tag", port);
  connect(termination, &QCheckBox::clicked, this, [this, port](bool on) { TerminationClicked(port, on); });
  terminations_[static_cast<std::size_t>(port)] = termination;
  layout->addWidget(termination);

  // Only ports 1 and 3 (Port 2 and Port 4) get a bypass box; port / 2 maps them to pairs 0 and 1.
  if (port % 2 == 1) {
    const std::size_t pair = static_cast<std::size_t>(port / 2);
    auto* bypass = new QCheckBox(BypassTexts[pair], group);
    bypass->setObjectName(BypassNames[pair]);
    bypass->setProperty("tag", port);
    connect(bypass, &QCheckBox::clicked, this, [this, port](bool on) { BypassClicked(port, on); });
    bypasses_[pair] = bypass;
    layout->addWidget(bypass);
  }
  return group;
}

void TVornBox2Frame::Bind(TVbox2* box) {
  box_ = box;
  vornMess1_.SetObject(box);
  ShowData();
}

void TVornBox2Frame::ShowData() {
  if (showing_) return;
  showing_ = true;
  const int portCount = box_ ? box_->PortCount() : 0;
  // A two-port box shows only the first row, and a one-port box or no box hides both rows.
  panel1_->setVisible(portCount > 1);
  panel2_->setVisible(portCount > 3);
  for (int port = 0; port < Ports; ++port) {
    const auto index = static_cast<std::size_t>(port);
    // Ports beyond the box's count, or all ports with no box, show bdNone.
    const std::int32_t direction = box_ && port < portCount ? box_->BlockDirection(port) : bdNone;
    // QButtonGroup::button returns null for an id it lacks, and then the previous selection stays.
    if (QAbstractButton* chosen = modes_[index]->button(direction)) chosen->setChecked(true);
    // Input ports hide their termination box.
    terminations_[index]->setVisible(direction != bdIn);
    terminations_[index]->setChecked(box_ && port < portCount && box_->Termination(index));
  }
  for (std::size_t pair = 0; pair < bypasses_.size(); ++pair)
    bypasses_[pair]->setChecked(box_ && box_->Bypass(pair * 2 + 1));
  showing_ = false;
}

void TVornBox2Frame::PortModeClicked(int port, int direction) {
  if (showing_ || !box_) return;
  // The redraw shows what the box now reports, not what was clicked.
  box_->SetBlockDirection(port, direction);
  ShowData();
}

void TVornBox2Frame::TerminationClicked(int port, bool on) {
  if (showing_ || !box_) return;
  const std::uint8_t value = on ? 1 : 0;
  // The field id is offset by the port, so port 2 writes BoxField_Termination1 + 2.
  EditField(box_, false, FK_Bool, 0, 0, &value, BoxField_Termination1 + port);
  ShowData();
}

void TVornBox2Frame::BypassClicked(int port, bool on) {
  if (showing_ || !box_) return;
  const std::uint8_t value = on ? 1 : 0;
  // Port 1 writes BypassFrom1, and any other port, in practice 3, writes BypassFrom3.
  EditField(box_, false, FK_Bool, 0, 0, &value, port == 1 ? BoxField_BypassFrom1 : BoxField_BypassFrom3);
  ShowData();
}

}  // namespace kyt
