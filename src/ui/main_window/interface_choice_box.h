#pragma once
// The choice of network interface in the main window: the machine's interfaces by name and
// address ("eth0 — 192.168.1.10") after "System's choice", the one in use selected. Choosing
// another moves the node sockets there at once; the nodes stay listed.
#include <QComboBox>
#include <functional>
#include <optional>
#include <string>

#include "platform/ipv4_address.h"

namespace kyt {

namespace platform {
class UdpSocketFactory;
}
class TKytBoxes;

class TInterfaceChoiceBox final : public QComboBox {
 public:
  static constexpr const char* SystemChoice = "System's choice";
  static constexpr const char* NoInterface = "No network interface has an IPv4 address: no node can be heard";

  // Told after each choice the user makes: the interface's name (empty: the system's choice) and,
  // when the sockets could not open there, why.
  using ChoiceHandler = std::function<void(const std::string& name, const std::string& failure)>;

  TInterfaceChoiceBox(platform::UdpSocketFactory& sockets, TKytBoxes& boxes, ChoiceHandler onChosen,
                      QWidget* parent = nullptr);

  // Lists the interfaces anew and selects the one the nodes use. False when the machine has no
  // interface with an IPv4 address.
  bool Refresh();

 private:
  void Choose(int index);

  platform::UdpSocketFactory& sockets_;
  TKytBoxes& boxes_;
  ChoiceHandler onChosen_;
};

}  // namespace kyt
