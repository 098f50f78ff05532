/*
 * Runs TVornPoolProtocol on the simulated network, with one socket on the pool port joined to
 * sixteen group addresses. Each received universe, raw or compressed, is copied into every block
 * whose group and universe match the datagram's own bytes. SendUniverse picks a group or node
 * destination and a compressed or raw form. A TPoolNodeLink, once set, decides compression for
 * each destination, is handed the raw universes that are heard, and is told when the protocol is
 * destroyed.
 */
#include "ethernet_dmx/vorn_pool_protocol.h"

#include <gtest/gtest.h>

#include <optional>

#include "ethernet_dmx/ether_test_support.h"
#include "ethernet_dmx/universe_patterns.h"

namespace kyt {
namespace {

using test::Bytes;
using test::PeerIp;

// This is group g's multicast address on the pool port, and the tests below map group 15 to
// 237.1.2.16.
constexpr platform::UdpEndpoint Group(std::uint16_t group) { return {PoolGroupAddress(group), PoolPort}; }

class PoolProtocolTest : public test::EtherProtocolTest {
 protected:
  PoolProtocolTest() { pool->Open(); }

  TDmxArea& Out() { return *pool->OutArea(); }

  Owned<TVornPoolProtocol> pool = Make<TVornPoolProtocol>();
};

// A link that answers compression as told and keeps what it is handed.
class RecordingLink final : public TPoolNodeLink {
 public:
  // Records each query, with or without a node, in call order before answering.
  bool SupportsCompressedPool(std::optional<platform::Ipv4Address> node) override {
    Asked.push_back(node);
    return Compressed;
  }
  void DeliverPoolData(platform::Ipv4Address sender, std::span<const std::uint8_t> datagram) override {
    // Copies the datagram so the test can check it after the call.
    Delivered.push_back({sender, Bytes(datagram.begin(), datagram.end())});
  }
  void PoolDestroyed(TVornPoolProtocol&) override { ++Destroyed; }
  int Destroyed = 0;
  bool Compressed = true;
  std::vector<std::optional<platform::Ipv4Address>> Asked;
  std::vector<std::pair<platform::Ipv4Address, Bytes>> Delivered;
};

TEST_F(PoolProtocolTest, OneSocketOnThePoolPortJoinsAllSixteenGroups) {
  EXPECT_EQ(pool->GetName(), "VornNet DMX Pool");
  EXPECT_EQ(Out().BlockCount(), 16);
  const auto sockets = network.SocketsBoundTo({platform::Ipv4Address::Any(), PoolPort});
  ASSERT_EQ(sockets.size(), 1u);
  EXPECT_EQ(sockets[0].Groups.size(), 16u);
  EXPECT_TRUE(sockets[0].Groups.count(platform::Ipv4Address(237, 1, 2, 16)));
}

// The loop sends the same look once raw and once compressed, re-enabling both matching blocks
// before each pass. The blocks with another universe or another group must stay dark.
TEST_F(PoolProtocolTest, WholeUniversesReachEveryBlockWithTheirGroupAndUniverseOnly) {
  TDmxBlock& first = Block(Out(), 0, 3, 7);
  TDmxBlock& second = Block(Out(), 1, 3, 7);
  TDmxBlock& otherUniverse = Block(Out(), 2, 3, 8);
  TDmxBlock& otherGroup = Block(Out(), 3, 4, 7);
  const test::Universe look = test::StageLookUniverse();
  for (const bool compressed : {false, true}) {
    first.SetEnabled(false);
    first.SetEnabled(true);
    second.SetEnabled(false);
    second.SetEnabled(true);
    Hear(EncodePoolUniverse(3, 7, look, compressed), Group(3));
    EXPECT_EQ(first.Data(), look) << compressed;
    EXPECT_EQ(second.Data(), look) << compressed;
  }
  EXPECT_EQ(otherUniverse.Data(), test::ZeroUniverse());
  EXPECT_EQ(otherGroup.Data(), test::ZeroUniverse());
  EXPECT_TRUE(pool->IsEnabled()) << "a received universe marks the protocol detected";
}

// The second universe carries the same levels, yet the block still records the new sender.
TEST_F(PoolProtocolTest, BlocksNoteTheSenderOfTheLastUniverse) {
  TDmxBlock& block = Block(Out(), 0, 3, 7);
  const platform::Ipv4Address first(10, 0, 0, 7);
  const platform::Ipv4Address second(10, 0, 0, 8);
  Hear(EncodePoolUniverse(3, 7, test::RampUniverse(), false), Group(3), first);
  EXPECT_EQ(block.LastSender(), first);
  Hear(EncodePoolUniverse(3, 7, test::RampUniverse(), false), Group(3), second);
  EXPECT_EQ(block.LastSender(), second) << "repeated levels still name who sent them";
}

// A raw universe is 517 bytes, so the 516-byte one is refused. A slot run and a datagram of
// another type leave the block unchanged too, and none of the three marks the protocol as
// detected.
TEST_F(PoolProtocolTest, SlotRunsShortRawUniversesAndForeignDatagramsChangeNothing) {
  TDmxBlock& block = Block(Out(), 0, 1, 2);
  Bytes raw516 = EncodePoolRawUniverse(1, 2, 0, test::RampUniverse());
  raw516.pop_back();
  Hear(raw516, Group(1));
  Hear(EncodePoolSlotRun(1, 2, 0, Bytes(100, 9)), Group(1));
  Hear(Bytes{3, 0, 1, 2}, Group(1));
  EXPECT_EQ(block.Data(), test::ZeroUniverse());
  EXPECT_FALSE(pool->IsEnabled());
}

TEST_F(PoolProtocolTest, CompressedUniverseDeclaringFiveHundredTwelveBytesIsRaw) {
  TDmxBlock& block = Block(Out(), 0, 0, 0);
  const test::Universe ramp = test::RampUniverse();
  // Group 0 and universe 0 sit at bytes 2 and 3. The 16-bit words at bytes 8 and 10 both read 512
  // little-endian, so the data that follows is taken as raw slots, not tokens.
  Bytes packet{10, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x02, 0x00, 0x02};
  packet.insert(packet.end(), ramp.begin(), ramp.end());
  Hear(packet, Group(0));
  EXPECT_EQ(block.Data(), ramp);
}

// Every socket bound to the pool port on a host receives the datagrams of every group any socket
// there joined, as Linux delivers them: the group byte, not the socket, decides the blocks.
TEST_F(PoolProtocolTest, DatagramsOfGroupsJoinedElsewhereOnTheHostAreSortedByTheirGroupByte) {
  auto listener = network.CreateUdpSocket();
  ASSERT_TRUE(listener->Bind(platform::Ipv4Address::Any(), PoolPort));
  ASSERT_TRUE(listener->JoinMulticastGroup(PoolGroupAddress(9)));
  int heard = 0;
  listener->SetDatagramReadyHandler([&] {
    platform::UdpSocket::ReceiveBuffer buffer;
    while (listener->Receive(buffer)) ++heard;
  });
  // Block 0 listens on group 5, which is the group byte of a datagram sent to group 2's address.
  TDmxBlock& block = Block(Out(), 0, 5, 1);
  Hear(EncodePoolUniverse(5, 1, test::StageLookUniverse(), true), Group(2));
  EXPECT_EQ(heard, 1) << "the listener joined group 9 only, yet hears group 2";
  EXPECT_EQ(block.Data(), test::StageLookUniverse()) << "the datagram names group 5, whatever address it came to";
}

TEST_F(PoolProtocolTest, GroupsAboveFifteenGoToTheAddressOfTheirLowFourBits) {
  Block(Out(), 0, 17, 4);
  TakeSent();
  pool->SendBlock(Out(), 0, 0);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Destination, (platform::UdpEndpoint{platform::Ipv4Address(237, 1, 2, 2), PoolPort}));
  EXPECT_EQ(sent[0].Bytes[2], 17);
  EXPECT_EQ(sent[0].Bytes[3], 4);
}

// With no node, the universe goes to the group address; with a node, it goes to that node. The
// sizes follow the forms: 12 header bytes plus the 12 zero tokens, 5 plus 512 raw levels, and 10
// plus 20 slots with type byte 9.
TEST_F(PoolProtocolTest, SendUniverseChoosesTheFormAndTheDestination) {
  const test::Universe zero = test::ZeroUniverse();
  const platform::Ipv4Address node(10, 0, 0, 7);
  TakeSent();
  pool->SendUniverse(15, 3, 0, std::nullopt, zero);
  pool->SendUniverse(1, 3, 0, node, test::RampUniverse());
  pool->SendUniverse(1, 3, 100, node, std::span(zero).first(20));
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].Destination, (platform::UdpEndpoint{platform::Ipv4Address(237, 1, 2, 16), PoolPort}));
  EXPECT_EQ(sent[0].Bytes.size(), 24u) << "compressed";
  EXPECT_EQ(sent[1].Destination, (platform::UdpEndpoint{node, PoolPort}));
  EXPECT_EQ(sent[1].Bytes.size(), 517u) << "incompressible goes raw";
  EXPECT_EQ(sent[2].Bytes.size(), 30u) << "a run of 20 slots";
  EXPECT_EQ(sent[2].Bytes[0], 9);
}

// With compression refused, even the zero universe goes raw at 517 bytes, and the link is asked
// once for each send, with the node or with nullopt.
TEST_F(PoolProtocolTest, LinkedNodesDecideCompressionAndReceiveRawUniverses) {
  RecordingLink link;
  link.Compressed = false;
  pool->SetNodeLink(&link);
  const platform::Ipv4Address node(10, 0, 0, 7);
  TakeSent();
  pool->SendUniverse(0, 0, 0, node, test::ZeroUniverse());
  pool->SendUniverse(0, 0, 0, std::nullopt, test::ZeroUniverse());
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Bytes.size(), 517u);
  EXPECT_EQ(link.Asked, (std::vector<std::optional<platform::Ipv4Address>>{node, std::nullopt}));
  network.DeliverPending();  // the group's copy comes back to the sender, as multicast does
  ASSERT_EQ(link.Delivered.size(), 1u);
  // Only the group send comes back, and its sender is this host.
  EXPECT_EQ(link.Delivered[0].first, network.HostAddress());
  link.Delivered.clear();

  const Bytes fromNode = EncodePoolRawUniverse(0, 0, 1, test::RampUniverse());
  Hear(fromNode, Group(0), node);
  Hear(*EncodePoolCompressedUniverse(0, 0, test::ZeroUniverse()), Group(0), node);
  ASSERT_EQ(link.Delivered.size(), 1u) << "only raw universes are handed on";
  EXPECT_EQ(link.Delivered[0].first, node);
  EXPECT_EQ(link.Delivered[0].second, fromNode);
  pool.reset();
  EXPECT_EQ(link.Destroyed, 1) << "the link hears that the pool goes";
}

// When binds on the pool port are refused, the protocol stays closed, shows this in its name and
// refuses to send.
TEST_F(PoolProtocolTest, SocketsThatCannotOpenShowInTheName) {
  network.RefuseBinds(PoolPort);
  auto refused = Make<TVornPoolProtocol>();
  refused->Open();
  EXPECT_FALSE(refused->IsOpen());
  EXPECT_EQ(refused->GetName(), "VornNet DMX Pool, initialization failed");
  EXPECT_FALSE(refused->SendUniverse(0, 0, 0, std::nullopt, test::ZeroUniverse()));
}

}  // namespace
}  // namespace kyt
