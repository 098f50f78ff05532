#pragma once
// UDP datagram sockets as domain objects use them: bind with address reuse, multicast membership
// on a chosen interface, multicast time-to-live, broadcast, receive one datagram or a batch with their
// source addresses, send to an address and port. Objects are given a UdpSocketFactory, so production code gets
// sockets on the Qt event loop and tests get sockets on an in-memory network.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ipv4_address.h"

namespace kyt::platform {

struct UdpEndpoint {
  Ipv4Address Address;
  std::uint16_t Port = 0;

  auto operator<=>(const UdpEndpoint&) const = default;
};

// An IPv4 address of one of the host's network interfaces.
struct InterfaceAddress {
  Ipv4Address Address;
  Ipv4Address Netmask;
  std::optional<Ipv4Address> Broadcast;  // none on an interface without broadcast, such as loopback
  bool Loopback = false;
  std::string Name{};  // the interface's name, such as "eth0"

  bool operator==(const InterfaceAddress&) const = default;
};

class UdpSocket {
 public:
  static constexpr std::size_t kReceiveBufferSize = 2048;
  using ReceiveBuffer = std::array<std::uint8_t, kReceiveBufferSize>;

  struct Received {
    std::size_t Length = 0;  // bytes placed at the start of the buffer
    UdpEndpoint Source;
  };

  using DatagramReadyHandler = std::function<void()>;

  virtual ~UdpSocket() = default;

  // Binds to address:port with address reuse on, so that several sockets of this host can share
  // a port (every one of them receives the multicast sent to it). Port 0 picks a free port.
  // False on failure, with the reason in ErrorText().
  virtual bool Bind(Ipv4Address address, std::uint16_t port) = 0;

  // The interface, named by one of its IPv4 addresses, on which later joins happen and multicast
  // leaves; none means the system's choice. False when no interface has that address.
  virtual bool SetMulticastInterface(std::optional<Ipv4Address> interfaceAddress) = 0;

  // Time-to-live of multicast sent from this socket. May be set before or after Bind; it
  // applies to the bound socket either way.
  virtual bool SetMulticastTtl(int ttl) = 0;

  // Joins the group on the multicast interface. Needs a bound socket; one socket may join many
  // groups. As on Linux, a socket bound to the port on 0.0.0.0 receives the datagrams of every group
  // that any socket of the host has joined, not only its own: receivers check what a datagram is for.
  virtual bool JoinMulticastGroup(Ipv4Address group) = 0;

  // Allows sending to broadcast addresses (255.255.255.255 or a subnet's), which the system refuses
  // without it. Receiving broadcast needs no option: every socket bound to the port on 0.0.0.0 gets it.
  virtual bool SetBroadcast(bool on) = 0;

  // Called on the owning (main) thread when datagrams are waiting; it should Receive them. After a
  // call an implementation may hold further calls back until Receive or ReceiveMany is called, so
  // that a handler leaving datagrams waiting for a while is not called over and over.
  virtual void SetDatagramReadyHandler(DatagramReadyHandler handler) = 0;

  // Zero-fills the buffer, then takes the next waiting datagram into it (cut to the buffer's
  // size). None when nothing waits.
  virtual std::optional<Received> Receive(ReceiveBuffer& buffer) = 0;

  // Takes up to as many waiting datagrams as there are buffers (and entries in `received`), each as
  // Receive takes it into its own buffer, and answers how many: received[i] tells of buffers[i].
  // Buffers after the last one filled are left as they are. Here the datagrams are taken one by
  // one; an implementation may take a burst in one system call.
  virtual std::size_t ReceiveMany(std::span<ReceiveBuffer> buffers, std::span<Received> received) {
    const std::size_t most = std::min(buffers.size(), received.size());
    std::size_t count = 0;
    while (count < most) {
      const std::optional<Received> one = Receive(buffers[count]);
      if (!one) break;
      received[count++] = *one;
    }
    return count;
  }

  // Sends one datagram; false when it could not be handed to the network.
  virtual bool SendTo(std::span<const std::uint8_t> bytes, UdpEndpoint destination) = 0;

  // The bound address and port; none before a successful Bind.
  virtual std::optional<UdpEndpoint> LocalEndpoint() const = 0;

  // Why the last failed operation failed.
  virtual std::string ErrorText() const = 0;
};

class UdpSocketFactory {
 public:
  virtual ~UdpSocketFactory() = default;

  // A new, unbound socket.
  virtual std::unique_ptr<UdpSocket> CreateUdpSocket() = 0;

  // The IPv4 addresses of the host's interfaces that are up, in the system's order.
  virtual std::vector<InterfaceAddress> InterfaceAddresses() const = 0;
};

}  // namespace kyt::platform
