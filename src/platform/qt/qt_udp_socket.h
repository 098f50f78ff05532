#pragma once
// UDP sockets on the Qt event loop, for production. The ready handler runs on the thread that
// created the socket, which must run a Qt event loop (the main thread).
#include <QNetworkInterface>
#include <QUdpSocket>

#include "platform/udp_socket.h"

namespace kyt::platform {

class QtUdpSocket final : public UdpSocket {
 public:
  QtUdpSocket();

  bool Bind(Ipv4Address address, std::uint16_t port) override;
  bool SetMulticastInterface(std::optional<Ipv4Address> interfaceAddress) override;
  bool SetMulticastTtl(int ttl) override;
  bool JoinMulticastGroup(Ipv4Address group) override;
  bool SetBroadcast(bool on) override;
  void SetDatagramReadyHandler(DatagramReadyHandler handler) override;
  std::optional<Received> Receive(ReceiveBuffer& buffer) override;
  bool SendTo(std::span<const std::uint8_t> bytes, UdpEndpoint destination) override;
  std::optional<UdpEndpoint> LocalEndpoint() const override;
  std::string ErrorText() const override;

  // The time-to-live the operating system holds for the socket's multicast (diagnostics).
  int EffectiveMulticastTtl();

 private:
  bool IsBound() const;
  // Qt drops multicast options set before bind(), so they are kept here and applied after it.
  void ApplyMulticastOptions();
  // Broadcast is a plain socket option; it needs the socket that bind() creates.
  bool ApplyBroadcast();
  bool Fail(std::string text);

  QUdpSocket socket_;
  QNetworkInterface interface_;  // invalid: the system's choice
  std::optional<int> ttl_;
  std::optional<bool> broadcast_;
  DatagramReadyHandler handler_;
  std::string error_;
};

class QtUdpSocketFactory final : public UdpSocketFactory {
 public:
  std::unique_ptr<UdpSocket> CreateUdpSocket() override;
  std::vector<InterfaceAddress> InterfaceAddresses() const override;
};

}  // namespace kyt::platform
