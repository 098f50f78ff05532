#pragma once
// Reads the main window's Set row (a MAC address and the four octets of an IP address) into the
// set-IP command it sends to the node group. The row always sends mask 255.255.255.0 and DHCP
// mode 2. A MAC or an address that does not read cleanly gives a message instead of a command, so
// a typing error never reaches the network as a half-read MAC or as 255.255.255.255.
#include <array>
#include <optional>
#include <string>

#include "kyt/kyt_wire.h"

namespace kyt {

inline constexpr platform::Ipv4Address SetRowMask{255, 255, 255, 0};
inline constexpr std::uint8_t SetRowDhcpMode = 2;

struct TSetIpRowTexts {
  std::string Mac;
  std::array<std::string, 4> Ip;  // one octet per field, as typed
};

// Which part of the row was refused, so the window can put the cursor there.
enum class TSetIpRowField { None, Mac, Ip };

struct TSetIpRowReading {
  std::optional<KytSetIpCommand> Command;
  TSetIpRowField Refused = TSetIpRowField::None;
  std::string Message;  // why nothing is sent; empty with a command
};

// Leading and trailing blanks of each field are ignored.
TSetIpRowReading ReadSetIpRow(const TSetIpRowTexts& texts);

}  // namespace kyt
