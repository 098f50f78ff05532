/*
 * Edits the predefined nodes of a TKytBoxes list. A read-only table shows one row per predefined
 * node in list order, and an editor row below holds the selected node's address and two DMX
 * channel ranges. Selecting a row copies it into the editor. Add and Update check the address,
 * write it and the ranges into the node, rebuild the table with the edited node selected, and call
 * the save callback. Delete removes the node, then rebuilds and saves the same way. Every Refresh
 * rebuilds rows_, so row numbers are valid only until the next one.
 */
#include "ui/frames/kyt_boxes_frame.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <utility>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "ui/controls/named_label.h"

namespace kyt {
namespace {

constexpr int FirstChannel = 1;
constexpr int LastChannel = 512;
constexpr int ColumnCount = 4;
constexpr int AddressColumn = 1;
constexpr std::array<int, ColumnCount> ColumnWidths{60, 100, 60, 60};
constexpr const char* NodeKindText = "KYT2/10";

// For example, a range of 1 to 256 shows as "1-256".
QString RangeText(TKytBox::ChannelRange range) { return QString("%1-%2").arg(range.First).arg(range.Last); }

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  return button;
}

// Sets a spin's bounds; Qt keeps its value inside them.
void Bound(QSpinBox& spin, int minimum, int maximum) { spin.setRange(minimum, maximum); }

}  // namespace

TKytBoxesFrame::TKytBoxesFrame(TKytBoxes& boxes, TSaveDefinitions save, QWidget* parent)
    : QWidget(parent), boxes_(boxes), save_(std::move(save)) {
  setObjectName("KytBoxesFrame");
  // Refresh uses the widgets that MakeControls creates, so the two must run in this order.
  MakeControls();
  Refresh();
}

void TKytBoxesFrame::MakeControls() {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(MakeNamedLabel(this, "Label1", "Predefined Boxes"));

  grid_ = new QTableWidget(0, ColumnCount, this);
  grid_->setObjectName("StringGrid1");
  grid_->setHorizontalHeaderLabels({"", "IP", "Range 1", "Range 2"});
  for (int column = 0; column < ColumnCount; ++column) grid_->setColumnWidth(column, ColumnWidths[column]);
  grid_->verticalHeader()->hide();
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Only the editor row changes a node, so the cells are not editable.
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Runs only on a change of row, so moving between cells of one row does not reload the editor
  // and lose typed edits.
  connect(grid_, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int previousRow, int) { if (row != previousRow) RowSelected(row); });
  layout->addWidget(grid_, 1);

  auto* panel = new QWidget(this);
  panel->setObjectName("Panel1");
  auto* row = new QHBoxLayout(panel);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(MakeNamedLabel(panel, "Label6", "IP"));
  edit1_ = new QLineEdit(panel);
  edit1_->setObjectName("Edit1");
  row->addWidget(edit1_);

  auto* group = new QGroupBox("DMX Range", panel);
  group->setObjectName("GroupBox1");
  auto* ranges = new QGridLayout(group);
  // Spin1 and Spin3 hold the first and last channel of range 1, and Spin2 and Spin4 hold those of
  // range 2.
  spin1_ = MakeSpin("Spin1", FirstChannel);
  spin3_ = MakeSpin("Spin3", LastChannel);
  spin2_ = MakeSpin("Spin2", FirstChannel);
  spin4_ = MakeSpin("Spin4", LastChannel);
  ranges->addWidget(new QLabel("1:", group), 0, 0);
  ranges->addWidget(spin1_, 0, 1);
  ranges->addWidget(new QLabel("-", group), 0, 2);
  ranges->addWidget(spin3_, 0, 3);
  ranges->addWidget(new QLabel("2:", group), 1, 0);
  ranges->addWidget(spin2_, 1, 1);
  ranges->addWidget(new QLabel("-", group), 1, 2);
  ranges->addWidget(spin4_, 1, 3);
  row->addWidget(group);
  // Each spin narrows its partner so that first never exceeds last; for example, raising Spin1 to
  // 100 makes 100 the lowest value Spin3 accepts.
  connect(spin1_, &QSpinBox::valueChanged, this, [this] { Range1FirstChanged(); });
  connect(spin2_, &QSpinBox::valueChanged, this, [this] { Range2FirstChanged(); });
  connect(spin3_, &QSpinBox::valueChanged, this, [this] { Range1LastChanged(); });
  connect(spin4_, &QSpinBox::valueChanged, this, [this] { Range2LastChanged(); });

  auto* button1 = MakeButton(panel, "Button1", "Delete");
  auto* button2 = MakeButton(panel, "Button2", "Update");
  auto* button3 = MakeButton(panel, "Button3", "Add");
  connect(button1, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  connect(button2, &QPushButton::clicked, this, [this] { UpdateClicked(); });
  connect(button3, &QPushButton::clicked, this, [this] { AddClicked(); });
  row->addWidget(button1);
  row->addWidget(button2);
  row->addWidget(button3);
  layout->addWidget(panel);

  message_ = MakeNamedLabel(this, "Message", "");
  message_->setWordWrap(true);
  layout->addWidget(message_);
}

QSpinBox* TKytBoxesFrame::MakeSpin(const char* name, int value) {
  auto* spin = new QSpinBox(this);
  spin->setObjectName(name);
  spin->setRange(FirstChannel, LastChannel);
  spin->setValue(value);
  spin->setAlignment(Qt::AlignCenter);
  return spin;
}

void TKytBoxesFrame::Refresh(const TKytBox* current) {
  // Read before the rows change; it is the fallback when current is not in the new list.
  const int currentRow = CurrentRow();
  rows_.clear();
  // Only predefined nodes are listed, so a table row number can differ from the node's index in
  // boxes_.
  for (std::int32_t i = 0; i < boxes_.SubCount(); ++i) {
    auto* node = dynamic_cast<TKytBox*>(boxes_.SubAt(i));
    if (node && node->Predefined()) rows_.push_back(node);
  }
  // Blocked so that setCurrentCell below does not reach RowSelected; ShowRow loads the editor
  // instead.
  const QSignalBlocker blocker(grid_);
  grid_->setRowCount(static_cast<int>(rows_.size()));
  for (int row = 0; row < grid_->rowCount(); ++row) {
    const TKytBox& node = *rows_[static_cast<std::size_t>(row)];
    const std::array<QString, ColumnCount> texts{NodeKindText, QString::fromStdString(node.Ip().ToString()),
                                                 RangeText(node.Range(0)), RangeText(node.Range(1))};
    for (int column = 0; column < ColumnCount; ++column)
      grid_->setItem(row, column, new QTableWidgetItem(texts[static_cast<std::size_t>(column)]));
  }
  const int last = grid_->rowCount() - 1;
  const auto found = std::find(rows_.begin(), rows_.end(), current);
  // The selection is the node passed in, else the old row number if it still exists, else the last
  // row. For example, deleting row 2 of 3 selects row 1. An empty table gives -1: no selection,
  // and the editor keeps its old contents.
  const int kept = found != rows_.end()                         ? static_cast<int>(found - rows_.begin())
                   : currentRow >= 0 && currentRow <= last ? currentRow
                                                           : last;
  grid_->setCurrentCell(kept, 0);
  if (kept >= 0) ShowRow(kept);
}

int TKytBoxesFrame::CurrentRow() const { return grid_ ? grid_->currentRow() : -1; }

void TKytBoxesFrame::RowSelected(int row) {
  // Ignores -1, which arrives when the selection is cleared.
  if (row >= 0 && row < static_cast<int>(rows_.size())) ShowRow(row);
}

void TKytBoxesFrame::ShowRow(int row) {
  const TKytBox& node = *rows_[static_cast<std::size_t>(row)];
  // The address text is the one Refresh wrote into the table cell.
  edit1_->setText(grid_->item(row, AddressColumn)->text());
  // Open the bounds first so that no value is clipped by the previous row's bounds.
  Bound(*spin1_, FirstChannel, LastChannel);
  Bound(*spin2_, FirstChannel, LastChannel);
  Bound(*spin3_, FirstChannel, LastChannel);
  Bound(*spin4_, FirstChannel, LastChannel);
  {
    // Signals are blocked so that the range handlers do not narrow bounds while only some of the
    // four values are in.
    const QSignalBlocker b1(spin1_), b2(spin2_), b3(spin3_), b4(spin4_);
    spin1_->setValue(node.Range(0).First);
    spin3_->setValue(node.Range(0).Last);
    spin2_->setValue(node.Range(1).First);
    spin4_->setValue(node.Range(1).Last);
  }
  // Each spin is then bounded by its partner, as the handlers would do; for example, range 10-20
  // leaves Spin1 in 1-20 and Spin3 in 10-512.
  Bound(*spin1_, FirstChannel, spin3_->value());
  Bound(*spin2_, FirstChannel, spin4_->value());
  Bound(*spin3_, spin1_->value(), LastChannel);
  Bound(*spin4_, spin2_->value(), LastChannel);
}

// Only the partner's bound moves. The partner's value already lies inside the new bound, because
// first never exceeds last, so Qt clamps nothing.
void TKytBoxesFrame::Range1FirstChanged() { Bound(*spin3_, spin1_->value(), LastChannel); }
void TKytBoxesFrame::Range2FirstChanged() { Bound(*spin4_, spin2_->value(), LastChannel); }
void TKytBoxesFrame::Range1LastChanged() { Bound(*spin1_, FirstChannel, spin3_->value()); }
void TKytBoxesFrame::Range2LastChanged() { Bound(*spin2_, FirstChannel, spin4_->value()); }

std::optional<platform::Ipv4Address> TKytBoxesFrame::CheckAddress(int editedRow) {
  // Spaces anywhere are removed before parsing, so "10. 0.0.1" reads as 10.0.0.1.
  const std::string text = edit1_->text().remove(' ').toStdString();
  const std::optional<platform::Ipv4Address> address = platform::Ipv4Address::Parse(text);
  // A part with a leading zero would be saved differently from how it was typed: refused too.
  if (!address || address->ToString() != text) {
    ShowMessage(QString("\"%1\" is not an IP address.").arg(QString::fromStdString(text)), true);
    return std::nullopt;
  }
  // The edited row is skipped so that Update may keep a node's own address. Add passes -1, which
  // matches no row, so every listed address counts as taken.
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    if (row != editedRow && rows_[static_cast<std::size_t>(row)]->Ip() == *address) {
      ShowMessage(QString("IP %1 is already defined").arg(QString::fromStdString(text)), true);
      return std::nullopt;
    }
  }
  return address;
}

void TKytBoxesFrame::UpdateClicked() {
  const int row = CurrentRow();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  if (const auto address = CheckAddress(row)) Update(*rows_[static_cast<std::size_t>(row)], *address);
}

void TKytBoxesFrame::AddClicked() {
  // The node is created only after the address passes, so a refused Add adds nothing.
  if (const auto address = CheckAddress(-1)) Update(*boxes_.AddPredefinedNode(), *address);
}

void TKytBoxesFrame::Update(TKytBox& node, platform::Ipv4Address address) {
  boxes_.SetPredefinedAddress(node, address);
  auto range = [](const QSpinBox& first, const QSpinBox& last) {
    // Spin values lie within 1-512, so the casts to uint16 lose nothing.
    return TKytBox::ChannelRange{static_cast<std::uint16_t>(first.value()), static_cast<std::uint16_t>(last.value())};
  };
  boxes_.SetPredefinedRanges(node, range(*spin1_, *spin3_), range(*spin2_, *spin4_));
  // Passing the node reselects it, which Add needs because the new node's row is not known here.
  Refresh(&node);
  // Save runs last, so its message replaces any earlier refusal shown.
  Save();
}

void TKytBoxesFrame::DeleteClicked() {
  const int row = CurrentRow();
  if (row < 0 || row >= static_cast<int>(rows_.size())) return;
  boxes_.DeleteSub(rows_[static_cast<std::size_t>(row)], true);
  // No node is passed, so the selection falls to the same row number or to the new last row.
  Refresh();
  Save();
}

void TKytBoxesFrame::Save() {
  // Without a save callback nothing is saved, and the message is cleared as after a successful
  // save.
  const std::string error = save_ ? save_() : std::string();
  if (error.empty()) {
    ShowMessage("", false);
  } else {
    ShowMessage(QString::fromStdString("Definitions not saved: " + error), true);
  }
}

void TKytBoxesFrame::ShowMessage(const QString& text, bool refused) {
  // A refusal beeps and shows red; a call with refused false clears both the text colour and the
  // beep.
  if (refused) QApplication::beep();
  message_->setText(text);
  message_->setStyleSheet(refused ? "color: #b00000;" : "");
}

}  // namespace kyt
