/*
 * Checks how IPX addresses map onto UDP over IPv4. A node is two zero bytes followed by the IPv4
 * octets, the socket is the UDP port, and the network is 0. The broadcast node maps to a broadcast
 * address the caller supplies. Also covers node text, network channel sockets and local nodes.
 */
#include "console/ipx_address.h"

#include <gtest/gtest.h>

namespace kyt::test {
namespace {

using console::IpxAddress;
using console::IpxNode;
using platform::Ipv4Address;
using platform::UdpEndpoint;

TEST(IpxAddress, NodeStandsForItsIpv4AddressBothWays) {
  const Ipv4Address address(192, 168, 7, 21);
  const IpxNode node = console::NodeOfIpv4(address);
  EXPECT_EQ(node, (IpxNode{0, 0, 192, 168, 7, 21}));
  EXPECT_EQ(console::Ipv4OfNode(node, std::nullopt), address);
}

// Only nodes with two leading zero bytes carry an address; the broadcast node needs the address
// passed in and yields nothing without one.
TEST(IpxAddress, NodesWithoutAnIpv4Destination) {
  const Ipv4Address broadcast(10, 0, 0, 255);
  EXPECT_EQ(console::Ipv4OfNode(console::kBroadcastNode, broadcast), broadcast);
  EXPECT_EQ(console::Ipv4OfNode(console::kBroadcastNode, std::nullopt), std::nullopt);
  EXPECT_EQ(console::Ipv4OfNode({0, 1, 10, 0, 0, 1}, broadcast), std::nullopt);
  EXPECT_EQ(console::Ipv4OfNode({0x12, 0, 10, 0, 0, 1}, broadcast), std::nullopt);
}

TEST(IpxAddress, SocketNumberIsThePortAndNetworkIsZero) {
  const UdpEndpoint endpoint{Ipv4Address(127, 0, 0, 2), 0x48E3};
  const IpxAddress address = console::IpxAddressOf(endpoint);
  // Port 0x48E3 is socket 18659, and the reverse mapping gives the same endpoint back.
  EXPECT_EQ(address, (IpxAddress{0, {0, 0, 127, 0, 0, 2}, 18659}));
  EXPECT_EQ(console::UdpEndpointOf(address, std::nullopt), endpoint);
  const IpxAddress toAll{0, console::kBroadcastNode, console::kGlobalChannelSocket};
  EXPECT_EQ(console::UdpEndpointOf(toAll, Ipv4Address(10, 0, 0, 255)),
            (UdpEndpoint{Ipv4Address(10, 0, 0, 255), 16615}));
}

TEST(IpxAddress, NodeText) {
  // Exactly twelve hex digits, written in uppercase; parsing accepts lowercase and refuses any
  // other length or digit.
  EXPECT_EQ(console::NodeText({0, 0, 0xC0, 0xA8, 0x0A, 0x01}), "0000C0A80A01");
  struct Case {
    const char* Text;
    std::optional<IpxNode> Node;
  };
  const Case cases[] = {
      {"0000C0A80A01", IpxNode{0, 0, 0xC0, 0xA8, 0x0A, 0x01}},
      {"ffffffffffff", console::kBroadcastNode},
      {"0000C0A80A0", std::nullopt},    // one short
      {"0000C0A80A011", std::nullopt},  // one long
      {"0000C0A80A0G", std::nullopt},   // not hexadecimal
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(console::ParseNodeText(c.Text), c.Node) << c.Text;
}

TEST(IpxAddress, NetworkChannelSockets) {
  struct Case {
    int Kind;
    int Network;
    std::optional<std::uint16_t> Socket;
  };
  // Kind 7, kind -1 or a negative network give no socket; both kind-0 cases give 0x40E8, while
  // kind 1 goes from 0x40F3 at network 0 to 0x4103 at network 2.
  const Case cases[] = {
      {0, 0, 0x40E8}, {0, 5, 0x40E8}, {1, 0, 0x40F3}, {1, 2, 0x4103}, {2, 1, 0x40F9},
      {3, 0, 0x40F2}, {4, 3, 0x4108}, {5, 0, 0x40F4}, {6, 1, 0x40FD}, {7, 0, std::nullopt},
      {-1, 0, std::nullopt}, {1, -1, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(console::NetworkChannelSocket(c.Kind, c.Network), c.Socket) << c.Kind << "/" << c.Network;
}

TEST(IpxAddress, LocalNodesAreTheInterfaceAddresses) {
  const std::vector<platform::InterfaceAddress> addresses{
      {Ipv4Address(10, 0, 0, 1), Ipv4Address(255, 255, 255, 0), Ipv4Address(10, 0, 0, 255), false},
      {Ipv4Address(10, 0, 0, 2), Ipv4Address(255, 255, 255, 0), Ipv4Address(10, 0, 0, 255), false},
  };
  // One node per interface address, in the same order.
  EXPECT_EQ(console::LocalNodes(addresses), (std::vector<IpxNode>{{0, 0, 10, 0, 0, 1}, {0, 0, 10, 0, 0, 2}}));
}

}  // namespace
}  // namespace kyt::test
