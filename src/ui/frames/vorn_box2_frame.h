#pragma once
// The frame of one USB DMX box: per port a "DMX" radio group (disabled, output, input) and a
// termination box, and the two bypass boxes of ports 2 and 4. The frame never keeps the operator's
// choice itself: it hands it to the box and shows what the box reports in its data-changed
// notification. The second row of ports shows only on a box with four ports.
#include <QFrame>
#include <array>

#include "notify/vorn_mess.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;

namespace kyt {

class TVbox2;

class TVornBox2Frame final : public QFrame {
 public:
  static constexpr int Ports = 4;

  explicit TVornBox2Frame(TListenerRegistry& listeners, QWidget* parent = nullptr);

  // Shows the box (none empties the frame).
  void Bind(TVbox2* box);
  TVbox2* Box() const { return box_; }
  // Shows the box's port directions, termination and bypass flags.
  void ShowData();

 private:
  QGroupBox* MakePort(QWidget* panel, int port);
  void PortModeClicked(int port, int direction);
  void TerminationClicked(int port, bool on);
  void BypassClicked(int port, bool on);

  TVornMess vornMess1_;
  TVbox2* box_ = nullptr;
  bool showing_ = false;
  QWidget* panel1_ = nullptr;
  QWidget* panel2_ = nullptr;
  std::array<QButtonGroup*, Ports> modes_{};  // PM1..PM4
  std::array<QCheckBox*, Ports> terminations_{};  // T1..T4
  std::array<QCheckBox*, 2> bypasses_{};          // Bp1 (port 2), BP2 (port 4)
};

}  // namespace kyt
