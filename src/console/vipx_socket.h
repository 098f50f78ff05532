#pragma once
// A channel socket carried over UDP on one interface: socket number N is UDP port N on the
// interface's address, and a broadcast socket also listens on the interface's broadcast address,
// so that several endpoints on one host (each on its own address) all hear broadcasts while
// unicast reaches only the one addressed.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "console/automatic_socket_numbers.h"
#include "console/vsocket.h"
#include "platform/udp_socket.h"

namespace kyt::console {

class TVIPXSocket final : public TVSocket {
 public:
  // `numbers` hands out automatic socket numbers and must outlive the socket.
  TVIPXSocket(platform::UdpSocketFactory& factory, platform::InterfaceAddress interfaceAddress,
              AutomaticSocketNumbers& numbers, const platform::Clock& clock, std::size_t bufferSize);

  bool Open(std::optional<std::uint16_t> fixedNumber, bool broadcast) override;

  // Called when datagrams wait; it should Receive them.
  void SetDatagramReadyHandler(std::function<void()> handler);

 protected:
  std::optional<Datagram> TakeDatagram() override;
  bool SendDatagram(std::span<const std::uint8_t> data, const IpxAddress& destination) override;

 private:
  // How many taken numbers an automatic open steps over before it gives up.
  static constexpr int kAutomaticAttempts = 64;

  enum class Attempt { Opened, NumberTaken, Failed };
  Attempt OpenOn(std::uint16_t number, bool broadcast);
  // Notes the error with its text and answers `attempt`.
  Attempt Failed(SocketError error, Attempt attempt);
  void WireReadyHandler();
  void Close();
  std::optional<Datagram> TakeFrom(platform::UdpSocket& socket);

  platform::UdpSocketFactory& factory_;
  platform::InterfaceAddress interface_;
  AutomaticSocketNumbers& numbers_;
  std::unique_ptr<platform::UdpSocket> unicast_;
  std::unique_ptr<platform::UdpSocket> broadcastListener_;  // only on a broadcast socket
  std::function<void()> readyHandler_;
  platform::UdpSocket::ReceiveBuffer receiveBuffer_{};
};

}  // namespace kyt::console
