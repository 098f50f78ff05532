/*
 * Tests an in-memory UDP network whose sockets send into a queue that moves only when the test
 * says so. DeliverPending hands every queued datagram to the matching sockets and runs their ready
 * handlers; anything a handler sends waits for the next call. Unicast goes to the exact binding,
 * else to the first wildcard socket. Multicast and broadcast reach every wildcard socket on the
 * port, and a socket bound to a unicast address gets neither. The network also records each
 * socket's set-up, such as groups, TTL and interface, and refuses binds and options the way a host
 * would.
 */
#include "platform/fake/fake_network.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace kyt::platform {
namespace {

constexpr Ipv4Address kGroup{237, 1, 1, 1};
constexpr std::uint16_t kPort = 37895;

const std::vector<std::uint8_t> kPayload{1, 2, 3};

// A socket of the fake network that records what it receives.
struct Peer {
  // A failed bind is reported with the socket's error text and does not stop the test.
  Peer(FakeNetwork& network, Ipv4Address address, std::uint16_t port) : socket(network.CreateUdpSocket()) {
    EXPECT_TRUE(socket->Bind(address, port)) << socket->ErrorText();
    socket->SetDatagramReadyHandler([this] {
      UdpSocket::ReceiveBuffer buffer;
      // Takes every waiting datagram on each notification, because a burst runs the handler only
      // once.
      while (const auto received = socket->Receive(buffer)) {
        sources.push_back(received->Source);
        // Only the first Length bytes of the fixed-size buffer belong to the datagram.
        payloads.emplace_back(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(received->Length));
      }
    });
  }

  std::unique_ptr<UdpSocket> socket;
  std::vector<UdpEndpoint> sources;
  std::vector<std::vector<std::uint8_t>> payloads;
};

TEST(FakeNetwork, UnicastReachesTheSocketBoundToTheAddressWithTheSendersSource) {
  FakeNetwork network;
  Peer node(network, Ipv4Address(10, 0, 0, 7), kPort);
  Peer other(network, Ipv4Address(10, 0, 0, 8), kPort);
  Peer utility(network, Ipv4Address::Any(), kPort);

  ASSERT_TRUE(utility.socket->SendTo(kPayload, {Ipv4Address(10, 0, 0, 7), kPort}));
  EXPECT_TRUE(node.payloads.empty()) << "nothing moves before the test delivers";
  // One datagram was pending; until this call no handler can have run.
  EXPECT_EQ(network.DeliverPending(), 1u);

  ASSERT_EQ(node.payloads.size(), 1u);
  EXPECT_EQ(node.payloads[0], kPayload);
  EXPECT_EQ(node.sources[0], (UdpEndpoint{network.HostAddress(), kPort}));  // wildcard sends from the host
  EXPECT_TRUE(other.payloads.empty());
  EXPECT_TRUE(utility.payloads.empty());

  // The reply goes to the host address, and no socket is bound to that address exactly, so it
  // falls to the wildcard socket.
  node.socket->SendTo(kPayload, {network.HostAddress(), kPort});
  network.DeliverPending();
  ASSERT_EQ(utility.sources.size(), 1u);
  EXPECT_EQ(utility.sources[0], (UdpEndpoint{Ipv4Address(10, 0, 0, 7), kPort}));
}

// A burst comes in whole before the receiver's handler runs once; a handler that leaves some of it
// waiting is run again by the next turn of the event loop, and ReceiveMany takes several at once.
TEST(FakeNetwork, ABurstRunsTheHandlerOnceAndWhatWaitsIsNotifiedAgain) {
  FakeNetwork network;
  auto receiver = network.CreateUdpSocket();
  ASSERT_TRUE(receiver->Bind(Ipv4Address(10, 0, 0, 7), kPort));
  std::vector<std::size_t> taken;  // datagrams taken by each handler call
  receiver->SetDatagramReadyHandler([&] {
    // Two slots, so each call takes at most two datagrams.
    std::vector<UdpSocket::ReceiveBuffer> buffers(2);
    std::vector<UdpSocket::Received> received(buffers.size());
    taken.push_back(receiver->ReceiveMany(buffers, received));
  });
  Peer idle(network, Ipv4Address(10, 0, 0, 8), kPort);
  for (std::uint8_t n = 1; n <= 3; ++n)
    network.Inject({{Ipv4Address(10, 0, 0, 1), kPort}, {Ipv4Address(10, 0, 0, 7), kPort}, {n}});

  // All three arrive before the handler runs; it takes two and leaves one waiting.
  EXPECT_EQ(network.DeliverBurst(), 3u);
  EXPECT_EQ(taken, (std::vector<std::size_t>{2}));
  // Stands for the next turn of the loop: one datagram still waits, so the handler runs again and
  // takes it.
  network.NotifyWaiting();
  EXPECT_EQ(taken, (std::vector<std::size_t>{2, 1}));
  network.NotifyWaiting();  // nothing waits: no call
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_TRUE(idle.payloads.empty());
}

TEST(FakeNetwork, UnicastToAnAbsentHostIsLost) {
  FakeNetwork network;
  Peer utility(network, Ipv4Address::Any(), kPort);
  utility.socket->SendTo(kPayload, {Ipv4Address(10, 0, 0, 99), kPort});
  // The datagram still counts as delivered even though no socket takes it.
  EXPECT_EQ(network.DeliverPending(), 1u);
  EXPECT_TRUE(utility.payloads.empty());
}

TEST(FakeNetwork, UnicastPrefersTheExactBindingAndThenTheFirstWildcard) {
  FakeNetwork network;
  Peer first(network, Ipv4Address::Any(), kPort);
  Peer second(network, Ipv4Address::Any(), kPort);
  Peer exact(network, network.HostAddress(), kPort);
  // Inject queues a datagram with any source and destination, without a sending socket.
  network.Inject({{Ipv4Address(10, 0, 0, 7), kPort}, {network.HostAddress(), kPort}, kPayload});
  network.DeliverPending();
  EXPECT_EQ(exact.payloads.size(), 1u);
  EXPECT_TRUE(first.payloads.empty());

  // Destroying the exact binding takes it out of routing, so the next datagram falls to the first
  // wildcard socket created, not the second.
  exact.socket.reset();
  network.Inject({{Ipv4Address(10, 0, 0, 7), kPort}, {network.HostAddress(), kPort}, kPayload});
  network.DeliverPending();
  EXPECT_EQ(first.payloads.size(), 1u);
  EXPECT_TRUE(second.payloads.empty());
}

// As on Linux: membership belongs to the host, so every socket bound to the port on 0.0.0.0 (or on
// the group) receives a group once any socket of the host has joined it.
TEST(FakeNetwork, MulticastReachesEverySocketOnThePortOnceTheHostJoinedTheGroup) {
  FakeNetwork network;
  Peer member(network, Ipv4Address::Any(), kPort);
  Peer sender(network, Ipv4Address::Any(), kPort);
  Peer nonMember(network, Ipv4Address::Any(), kPort);
  Peer otherPort(network, Ipv4Address::Any(), kPort + 1);
  Peer specificAddress(network, Ipv4Address(10, 0, 0, 7), kPort);
  // One of the three joining sockets is on another port and one is bound to a unicast address;
  // neither of them receives below, so the port and the binding still filter even though
  // membership belongs to the host.
  for (Peer* peer : {&member, &otherPort, &specificAddress}) {
    ASSERT_TRUE(peer->socket->JoinMulticastGroup(kGroup));
  }
  Peer otherGroup(network, Ipv4Address::Any(), kPort);
  // This socket joined only another group, yet it hears kGroup, because the host has joined
  // kGroup.
  otherGroup.socket->JoinMulticastGroup(Ipv4Address(237, 1, 1, 2));

  sender.socket->SendTo(kPayload, {kGroup, kPort});
  network.DeliverPending();

  EXPECT_EQ(member.payloads.size(), 1u);
  EXPECT_EQ(sender.payloads.size(), 1u) << "multicast loops back to the sender";
  EXPECT_EQ(nonMember.payloads.size(), 1u) << "the host joined the group, so every socket on the port hears it";
  EXPECT_EQ(otherGroup.payloads.size(), 1u);
  EXPECT_TRUE(otherPort.payloads.empty());
  EXPECT_TRUE(specificAddress.payloads.empty()) << "a socket bound to a unicast address gets no group traffic";

  sender.socket->SendTo(kPayload, {Ipv4Address(237, 1, 1, 9), kPort});
  network.DeliverPending();
  EXPECT_EQ(member.payloads.size(), 1u) << "a group nobody on the host joined reaches nobody";
}

TEST(FakeNetwork, OneSocketJoinsManyGroupsAndHearsEachOnce) {
  FakeNetwork network;
  Peer listener(network, Ipv4Address::Any(), kPort);
  // Sixteen joins on one socket; each of the two groups sent to below is delivered once, so
  // several joins do not multiply delivery.
  for (std::uint8_t group = 1; group <= 16; ++group)
    ASSERT_TRUE(listener.socket->JoinMulticastGroup(Ipv4Address(237, 1, 2, group)));
  Peer sender(network, Ipv4Address(10, 0, 0, 1), kPort);
  sender.socket->SendTo(kPayload, {Ipv4Address(237, 1, 2, 16), kPort});
  sender.socket->SendTo(kPayload, {Ipv4Address(237, 1, 2, 3), kPort});
  network.DeliverPending();
  EXPECT_EQ(listener.payloads.size(), 2u);
}

TEST(FakeNetwork, BroadcastNeedsTheOptionToSendAndReachesEverySocketOnThePort) {
  FakeNetwork network;
  network.SetHostAddress(Ipv4Address(192, 168, 1, 20));
  network.SetHostNetmask(Ipv4Address(255, 255, 252, 0));
  const auto interfaces = network.InterfaceAddresses();
  ASSERT_EQ(interfaces.size(), 1u);
  EXPECT_EQ(interfaces[0].Broadcast, Ipv4Address(192, 168, 3, 255));
  EXPECT_FALSE(interfaces[0].Loopback);

  Peer first(network, Ipv4Address::Any(), kPort);
  Peer second(network, Ipv4Address::Any(), kPort);
  Peer bound(network, network.HostAddress(), kPort);
  Peer sender(network, Ipv4Address::Any(), kPort + 1);
  // Without the broadcast option the send is refused, with the error text checked on the next
  // line.
  EXPECT_FALSE(sender.socket->SendTo(kPayload, {Ipv4Address(255, 255, 255, 255), kPort}));
  EXPECT_EQ(sender.socket->ErrorText(), "Permission denied");
  ASSERT_TRUE(sender.socket->SetBroadcast(true));
  ASSERT_TRUE(sender.socket->SendTo(kPayload, {Ipv4Address(255, 255, 255, 255), kPort}));
  // Both the all-ones address and the subnet broadcast address reach the wildcard sockets, so each
  // of them gets two datagrams.
  ASSERT_TRUE(sender.socket->SendTo(kPayload, {Ipv4Address(192, 168, 3, 255), kPort}));
  network.DeliverPending();
  EXPECT_EQ(first.payloads.size(), 2u);
  EXPECT_EQ(second.payloads.size(), 2u);
  EXPECT_TRUE(bound.payloads.empty()) << "a socket bound to a unicast address gets no broadcast";
}

TEST(FakeNetwork, LoopbackInterfaceHasNoBroadcastAddress) {
  FakeNetwork network;
  // With no host address set, the single interface is loopback.
  const auto interfaces = network.InterfaceAddresses();
  ASSERT_EQ(interfaces.size(), 1u);
  EXPECT_TRUE(interfaces[0].Loopback);
  EXPECT_FALSE(interfaces[0].Broadcast.has_value());
}

TEST(FakeNetwork, DatagramsSentWhileDeliveringWaitForTheNextCall) {
  FakeNetwork network;
  Peer ping(network, Ipv4Address(10, 0, 0, 1), kPort);
  auto pong = network.CreateUdpSocket();
  ASSERT_TRUE(pong->Bind(Ipv4Address(10, 0, 0, 2), kPort));
  int answered = 0;
  pong->SetDatagramReadyHandler([&] {
    UdpSocket::ReceiveBuffer buffer;
    while (const auto received = pong->Receive(buffer)) {
      pong->SendTo(kPayload, received->Source);
      ++answered;
    }
  });

  ping.socket->SendTo(kPayload, {Ipv4Address(10, 0, 0, 2), kPort});
  // Delivering the ping runs pong's handler; its reply is queued and not delivered in this same
  // call.
  EXPECT_EQ(network.DeliverPending(), 1u);
  EXPECT_EQ(answered, 1);
  EXPECT_TRUE(ping.payloads.empty());
  EXPECT_EQ(network.PendingCount(), 1u);
  EXPECT_EQ(network.DeliverPending(), 1u);
  EXPECT_EQ(ping.payloads.size(), 1u);
  // SentLog holds both sends: the ping and the reply.
  EXPECT_EQ(network.SentLog().size(), 2u);
}

TEST(FakeNetwork, ReceiveZeroFillsAndCutsToTheBuffer) {
  FakeNetwork network;
  auto socket = network.CreateUdpSocket();
  ASSERT_TRUE(socket->Bind(network.HostAddress(), kPort));
  network.Inject({{Ipv4Address(10, 0, 0, 7), 1}, {network.HostAddress(), kPort}, {9, 9}});
  network.Inject({{Ipv4Address(10, 0, 0, 7), 1}, {network.HostAddress(), kPort},
                  std::vector<std::uint8_t>(UdpSocket::kReceiveBufferSize + 10, 7)});
  network.DeliverPending();

  UdpSocket::ReceiveBuffer buffer;
  // Filled with 0xFF so that the zero checks below show Receive cleared the bytes after the
  // datagram.
  buffer.fill(0xFF);
  const auto first = socket->Receive(buffer);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->Length, 2u);
  EXPECT_EQ(first->Source, (UdpEndpoint{Ipv4Address(10, 0, 0, 7), 1}));
  EXPECT_EQ(buffer[1], 9);
  EXPECT_EQ(buffer[2], 0);
  EXPECT_EQ(buffer.back(), 0);

  const auto second = socket->Receive(buffer);
  ASSERT_TRUE(second);
  // The oversized datagram is cut to the buffer size and its extra 10 bytes are dropped; nothing
  // waits after it.
  EXPECT_EQ(second->Length, UdpSocket::kReceiveBufferSize);
  EXPECT_FALSE(socket->Receive(buffer));
}

TEST(FakeNetwork, AHandlerMayDestroyAnotherReceiver) {
  FakeNetwork network;
  auto first = network.CreateUdpSocket();
  auto second = network.CreateUdpSocket();
  for (auto* socket : {first.get(), second.get()}) {
    ASSERT_TRUE(socket->Bind(Ipv4Address::Any(), kPort));
    ASSERT_TRUE(socket->JoinMulticastGroup(kGroup));
  }
  // The first handler destroys the second socket during delivery; delivery must then skip it.
  first->SetDatagramReadyHandler([&] { second.reset(); });
  network.Inject({{Ipv4Address(10, 0, 0, 7), kPort}, {kGroup, kPort}, kPayload});
  EXPECT_EQ(network.DeliverPending(), 1u);
  EXPECT_EQ(second, nullptr);
}

TEST(FakeNetwork, RecordsSetUpAndRefusesWhatAHostWould) {
  FakeNetwork network;
  // From now on, binds to this port fail.
  network.RefuseBinds(57923);
  auto refused = network.CreateUdpSocket();
  EXPECT_FALSE(refused->Bind(Ipv4Address::Any(), 57923));
  EXPECT_FALSE(refused->ErrorText().empty());
  // The refused socket stays unbound, so joining fails as well.
  EXPECT_FALSE(refused->JoinMulticastGroup(kGroup)) << "joining needs a bound socket";

  auto socket = network.CreateUdpSocket();
  // Only an address the host owns is accepted as multicast interface.
  EXPECT_FALSE(socket->SetMulticastInterface(Ipv4Address(10, 9, 9, 9)));
  ASSERT_TRUE(socket->SetMulticastInterface(network.HostAddress()));
  ASSERT_TRUE(socket->SetMulticastTtl(128));
  ASSERT_TRUE(socket->Bind(Ipv4Address::Any(), kPort));
  EXPECT_FALSE(socket->Bind(Ipv4Address::Any(), kPort + 1)) << "a socket binds once";
  ASSERT_TRUE(socket->JoinMulticastGroup(kGroup));

  // Reports the set-up recorded for each socket bound to the given endpoint.
  const auto infos = network.SocketsBoundTo({Ipv4Address::Any(), kPort});
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].Groups, std::set<Ipv4Address>{kGroup});
  EXPECT_EQ(infos[0].MulticastTtl, 128);
  EXPECT_EQ(infos[0].MulticastInterface, network.HostAddress());
}

TEST(FakeNetwork, AnUnboundSenderGetsAnEphemeralPort) {
  FakeNetwork network;
  Peer receiver(network, Ipv4Address(10, 0, 0, 7), kPort);
  auto sender = network.CreateUdpSocket();
  // Sending without Bind gives the socket a local endpoint with a nonzero port, which the receiver
  // sees as the source port.
  ASSERT_TRUE(sender->SendTo(kPayload, {Ipv4Address(10, 0, 0, 7), kPort}));
  ASSERT_TRUE(sender->LocalEndpoint());
  EXPECT_NE(sender->LocalEndpoint()->Port, 0);
  network.DeliverPending();
  ASSERT_EQ(receiver.sources.size(), 1u);
  EXPECT_EQ(receiver.sources[0].Port, sender->LocalEndpoint()->Port);
}

TEST(FakeNetwork, SocketsOutlivingTheNetworkFail) {
  std::unique_ptr<UdpSocket> socket;
  {
    FakeNetwork network;
    socket = network.CreateUdpSocket();
  }
  // The network is gone, so Bind and SendTo on the socket that outlived it report failure.
  EXPECT_FALSE(socket->Bind(Ipv4Address::Any(), kPort));
  EXPECT_FALSE(socket->SendTo(kPayload, {Ipv4Address(10, 0, 0, 7), kPort}));
}

}  // namespace
}  // namespace kyt::platform
