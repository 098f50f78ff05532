/*
 * Fills the interface combo box and carries out the user's choice. Each interface item stores its
 * name and IPv4 address as item data. Choose reads them back, moves the node sockets through
 * TKytBoxes::SwitchInterface and reports the outcome to the handler. The first item, the system's
 * choice, carries no data, so choosing it gives an empty name and no address.
 */
#include "ui/main_window/interface_choice_box.h"

#include "kyt/kyt_boxes.h"
#include "platform/interface_choice.h"

namespace kyt {
namespace {
// Each entry carries the interface's name and address; the system's choice carries neither.
constexpr int NameRole = Qt::UserRole;
constexpr int AddressRole = Qt::UserRole + 1;
}  // namespace

TInterfaceChoiceBox::TInterfaceChoiceBox(const std::vector<platform::InterfaceAddress>& interfaces, TKytBoxes& boxes,
                                         ChoiceHandler onChosen, QWidget* parent)
    : QComboBox(parent), boxes_(boxes), onChosen_(std::move(onChosen)) {
  setObjectName("InterfaceChoice");
  setToolTip("The network interface the nodes are heard on");
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  Refresh(interfaces);
  // Only the user's choices move the sockets, not the selection Refresh makes.
  connect(this, &QComboBox::activated, this, &TInterfaceChoiceBox::Choose);
}

void TInterfaceChoiceBox::Refresh(const std::vector<platform::InterfaceAddress>& interfaces) {
  // The system's choice becomes index 0 and stays selected when no listed address matches the one
  // in use.
  clear();
  addItem(SystemChoice);
  const std::optional<platform::Ipv4Address> inUse = boxes_.Interface();
  for (const platform::InterfaceAddress& interface : interfaces) {
    addItem(QString::fromStdString(platform::InterfaceLabel(interface)));
    setItemData(count() - 1, QString::fromStdString(interface.Name), NameRole);
    // The address is kept as a 32-bit number so Choose can rebuild the Ipv4Address from it.
    setItemData(count() - 1, interface.Address.ToUint32(), AddressRole);
    if (inUse && interface.Address == *inUse) setCurrentIndex(count() - 1);
  }
}

void TInterfaceChoiceBox::Choose(int index) {
  std::optional<platform::Ipv4Address> address;
  // The system's entry has no stored address; the invalid QVariant leaves `address` empty.
  if (const QVariant stored = itemData(index, AddressRole); stored.isValid())
    address = platform::Ipv4Address(stored.toUInt());
  const std::string name = itemData(index, NameRole).toString().toStdString();
  const bool opened = boxes_.SwitchInterface(address);
  const std::string failure =
      opened ? std::string() : "The node sockets cannot be opened on " + itemText(index).toStdString();
  if (onChosen_) onChosen_(name, failure);
}

}  // namespace kyt
