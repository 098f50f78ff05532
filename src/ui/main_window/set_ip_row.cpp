/*
 * Turns the Set row's texts into a set-IP command; the MAC is checked before the address, so only
 * the first bad field is refused.
 */
#include "ui/main_window/set_ip_row.h"

#include "kyt/mac_address.h"
#include "platform/text_reading.h"

namespace kyt {

TSetIpRowReading ReadSetIpRow(const TSetIpRowTexts& texts) {
  const std::optional<MacAddress> mac = ParseMac(platform::TrimBlanks(texts.Mac));
  if (!mac) {
    return {std::nullopt, TSetIpRowField::Mac,
            "Not sent: the MAC address must be six hexadecimal bytes, such as 02b7e1a0b1c2."};
  }
  std::string ipText;
  for (const std::string& octet : texts.Ip) {
    if (!ipText.empty()) ipText += '.';
    ipText += platform::TrimBlanks(octet);
  }
  const std::optional<platform::Ipv4Address> ip = platform::Ipv4Address::Parse(ipText);
  if (!ip) {
    return {std::nullopt, TSetIpRowField::Ip, "Not sent: the IP address must be four numbers from 0 to 255."};
  }
  return {KytSetIpCommand{*mac, *ip, SetRowMask, SetRowDhcpMode}, TSetIpRowField::None, {}};
}

}  // namespace kyt
