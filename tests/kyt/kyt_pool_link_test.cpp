// The node collection linked with a real pool protocol on the in-memory network: predefined nodes
// forward by unicast on the link's own tick, raw universes from nodes reach their Out blocks, and a
// pool that goes unlinks itself.
#include "kyt/kyt_pool_link.h"

#include <array>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/pool_packet.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "kyt/kyt_nodes_test_support.h"
#include "kyt/port_protocols.h"

namespace kyt::test {
namespace {

// Fixture whose predefined node at RemoteIp has both ports set to pool-protocol DMX output in
// group 3, universes 7 and 8, with a real pool protocol sharing the same fake network and timers.
class PoolLinkTest : public KytNodesTest {
 protected:
  static void SetUpTestSuite() {
    KytNodesTest::SetUpTestSuite();
    RegisterEthernetDmxTypes();
  }

  // The node's ports come from the reply heard from RemoteIp, and its Out blocks are enabled and
  // filled before the link is made. The sent log is cleared last, so each test sees only the
  // traffic that follows linking.
  void SetUp() override {
    pool->SetNetwork(TEtherNetwork{&network, std::nullopt});
    pool->Open();
    node = boxes->AddPredefinedNode();
    boxes->SetPredefinedAddress(*node, RemoteIp);
    KytStatusReply reply = Reply(Mac(9));
    reply.Firmware = firmware;
    reply.Ports[0] = Port(PoolProtocol, pmDmxOut, 7, 3);
    reply.Ports[1] = Port(PoolProtocol, pmDmxOut, 8, 3);
    Hear(reply, RemoteIp);
    for (std::int32_t i = 0; i < 2; ++i) node->OutArea()->SetBlockEnabled(i, true);
    // Levels rise by one every 64 slots, e.g. slot 130 holds 130 / 64 = 2 and slot 511 holds 7.
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i / 64);
    node->OutArea()->Block(0)->WriteRange(levels, 0, false);
    node->OutArea()->Block(1)->WriteRange(levels, 0, false);
    link.Link(pool.get());
    TakeSent();
  }

  // The pool datagrams sent since the last call (polls left out).
  std::vector<PoolPacket> PoolSent(platform::UdpEndpoint to) {
    std::vector<PoolPacket> packets;
    for (const auto& datagram : TakeSent()) {
      // Polls and other non-pool datagrams are skipped; a pool datagram that fails to decode is
      // dropped without failing the test.
      if (datagram.Destination.Port != PoolPort) continue;
      EXPECT_EQ(datagram.Destination, to);
      if (const auto packet = DecodePoolPacket(datagram.Bytes)) packets.push_back(*packet);
    }
    return packets;
  }

  std::uint32_t firmware = 0x01050400;
  Owned<TVornPoolProtocol> pool = MakeOwned<TVornPoolProtocol>();
  TKytPoolLink link{*boxes, timers};
  TKytBox* node = nullptr;
  std::array<std::uint8_t, 512> levels{};
};

TEST_F(PoolLinkTest, PredefinedNodesForwardByUnicastOnTheLinksTick) {
  // Port 2 forwards slots 10 to 20, which go out as FirstSlot 9 and SlotCount 11: 10 - 1
  // zero-based, and 20 - 10 + 1 slots.
  boxes->SetPredefinedRanges(*node, {1, 512}, {10, 20});
  timers.Advance(TKytPoolLink::ForwardTickMs);
  const platform::UdpEndpoint unicast{RemoteIp, PoolPort};
  auto sent = PoolSent(unicast);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Type, PoolPacketType::CompressedUniverse) << "firmware 1.5.4.0 takes compressed universes";
  EXPECT_EQ(sent[0].Group, 3);
  EXPECT_EQ(sent[0].Universe, 7);
  EXPECT_EQ(sent[0].Slots, levels);
  EXPECT_EQ(sent[1].Type, PoolPacketType::SlotRun);
  EXPECT_EQ(sent[1].Universe, 8);
  EXPECT_EQ(sent[1].FirstSlot, 9);
  EXPECT_EQ(sent[1].SlotCount, 11);

  // With levels unchanged, nothing is resent 3 seconds after the first tick, yet by 4.1 seconds
  // both packets go out again.
  timers.Advance(3'000);
  EXPECT_TRUE(PoolSent(unicast).empty()) << "nothing changed";
  timers.Advance(1'100);
  EXPECT_EQ(PoolSent(unicast).size(), 2u) << "sent again after four seconds";
}

TEST_F(PoolLinkTest, OldFirmwareGetsRawUniverses) {
  firmware = 0x010503FF;
  KytStatusReply reply = Reply(Mac(9));
  reply.Firmware = firmware;
  reply.Ports[0] = Port(PoolProtocol, pmDmxOut, 7, 3);
  Hear(reply, RemoteIp);
  TakeSent();
  timers.Advance(TKytPoolLink::ForwardTickMs);
  const auto sent = PoolSent({RemoteIp, PoolPort});
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent[0].Type, PoolPacketType::RawUniverse);
}

TEST_F(PoolLinkTest, RawUniversesFromANodeReachItsOutBlocks) {
  const std::array<std::uint8_t, 512> input{9, 8, 7};
  // The node sends a raw universe to group 3's pool address; only Out block 1 takes it, and block
  // 0 keeps the levels written in SetUp.
  network.Inject({{RemoteIp, PoolPort}, {PoolGroupAddress(3), PoolPort}, EncodePoolRawUniverse(3, 1, 1, input)});
  network.DeliverPending();
  EXPECT_EQ(node->OutArea()->Block(1)->Data(), input);
  EXPECT_EQ(node->OutArea()->Block(0)->Data(), levels);
}

TEST_F(PoolLinkTest, ADestroyedPoolUnlinksItself) {
  pool.reset();
  EXPECT_EQ(boxes->PoolSender(), nullptr);
  EXPECT_EQ(link.Pool(), nullptr);
  timers.Advance(5'000);  // no tick reaches a pool that is gone
  for (const auto& datagram : TakeSent()) EXPECT_NE(datagram.Destination.Port, PoolPort);
}

}  // namespace
}  // namespace kyt::test
