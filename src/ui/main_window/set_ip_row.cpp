#include "ui/main_window/set_ip_row.h"

#include <string_view>

#include "kyt/mac_address.h"

namespace kyt {
namespace {

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Blanks = " \t";
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

}  // namespace

TSetIpRowReading ReadSetIpRow(const TSetIpRowTexts& texts) {
  const std::optional<MacAddress> mac = ParseMac(Trimmed(texts.Mac));
  if (!mac) {
    return {std::nullopt, TSetIpRowField::Mac,
            "Not sent: the MAC address must be six hexadecimal bytes, such as 02b7e1a0b1c2."};
  }
  std::string ipText;
  for (const std::string& octet : texts.Ip) {
    if (!ipText.empty()) ipText += '.';
    ipText += Trimmed(octet);
  }
  const std::optional<platform::Ipv4Address> ip = platform::Ipv4Address::Parse(ipText);
  if (!ip) {
    return {std::nullopt, TSetIpRowField::Ip, "Not sent: the IP address must be four numbers from 0 to 255."};
  }
  return {KytSetIpCommand{*mac, *ip, SetRowMask, SetRowDhcpMode}, TSetIpRowField::None, {}};
}

}  // namespace kyt
