#pragma once
// The checks the "Set IP" dialog makes before a set-IP command is sent, and its DHCP list.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ipv4_address.h"

namespace kyt {

// The DHCP choices; the index is the DHCP mode byte of the node protocol.
inline constexpr std::array<std::string_view, 10> DhcpModeTexts{
    "No DHCP",
    "2 seconds",
    "6 seconds (2+4)",
    "14 seconds (6+8)",
    "30 seconds (14+16)",
    "1 minute 2 seconds  (30+32) ",
    "2 minites 6 seconds (62+64)",
    "4 minutes 14 seconds (126+128)",
    "8 minutes30 Seconds  (254+256)",
    "17 minutes 2 seconds (510+512)",
};
// The item chosen when "Use DHCP" is switched on while "No DHCP" is selected.
inline constexpr int DefaultDhcpMode = 2;

struct TSetIpFields {
  std::array<std::string, 4> Ip;    // one octet per field, as typed
  std::array<std::string, 4> Mask;
};

struct TSetIpResult {
  platform::Ipv4Address Ip;
  platform::Ipv4Address Mask;
  std::string IpText;    // the trimmed fields joined by "."
  std::string MaskText;
};

// Which field failed, in the order the checks run, and why; or the accepted address and mask. The
// first IP octet must be 1..223 (no "this network", multicast or broadcast address), every other
// octet 0..255 — including the first mask octet, so a mask that cannot be sent as typed is refused
// rather than sent as 255.255.255.255 — and the mask must be ones followed by zeros, not 0.0.0.0.
struct TSetIpCheckOutcome {
  std::optional<TSetIpResult> Accepted;
  int FailedField = -1;  // 0..3 the IP octets, 4..7 the mask octets
  std::string Reason;    // why the field was refused, for a message; empty when accepted
};
TSetIpCheckOutcome CheckSetIpFields(const TSetIpFields& fields);
// The same check on an address and mask already read as numbers.
TSetIpCheckOutcome CheckSetIpAddress(platform::Ipv4Address ip, platform::Ipv4Address mask);

// The fields for an address: its four octets as decimal texts.
std::array<std::string, 4> OctetTexts(platform::Ipv4Address address);

}  // namespace kyt
