#pragma once
// The choice of network interface in the main window: the machine's interfaces by name and
// address ("eth0 — 192.168.1.10") after "System's choice", the one in use selected. Choosing
// another moves the node sockets there at once; the nodes stay listed.
#include <QComboBox>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/udp_socket.h"

namespace kyt {

class TKytBoxes;

class TInterfaceChoiceBox final : public QComboBox {
 public:
  static constexpr const char* SystemChoice = "System's choice";
  static constexpr const char* NoInterface = "No network interface has an IPv4 address: no node can be heard";

  // Told after each choice the user makes: the interface's name (empty: the system's choice) and,
  // when the sockets could not open there, why.
  using ChoiceHandler = std::function<void(const std::string& name, const std::string& failure)>;

  TInterfaceChoiceBox(const std::vector<platform::InterfaceAddress>& interfaces, TKytBoxes& boxes,
                      ChoiceHandler onChosen, QWidget* parent = nullptr);

  // Lists the interfaces anew and selects the one the nodes use.
  void Refresh(const std::vector<platform::InterfaceAddress>& interfaces);

 private:
  void Choose(int index);

  TKytBoxes& boxes_;
  ChoiceHandler onChosen_;
};

}  // namespace kyt
