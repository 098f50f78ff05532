/*
 * Converts between IPX addresses and UDP/IPv4 endpoints, computes the socket numbers of console
 * network channels, and picks and adjusts the interface the carrier sends on. A node maps to an
 * IPv4 address through its last four bytes. The all-FF node stands for the interface's broadcast
 * address, so UdpEndpointOf needs the broadcast that ChooseCarrierInterface and CarrierInterface
 * settle. Node text is fixed-width upper-case hexadecimal.
 */
#include "console/ipx_address.h"

namespace kyt::console {
namespace {

// Offsets of each kind's socket from 8n on network n; kind 0 has one socket for every network.
constexpr std::array<std::uint16_t, 6> kNetworkKindBase{0x40F3, 0x40F1, 0x40F2, 0x40F0, 0x40F4, 0x40F5};
// Kind 0 uses this one socket whatever the network number.
constexpr std::uint16_t kKindZeroSocket = 0x40E8;

std::optional<std::uint8_t> HexDigitValue(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<std::uint8_t>(digit - '0');
  if (digit >= 'A' && digit <= 'F') return static_cast<std::uint8_t>(digit - 'A' + 10);
  if (digit >= 'a' && digit <= 'f') return static_cast<std::uint8_t>(digit - 'a' + 10);
  return std::nullopt;
}

}  // namespace

std::optional<std::uint16_t> NetworkChannelSocket(int kind, int network) {
  if (kind == 0) return kKindZeroSocket;
  // Kinds 1..6 index kNetworkKindBase at kind - 1; kind 7 and up, and negative networks, give
  // none.
  if (kind < 0 || kind > static_cast<int>(kNetworkKindBase.size()) || network < 0) return std::nullopt;
  // Each network moves a socket by 8: kind 1 on network 2 is 0x40F3 + 16 = 0x4103.
  const int number = kNetworkKindBase[static_cast<std::size_t>(kind - 1)] + 8 * network;
  // Large network numbers can push the number past 16 bits; those give none instead of wrapping.
  if (number > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(number);
}

platform::InterfaceAddress CarrierInterface(platform::InterfaceAddress interfaceAddress) {
  // An interface that already has a broadcast address keeps it, loopback included.
  if (!interfaceAddress.Broadcast && interfaceAddress.Address.IsLoopback())
    interfaceAddress.Broadcast = platform::Ipv4Address(127, 255, 255, 255);
  return interfaceAddress;
}

std::optional<platform::InterfaceAddress> ChooseCarrierInterface(
    std::span<const platform::InterfaceAddress> interfaces, std::optional<platform::Ipv4Address> wanted) {
  for (const auto& candidate : interfaces) {
    // With a wanted address, only that address matches. Without one, the first non-loopback
    // interface that has a broadcast address wins.
    if (wanted ? candidate.Address == *wanted : !candidate.Loopback && candidate.Broadcast.has_value())
      return candidate;
  }
  // A wanted address that no interface has gives none rather than falling back to loopback.
  if (wanted) return std::nullopt;
  for (const auto& candidate : interfaces) {
    if (candidate.Loopback) return candidate;
  }
  return std::nullopt;
}

IpxNode NodeOfIpv4(platform::Ipv4Address address) {
  const auto octets = address.Octets();
  return {0, 0, octets[0], octets[1], octets[2], octets[3]};
}

std::optional<platform::Ipv4Address> Ipv4OfNode(const IpxNode& node,
                                                std::optional<platform::Ipv4Address> interfaceBroadcast) {
  // This is checked before the zero test, since the broadcast node's first bytes are not zero. It
  // gives none when the interface has no broadcast.
  if (node == kBroadcastNode) return interfaceBroadcast;
  if (node[0] != 0 || node[1] != 0) return std::nullopt;
  return platform::Ipv4Address(node[2], node[3], node[4], node[5]);
}

IpxAddress IpxAddressOf(platform::UdpEndpoint endpoint) {
  return {0, NodeOfIpv4(endpoint.Address), endpoint.Port};
}

std::optional<platform::UdpEndpoint> UdpEndpointOf(const IpxAddress& address,
                                                   std::optional<platform::Ipv4Address> interfaceBroadcast) {
  const auto ipv4 = Ipv4OfNode(address.Node, interfaceBroadcast);
  if (!ipv4) return std::nullopt;
  return platform::UdpEndpoint{*ipv4, address.Socket};
}

std::string NodeText(const IpxNode& node) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text;
  for (std::uint8_t byte : node) {
    // Each byte is written high nibble first: byte 0xA5 gives "A5".
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

std::optional<IpxNode> ParseNodeText(std::string_view text) {
  if (text.size() != 2 * IpxNode{}.size()) return std::nullopt;
  IpxNode node{};
  for (std::size_t i = 0; i < node.size(); ++i) {
    const auto high = HexDigitValue(text[2 * i]);
    const auto low = HexDigitValue(text[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    // Characters 2i and 2i+1 make node byte i: "C0" gives 0xC0.
    node[i] = static_cast<std::uint8_t>(*high << 4 | *low);
  }
  return node;
}

std::vector<IpxNode> LocalNodes(std::span<const platform::InterfaceAddress> interfaceAddresses) {
  std::vector<IpxNode> nodes;
  // One node per entry, in order; entries that share an address give repeated nodes.
  for (const auto& entry : interfaceAddresses) nodes.push_back(NodeOfIpv4(entry.Address));
  return nodes;
}

}  // namespace kyt::console
