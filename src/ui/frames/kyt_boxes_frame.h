#pragma once
// The editor of the predefined nodes (nodes reached by address, typically across a router): a list of
// them with their two DMX channel ranges, and an editor row to add, update and delete one. Every
// change is written to the definitions file through the save callback.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipv4_address.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kyt {

class TKytBox;
class TKytBoxes;

class TKytBoxesFrame final : public QWidget {
 public:
  // Writes the definitions; answers why it failed, empty when it succeeded.
  using TSaveDefinitions = std::function<std::string()>;

  // The collection outlives the frame.
  TKytBoxesFrame(TKytBoxes& boxes, TSaveDefinitions save, QWidget* parent = nullptr);

  // Fills the list with the collection's predefined nodes, in child order, and shows `current`'s row,
  // or else the row at the current position, or else the last row.
  void Refresh(const TKytBox* current = nullptr);

  // The buttons "Delete", "Update" and "Add" (Button1 to Button3).
  void DeleteClicked();
  void UpdateClicked();
  void AddClicked();

 private:
  void MakeControls();
  QSpinBox* MakeSpin(const char* name, int value);
  void RowSelected(int row);
  void ShowRow(int row);
  // Keeps each range's first channel at or below its last one: a spin's change bounds its partner.
  void Range1FirstChanged();
  void Range2FirstChanged();
  void Range1LastChanged();
  void Range2LastChanged();
  // The typed address when it is a canonical dotted address no other row than `editedRow` holds;
  // otherwise reports why not and answers none.
  std::optional<platform::Ipv4Address> CheckAddress(int editedRow);
  // Gives the node the address and the editor row's ranges, then saves.
  void Update(TKytBox& node, platform::Ipv4Address address);
  void Save();
  void ShowMessage(const QString& text, bool refused);
  int CurrentRow() const;

  TKytBoxes& boxes_;
  TSaveDefinitions save_;
  std::vector<TKytBox*> rows_;  // the node of each data row
  QTableWidget* grid_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QSpinBox* spin1_ = nullptr;  // range 1, first channel
  QSpinBox* spin2_ = nullptr;  // range 2, first channel
  QSpinBox* spin3_ = nullptr;  // range 1, last channel
  QSpinBox* spin4_ = nullptr;  // range 2, last channel
  QLabel* message_ = nullptr;
};

}  // namespace kyt
