#pragma once
// The "Set IP" dialog: a node's IP address, subnet mask and DHCP setting, edited before a set-IP
// command is sent. "Ok" checks the fields; one out of range beeps and keeps the dialog open with
// the cursor in it. Closing the window any other way checks nothing and gives no OK result.
#include <QDialog>
#include <array>
#include <cstdint>

#include "kyt/set_ip_check.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace kyt {

class TSetIpCheck final : public QDialog {
 public:
  static constexpr const char* Caption = "Set IP";

  explicit TSetIpCheck(QWidget* parent = nullptr);

  // Put the octets of the address (or mask) into its four fields; they are the values until an OK close.
  void SetIp(platform::Ipv4Address ip);
  void SetMask(platform::Ipv4Address mask);
  // Shows a node's DHCP mode: "Use DHCP" checked for any mode but 0, and the list on the mode, or
  // on the default item for a mode the list does not hold.
  void SetDhcpMode(std::uint8_t mode);

  // The address and mask last set, or accepted by "Ok" together with their texts as typed.
  const TSetIpResult& Values() const { return values_; }
  // The selected DHCP list item: the DHCP mode to send.
  std::uint8_t DhcpMode() const;

  // "Ok": closes with OK only when every field is in range.
  void accept() override;

 private:
  QLayout* MakeOctetRow(std::size_t firstField);
  // Keep "Use DHCP" and the list in step: the box is checked exactly when a timeout is selected.
  void DhcpClicked(bool checked);
  void DhcpListChanged(int index);

  std::array<QLineEdit*, 8> fields_{};  // the IP octets, then the mask octets
  QCheckBox* dhcp_ = nullptr;
  QComboBox* dhcpList_ = nullptr;
  TSetIpResult values_;
};

}  // namespace kyt
