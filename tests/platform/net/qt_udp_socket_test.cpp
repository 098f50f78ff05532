/*
 * QtUdpSocket is tested on real loopback sockets, and the fixture skips every test unless loopback
 * is the only interface. Collector binds a socket, and its ready handler drains every waiting
 * datagram, recording the source, the payload and whether the buffer after the data was zeroed,
 * then quits a shared QEventLoop once it has the expected count. Tests send from a second socket
 * and wait with RunUntilQuit. The cases cover unicast sources, multicast and broadcast to several
 * sockets sharing a port, the preference for address-bound sockets, batch receive, interface
 * listing, TTL and error texts.
 */
#include "platform/qt/qt_udp_socket.h"

#include <QEventLoop>

#include <vector>

#include "loopback_only.h"
#include "qt_app_test.h"

namespace kyt::platform {
namespace {

constexpr Ipv4Address kLoopback{127, 0, 0, 1};
constexpr Ipv4Address kGroup{237, 1, 1, 1};
constexpr std::uint16_t kSharedPort = 47895;  // away from the node ports, which other tests use

const std::vector<std::uint8_t> kPayload{0x01, 0x00, 0xAA, 0xBB};

class QtUdpSocketTest : public QtAppTest {
 protected:
  void SetUp() override {
    if (!OnlyLoopbackInterfaces()) GTEST_SKIP() << kNeedsPrivateNetwork;
  }
};

// A bound socket that collects what it receives and ends the loop after `expected` datagrams.
struct Collector {
  Collector(Ipv4Address address, std::uint16_t port, QEventLoop& loop, std::size_t expected) {
    ok = socket.Bind(address, port);
    socket.SetDatagramReadyHandler([this, &loop, expected] {
      UdpSocket::ReceiveBuffer buffer;
      // The buffer is filled with 0xFF first, so a zero after the payload can only have been
      // written by Receive.
      buffer.fill(0xFF);
      // Reading until Receive returns nothing takes every datagram waiting at one ready signal.
      while (const auto received = socket.Receive(buffer)) {
        sources.push_back(received->Source);
        payloads.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received->Length));
        // Only the byte just after the payload and the last byte are checked, and only the most
        // recent datagram's result is kept.
        zeroFilledAfter = buffer[received->Length] == 0 && buffer.back() == 0;
      }
      // The loop is shared, so when two collectors each expect one datagram, the first to get one
      // ends the loop; tests then run the loop again for the other.
      if (payloads.size() >= expected) loop.quit();
    });
  }

  QtUdpSocket socket;
  bool ok = false;
  bool zeroFilledAfter = false;
  std::vector<UdpEndpoint> sources;
  std::vector<std::vector<std::uint8_t>> payloads;
};

TEST_F(QtUdpSocketTest, UnicastArrivesWithTheSendersOwnLoopbackAddress) {
  QEventLoop loop;
  // Port 0 lets the system choose the port, which is read back through LocalEndpoint.
  Collector receiver(kLoopback, 0, loop, 1);
  ASSERT_TRUE(receiver.ok) << receiver.socket.ErrorText();
  QtUdpSocket sender;
  ASSERT_TRUE(sender.Bind(Ipv4Address(127, 0, 1, 7), 0)) << sender.ErrorText();

  ASSERT_TRUE(sender.SendTo(kPayload, *receiver.socket.LocalEndpoint())) << sender.ErrorText();
  ASSERT_TRUE(RunUntilQuit(loop));

  ASSERT_EQ(receiver.payloads.size(), 1u);
  EXPECT_EQ(receiver.payloads[0], kPayload);
  EXPECT_EQ(receiver.sources[0], *sender.LocalEndpoint());
  EXPECT_EQ(receiver.sources[0].Address, Ipv4Address(127, 0, 1, 7));
  EXPECT_TRUE(receiver.zeroFilledAfter);
}

TEST_F(QtUdpSocketTest, MulticastReachesEveryMemberSharingThePort) {
  QEventLoop loop;
  Collector first(Ipv4Address::Any(), kSharedPort, loop, 1);
  Collector second(Ipv4Address::Any(), kSharedPort, loop, 1);
  for (Collector* member : {&first, &second}) {
    ASSERT_TRUE(member->ok) << member->socket.ErrorText();
    // Each member picks loopback as its multicast interface before joining, so the join and the
    // traffic stay on loopback.
    ASSERT_TRUE(member->socket.SetMulticastInterface(kLoopback)) << member->socket.ErrorText();
    ASSERT_TRUE(member->socket.JoinMulticastGroup(kGroup)) << member->socket.ErrorText();
  }
  QtUdpSocket sender;
  ASSERT_TRUE(sender.SetMulticastInterface(kLoopback));
  ASSERT_TRUE(sender.SetMulticastTtl(128));
  ASSERT_TRUE(sender.Bind(Ipv4Address(127, 0, 1, 9), 0)) << sender.ErrorText();

  ASSERT_TRUE(sender.SendTo(kPayload, {kGroup, kSharedPort})) << sender.ErrorText();
  ASSERT_TRUE(RunUntilQuit(loop));
  // The loop may have been ended by the first member alone, so it runs once more if the second
  // member still has nothing.
  if (second.payloads.empty()) {
    ASSERT_TRUE(RunUntilQuit(loop));
  }

  for (Collector* member : {&first, &second}) {
    ASSERT_EQ(member->payloads.size(), 1u);
    EXPECT_EQ(member->sources[0].Address, Ipv4Address(127, 0, 1, 9));
  }
}

// The simulator's arrangement: one socket per node address beside a wildcard socket on the same
// port; unicast to a node's address reaches that node's socket only.
TEST_F(QtUdpSocketTest, UnicastPrefersTheSocketBoundToTheDestinationAddress) {
  QEventLoop loop;
  Collector wildcard(Ipv4Address::Any(), kSharedPort, loop, 1);
  // Both sockets use the same port; only node is bound to the destination address, and the
  // datagram must go to it alone.
  Collector node(Ipv4Address(127, 0, 1, 5), kSharedPort, loop, 1);
  ASSERT_TRUE(wildcard.ok) << wildcard.socket.ErrorText();
  ASSERT_TRUE(node.ok) << node.socket.ErrorText();
  QtUdpSocket sender;
  ASSERT_TRUE(sender.SendTo(kPayload, {Ipv4Address(127, 0, 1, 5), kSharedPort})) << sender.ErrorText();
  ASSERT_TRUE(RunUntilQuit(loop));
  EXPECT_EQ(node.payloads.size(), 1u);
  EXPECT_TRUE(wildcard.payloads.empty());
}

// A burst waiting in the kernel comes out in one call, each datagram in its own buffer with its
// sender, the rest of each used buffer zero.
TEST_F(QtUdpSocketTest, ReceiveManyTakesABurstAtOnce) {
  QtUdpSocket receiver;
  ASSERT_TRUE(receiver.Bind(kLoopback, 0)) << receiver.ErrorText();
  QEventLoop loop;
  receiver.SetDatagramReadyHandler([&loop] { loop.quit(); });
  QtUdpSocket sender;
  ASSERT_TRUE(sender.Bind(Ipv4Address(127, 0, 1, 7), 0)) << sender.ErrorText();
  constexpr std::size_t Sent = 5;
  // Five datagrams are sent, of lengths 1 to 5, each filled with its own length, so every buffer
  // can be matched to its datagram.
  for (std::uint8_t n = 1; n <= Sent; ++n)
    ASSERT_TRUE(sender.SendTo(std::vector<std::uint8_t>(n, n), *receiver.LocalEndpoint())) << sender.ErrorText();
  ASSERT_TRUE(RunUntilQuit(loop));

  // Eight buffers are more than the five datagrams sent, so the returned count shows how many were
  // waiting.
  std::vector<UdpSocket::ReceiveBuffer> buffers(8);
  for (auto& buffer : buffers) buffer.fill(0xEE);
  std::vector<UdpSocket::Received> received(buffers.size());
  ASSERT_EQ(receiver.ReceiveMany(buffers, received), Sent);
  for (std::size_t i = 0; i < Sent; ++i) {
    SCOPED_TRACE(i);
    const auto n = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(received[i].Length, n);
    EXPECT_EQ(received[i].Source, *sender.LocalEndpoint());
    EXPECT_EQ(buffers[i][0], n);
    // Index n is the first byte after a payload of length n, which must be zero, as must the
    // buffer's last byte.
    EXPECT_EQ(buffers[i][n], 0);
    EXPECT_EQ(buffers[i].back(), 0);
  }
  // The queue was drained by the call before, so this call returns 0.
  EXPECT_EQ(receiver.ReceiveMany(buffers, received), 0u);
}

// Linux: a socket on the port hears every group the host joined, whichever socket joined it.
TEST_F(QtUdpSocketTest, MulticastJoinedByAnotherSocketOnThePortIsHeardToo) {
  QEventLoop loop;
  Collector member(Ipv4Address::Any(), kSharedPort, loop, 1);
  Collector bystander(Ipv4Address::Any(), kSharedPort, loop, 1);
  ASSERT_TRUE(member.ok && bystander.ok);
  ASSERT_TRUE(member.socket.SetMulticastInterface(kLoopback));
  ASSERT_TRUE(member.socket.JoinMulticastGroup(Ipv4Address(237, 1, 2, 3))) << member.socket.ErrorText();
  QtUdpSocket sender;
  ASSERT_TRUE(sender.SetMulticastInterface(kLoopback));
  ASSERT_TRUE(sender.SendTo(kPayload, {Ipv4Address(237, 1, 2, 3), kSharedPort})) << sender.ErrorText();
  ASSERT_TRUE(RunUntilQuit(loop));
  if (bystander.payloads.empty() || member.payloads.empty()) {
    ASSERT_TRUE(RunUntilQuit(loop));
  }
  EXPECT_EQ(bystander.payloads.size(), 1u);
  EXPECT_EQ(member.payloads.size(), 1u);
}

TEST_F(QtUdpSocketTest, BroadcastReachesEverySocketOnThePort) {
  QEventLoop loop;
  Collector first(Ipv4Address::Any(), kSharedPort, loop, 1);
  Collector second(Ipv4Address::Any(), kSharedPort, loop, 1);
  ASSERT_TRUE(first.ok && second.ok);
  QtUdpSocket sender;
  ASSERT_TRUE(sender.SetBroadcast(true));
  ASSERT_TRUE(sender.Bind(Ipv4Address::Any(), 0)) << sender.ErrorText();
  ASSERT_TRUE(sender.SendTo(kPayload, {Ipv4Address(255, 255, 255, 255), kSharedPort})) << sender.ErrorText();
  ASSERT_TRUE(RunUntilQuit(loop));
  if (first.payloads.empty() || second.payloads.empty()) {
    ASSERT_TRUE(RunUntilQuit(loop));
  }
  EXPECT_EQ(first.payloads.size(), 1u);
  EXPECT_EQ(second.payloads.size(), 1u);
}

TEST_F(QtUdpSocketTest, InterfaceAddressesListLoopbackWithoutBroadcast) {
  const auto addresses = QtUdpSocketFactory().InterfaceAddresses();
  ASSERT_EQ(addresses.size(), 1u) << "the private namespace holds loopback only";
  EXPECT_EQ(addresses[0].Address, kLoopback);
  EXPECT_EQ(addresses[0].Netmask, Ipv4Address(255, 0, 0, 0));
  EXPECT_TRUE(addresses[0].Loopback);
  EXPECT_FALSE(addresses[0].Broadcast.has_value());
}

TEST_F(QtUdpSocketTest, TimeToLiveSetBeforeBindStillApplies) {
  QtUdpSocket socket;
  ASSERT_TRUE(socket.SetMulticastTtl(128));
  ASSERT_TRUE(socket.Bind(Ipv4Address::Any(), 0)) << socket.ErrorText();
  // The TTL given before Bind is applied once the socket is bound, and a later call still changes
  // it.
  EXPECT_EQ(socket.EffectiveMulticastTtl(), 128);
  ASSERT_TRUE(socket.SetMulticastTtl(5));
  EXPECT_EQ(socket.EffectiveMulticastTtl(), 5);
}

TEST_F(QtUdpSocketTest, FailuresGiveAnErrorText) {
  QtUdpSocket socket;
  EXPECT_FALSE(socket.JoinMulticastGroup(kGroup));
  EXPECT_FALSE(socket.ErrorText().empty());
  EXPECT_FALSE(socket.SetMulticastInterface(Ipv4Address(10, 1, 2, 3)));
  EXPECT_FALSE(socket.Bind(Ipv4Address(10, 1, 2, 3), 0)) << "not an address of this host";
  EXPECT_FALSE(socket.ErrorText().empty());
  EXPECT_FALSE(socket.LocalEndpoint());
}

}  // namespace
}  // namespace kyt::platform
