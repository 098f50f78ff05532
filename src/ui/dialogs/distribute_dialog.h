#pragma once
// The "Distribute mode" dialog: whether a DMX In port of a node sends its universe to the node group
// by multicast or to one host by unicast, and to which. "Ok" with "Unicast" checked accepts only a
// host address and otherwise says why under the address; closing any other way changes nothing.
#include <QDialog>

#include "platform/ipv4_address.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace kyt {

class TUniMultiForm final : public QDialog {
 public:
  static constexpr const char* Caption = "Distribute mode";

  explicit TUniMultiForm(QWidget* parent = nullptr);

  void SetUnicast(bool on);
  bool Unicast() const;
  void SetAddress(platform::Ipv4Address address);
  // The address accepted by "Ok"; the one set before while unicast is off.
  platform::Ipv4Address Address() const { return address_; }

  // "Ok": closes with OK when unicast is off or the address is a host address.
  void accept() override;

 private:
  QCheckBox* unicastCheck_ = nullptr;
  QLineEdit* edit1_ = nullptr;
  QLabel* message_ = nullptr;
  platform::Ipv4Address address_;
};

}  // namespace kyt
