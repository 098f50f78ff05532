#pragma once
// IPX addresses and the fixed mapping that carries them over UDP/IPv4: node 00 00 a b c d is the
// IPv4 address a.b.c.d, node FF FF FF FF FF FF is the interface's broadcast address, socket
// number N is UDP port N and the network number is always 0. Pure functions, no sockets.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ipv4_address.h"
#include "platform/udp_socket.h"

namespace kyt::console {

using IpxNode = std::array<std::uint8_t, 6>;

inline constexpr IpxNode kBroadcastNode{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct IpxAddress {
  std::uint32_t Network = 0;
  IpxNode Node{};
  std::uint16_t Socket = 0;

  bool operator==(const IpxAddress&) const = default;
};

// Socket numbers of the fixed channels, and the first one handed out automatically.
inline constexpr std::uint16_t kGlobalChannelSocket = 0x40E7;
inline constexpr std::uint16_t kFirstAutomaticSocket = 0x48E3;

// The socket number of a console network's channel of this kind (0..6) on network n; none for
// kinds without a socket (7 and above).
std::optional<std::uint16_t> NetworkChannelSocket(int kind, int network);

IpxNode NodeOfIpv4(platform::Ipv4Address address);

// The IPv4 destination of a node: its address bytes, or the interface's broadcast address for the
// broadcast node. None for a node that no IPv4 address stands for (first two bytes not zero), and
// for the broadcast node on an interface without broadcast.
std::optional<platform::Ipv4Address> Ipv4OfNode(const IpxNode& node,
                                                std::optional<platform::Ipv4Address> interfaceBroadcast);

// A UDP endpoint as an IPX address, and back (see Ipv4OfNode for when there is none).
IpxAddress IpxAddressOf(platform::UdpEndpoint endpoint);
std::optional<platform::UdpEndpoint> UdpEndpointOf(const IpxAddress& address,
                                                   std::optional<platform::Ipv4Address> interfaceBroadcast);

// The node as 12 upper-case hexadecimal characters, and back (either case is read; anything but
// exactly 12 hexadecimal characters gives none).
std::string NodeText(const IpxNode& node);
std::optional<IpxNode> ParseNodeText(std::string_view text);

// The interface as the carrier uses it: loopback, which has no broadcast address of its own, gets
// 127.255.255.255 (the kernel delivers it to every socket bound to it on lo), so that endpoints on
// 127.0.0.x addresses hear each other's broadcasts. Other interfaces are left as they are.
platform::InterfaceAddress CarrierInterface(platform::InterfaceAddress interfaceAddress);

// The interface an endpoint speaks on: the one with the wanted address (none when no interface has
// it); without a wanted address the first that has a broadcast address, else loopback.
std::optional<platform::InterfaceAddress> ChooseCarrierInterface(
    std::span<const platform::InterfaceAddress> interfaces, std::optional<platform::Ipv4Address> wanted);

// The local address table: the nodes of the chosen interface's IPv4 addresses.
std::vector<IpxNode> LocalNodes(std::span<const platform::InterfaceAddress> interfaceAddresses);

}  // namespace kyt::console
