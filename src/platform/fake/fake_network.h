#pragma once
// An in-memory datagram network for tests: sockets created by it bind, join groups and send as
// UDP sockets of one host would, but nothing moves until the test calls DeliverPending(), so
// every exchange runs deterministically and without waiting.
//
// Delivery rules, as on Linux. Multicast reaches every socket bound to the destination port (on
// 0.0.0.0 or on the group address) once any socket of the host has joined the group, whether or
// not that socket itself joined it, the sender included, as multicast loops back on a real host.
// Broadcast (to 255.255.255.255 or the host's broadcast address) reaches every socket bound to the
// port on 0.0.0.0 or on that address, and is sent only by sockets that allow broadcast. Unicast
// reaches the socket bound to exactly the destination address and port; failing that, one bound
// to 0.0.0.0 on that port (the first bound) when the destination is the host address; otherwise
// it is lost, as to an absent host.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/udp_socket.h"

namespace kyt::platform {

class FakeNetwork final : public UdpSocketFactory {
 public:
  struct Datagram {
    UdpEndpoint Source;
    UdpEndpoint Destination;
    std::vector<std::uint8_t> Bytes;
  };

  // What a test may check about a socket's set-up.
  struct SocketInfo {
    std::optional<UdpEndpoint> Bound;
    std::set<Ipv4Address> Groups;
    std::optional<int> MulticastTtl;
    std::optional<Ipv4Address> MulticastInterface;
    bool Broadcast = false;
  };

  FakeNetwork();
  // Sockets that outlive their network fail every operation.
  ~FakeNetwork() override;
  FakeNetwork(const FakeNetwork&) = delete;
  FakeNetwork& operator=(const FakeNetwork&) = delete;

  std::unique_ptr<UdpSocket> CreateUdpSocket() override;
  // The host's one interface: its address and netmask, with a broadcast address unless it is
  // loopback.
  std::vector<InterfaceAddress> InterfaceAddresses() const override;

  // The host's own address (default 127.0.0.1): sockets bound to 0.0.0.0 send from it and are
  // reached at it, and it is the only interface a socket can choose for multicast.
  void SetHostAddress(Ipv4Address address);
  Ipv4Address HostAddress() const;
  // The netmask of the host's interface (default 255.0.0.0, as loopback's).
  void SetHostNetmask(Ipv4Address netmask);

  // Puts a datagram on the wire as another host would send it.
  void Inject(Datagram datagram);

  // Delivers, in order, the datagrams on the wire when called, running each receiver's ready
  // handler once per datagram it gets. Datagrams sent by those handlers wait for the next call.
  // Returns how many datagrams were taken off the wire.
  std::size_t DeliverPending();
  // Delivers the datagrams on the wire as one burst: every receiver gets all of its datagrams
  // first, then its ready handler runs once, as when they all arrive between two turns of the
  // event loop. Returns how many datagrams were taken off the wire.
  std::size_t DeliverBurst();
  // Runs once the ready handler of every socket that still has datagrams waiting, as the next
  // turn of the event loop does.
  void NotifyWaiting();
  std::size_t PendingCount() const;

  // Every datagram sent through a socket of this network, in sending order; injected ones are
  // not in it.
  const std::vector<Datagram>& SentLog() const;
  void ClearSentLog();

  // Makes every later bind to this port fail, as when another program holds it.
  void RefuseBinds(std::uint16_t port);

  // The sockets bound to this endpoint, in bind order.
  std::vector<SocketInfo> SocketsBoundTo(UdpEndpoint endpoint) const;

 private:
  class FakeUdpSocket;

  std::vector<std::uint64_t> Receivers(const Datagram& datagram) const;
  // Runs the ready handlers of these sockets, each looked up again: a handler may destroy another socket.
  void Notify(const std::set<std::uint64_t>& ids);
  bool IsBroadcast(Ipv4Address address) const;
  bool HostJoined(Ipv4Address group) const;
  void Forget(const FakeUdpSocket* socket);

  Ipv4Address hostAddress_{127, 0, 0, 1};
  Ipv4Address hostNetmask_{255, 0, 0, 0};
  std::map<std::uint64_t, FakeUdpSocket*> sockets_;  // by bind sequence
  std::vector<Datagram> wire_;
  std::vector<Datagram> sentLog_;
  std::set<std::uint16_t> refusedPorts_;
  std::uint64_t nextSocketId_ = 1;
  std::uint64_t nextBindOrder_ = 1;
  std::uint16_t nextEphemeralPort_ = 49152;
};

}  // namespace kyt::platform
