/*
 * Tests TVIPXSocket over a FakeNetwork, with a manual clock starting at 1000 ms and a shared
 * AutomaticSocketNumbers. IPX addresses map onto UDP: a node is two zero bytes followed by the
 * IPv4 address, and the IPX socket number is the UDP port. Each socket opens on a fixed or
 * automatic number and sends to IPX addresses. It receives into a 30-byte slot and reports each
 * datagram's real length and sender.
 */
#include "console/vipx_socket.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/fake/fake_network.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {
namespace {

using console::IpxAddress;
using console::SocketError;
using console::TVIPXSocket;
using platform::Ipv4Address;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSlotSize = 30;
const Ipv4Address kNetmask(255, 255, 255, 0);
const Ipv4Address kBroadcast(10, 0, 0, 255);

platform::InterfaceAddress EndpointAddress(std::uint8_t last, bool withBroadcast = true) {
  // The interface is 10.0.0.x/24. Its broadcast address can be left out to test sends that need
  // one.
  return {Ipv4Address(10, 0, 0, last), kNetmask, withBroadcast ? std::optional(kBroadcast) : std::nullopt, false};
}

class IpxSocketTest : public ::testing::Test {
 protected:
  IpxSocketTest() {
    network_.SetHostAddress(Ipv4Address(10, 0, 0, 1));
    network_.SetHostNetmask(kNetmask);
  }

  std::unique_ptr<TVIPXSocket> MakeSocket(std::uint8_t last, bool withBroadcast = true) {
    return std::make_unique<TVIPXSocket>(network_, EndpointAddress(last, withBroadcast), numbers_, clock_, kSlotSize);
  }

  // Every datagram waiting on the socket, each with its reported length.
  static std::vector<Bytes> Drain(TVIPXSocket& socket) {
    std::vector<Bytes> datagrams;
    std::array<std::uint8_t, kSlotSize> buffer{};
    // The loop stops at the first failed Receive.
    while (const auto received = socket.Receive(buffer))
      datagrams.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received->Length));
    return datagrams;
  }

  platform::FakeNetwork network_;
  platform::ManualClock clock_{1000};
  console::AutomaticSocketNumbers numbers_;
};

TEST_F(IpxSocketTest, AutomaticNumbersStepOverTakenOnes) {
  struct Case {
    std::set<std::uint16_t> Taken;
    std::uint16_t First;
    std::uint16_t Second;
  };
  // Automatic numbers start at 0x48E3 and skip refused ports. In the last case 0x48E3 and 0x48E4
  // are refused, so the first socket gets 0x48E5, and the second skips the refused 0x48E6 and gets
  // 0x48E7.
  const Case cases[] = {
      {{}, 0x48E3, 0x48E4},
      {{0x48E3}, 0x48E4, 0x48E5},
      {{0x48E3, 0x48E4, 0x48E6}, 0x48E5, 0x48E7},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh network and counter, so refused ports and numbers already handed out
    // do not carry over.
    platform::FakeNetwork network;
    for (std::uint16_t port : c.Taken) network.RefuseBinds(port);
    console::AutomaticSocketNumbers numbers;
    TVIPXSocket first(network, EndpointAddress(1), numbers, clock_, kSlotSize);
    TVIPXSocket second(network, EndpointAddress(1), numbers, clock_, kSlotSize);
    ASSERT_TRUE(first.Open(std::nullopt, false)) << first.ErrorText();
    ASSERT_TRUE(second.Open(std::nullopt, false)) << second.ErrorText();
    EXPECT_EQ(first.OwnAddress().Socket, c.First);
    EXPECT_EQ(second.OwnAddress().Socket, c.Second);
  }
}

TEST_F(IpxSocketTest, FixedNumberBindsThatPortOnTheInterfaceAddress) {
  auto socket = MakeSocket(7);
  ASSERT_TRUE(socket->Open(console::kGlobalChannelSocket, true));
  // 16615 is the global channel socket, and the node is 00 00 followed by 10.0.0.7.
  EXPECT_EQ(socket->OwnAddress(), (IpxAddress{0, {0, 0, 10, 0, 0, 7}, 16615}));
  EXPECT_EQ(socket->OwnNodeText(), "00000A000007");
  EXPECT_EQ(network_.SocketsBoundTo({Ipv4Address(10, 0, 0, 7), 16615}).size(), 1u);
  // This fixed-number socket is bound on both the interface address and the broadcast address.
  EXPECT_EQ(network_.SocketsBoundTo({kBroadcast, 16615}).size(), 1u);
  EXPECT_EQ(numbers_.Next(), console::kFirstAutomaticSocket);  // a fixed number takes none
}

TEST_F(IpxSocketTest, TakenFixedNumberFailsToOpen) {
  network_.RefuseBinds(console::kGlobalChannelSocket);
  auto socket = MakeSocket(1);
  EXPECT_FALSE(socket->Open(console::kGlobalChannelSocket, true));
  EXPECT_FALSE(socket->Opened());
  EXPECT_EQ(socket->LastError(), SocketError::Binding);
  EXPECT_EQ(socket->ErrorText(), "Binding Socket Failure");
}

TEST_F(IpxSocketTest, UnicastReachesOnlyTheAddressedEndpointBroadcastReachesAll) {
  auto a = MakeSocket(1);
  auto b = MakeSocket(2);
  auto c = MakeSocket(3);
  for (auto* socket : {a.get(), b.get(), c.get()}) ASSERT_TRUE(socket->Open(console::kGlobalChannelSocket, true));

  const Bytes hello{1, 2, 3};
  ASSERT_TRUE(a->Send(hello, b->OwnAddress()));
  network_.DeliverPending();
  // The sender does not hear its own unicast.
  EXPECT_EQ(Drain(*a), std::vector<Bytes>{});
  EXPECT_EQ(Drain(*b), std::vector<Bytes>{hello});
  EXPECT_EQ(Drain(*c), std::vector<Bytes>{});

  // The broadcast node goes out to the interface's broadcast address. Every socket, the sender
  // included, then receives it.
  ASSERT_TRUE(a->Send(hello, {0, console::kBroadcastNode, console::kGlobalChannelSocket}));
  EXPECT_EQ(network_.SentLog().back().Destination, (platform::UdpEndpoint{kBroadcast, 16615}));
  network_.DeliverPending();
  for (auto* socket : {a.get(), b.get(), c.get()}) EXPECT_EQ(Drain(*socket), std::vector<Bytes>{hello});
}

TEST_F(IpxSocketTest, ReceiveGivesTheRealLengthAndTheSender) {
  auto receiver = MakeSocket(2);
  ASSERT_TRUE(receiver->Open(std::nullopt, false));
  int readyCalls = 0;
  receiver->SetDatagramReadyHandler([&] { ++readyCalls; });
  std::vector<console::SocketActivity> seen;
  receiver->SetMonitorEvent([&](const console::SocketActivity& activity) { seen.push_back(activity); });

  const platform::UdpEndpoint from{Ipv4Address(10, 0, 0, 9), 0x40E7};
  const platform::UdpEndpoint to{Ipv4Address(10, 0, 0, 2), receiver->OwnAddress().Socket};
  network_.Inject({from, to, Bytes(kSlotSize, 0xAA)});
  // The ready handler fires for all three datagrams, the oversized one included.
  network_.Inject({from, to, Bytes(kSlotSize + 1, 0xBB)});  // larger than the slot: refused
  network_.Inject({from, to, Bytes(12, 0xCC)});
  network_.DeliverPending();
  EXPECT_EQ(readyCalls, 3);

  std::array<std::uint8_t, kSlotSize> buffer{};
  auto received = receiver->Receive(buffer);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->Length, kSlotSize);
  EXPECT_EQ(received->Sender, (IpxAddress{0, {0, 0, 10, 0, 0, 9}, 0x40E7}));

  // The 31-byte datagram is used up as a failed Receive with its size in the error text. Later
  // reads still succeed.
  EXPECT_FALSE(receiver->Receive(buffer));
  EXPECT_EQ(receiver->LastError(), SocketError::InvalidPacketSize);
  EXPECT_EQ(receiver->ErrorText(), "Invalid packet size in RecvFrom (packet size: 31)");

  clock_.Advance(250);
  received = receiver->Receive(buffer);
  ASSERT_TRUE(received);
  EXPECT_EQ(received->Length, 12u);  // not the slot's 30 bytes, the rest of which are stale
  EXPECT_FALSE(receiver->Receive(buffer));

  // The refused datagram is not counted, and the last receive happened at 1000 + 250 = 1250 ms.
  EXPECT_EQ(receiver->ReceivedCount(), 2u);
  EXPECT_EQ(receiver->LastReceiveMs(), 1250);
  // The monitor saw all three receives, including the failed one.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_TRUE(seen[0].Receive && seen[0].Success);
  EXPECT_FALSE(seen[1].Success);
  EXPECT_EQ(seen[1].Error, SocketError::InvalidPacketSize);
  EXPECT_EQ(seen[2].Data.size(), 12u);
}

TEST_F(IpxSocketTest, SendsThatCannotGoOut) {
  auto closed = MakeSocket(1);
  // A socket that was never opened refuses to send and reports NotOpen.
  EXPECT_FALSE(closed->Send(Bytes{1}, {0, {0, 0, 10, 0, 0, 2}, 0x40E7}));
  EXPECT_EQ(closed->LastError(), SocketError::NotOpen);

  struct Case {
    const char* What;
    bool InterfaceHasBroadcast;
    console::IpxNode Node;
  };
  // Both cases fail with NoRoute and nothing reaches the network. One uses a node whose first two
  // bytes are not zero, the other a broadcast on an interface with no broadcast address.
  const Case cases[] = {
      {"node that is no IPv4 address", true, {0x01, 0x02, 10, 0, 0, 2}},
      {"broadcast where the interface has none", false, console::kBroadcastNode},
  };
  for (const Case& c : cases) {
    auto socket = MakeSocket(1, c.InterfaceHasBroadcast);
    ASSERT_TRUE(socket->Open(std::nullopt, true));
    EXPECT_FALSE(socket->Send(Bytes{1}, {0, c.Node, 0x40E7})) << c.What;
    EXPECT_EQ(socket->LastError(), SocketError::NoRoute) << c.What;
    EXPECT_EQ(socket->SentCount(), 0u) << c.What;
  }
  EXPECT_TRUE(network_.SentLog().empty());
}

}  // namespace
}  // namespace kyt::test
