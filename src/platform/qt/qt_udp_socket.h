#pragma once
// UDP sockets on the Qt event loop, for production: a POSIX datagram socket whose readiness a
// QSocketNotifier reports on the thread that created it, which must run a Qt event loop (the main
// thread). On Linux a burst of waiting datagrams is taken with one system call (recvmmsg).
#include <memory>

#include "platform/udp_socket.h"

class QSocketNotifier;

namespace kyt::platform {

class QtUdpSocket final : public UdpSocket {
 public:
  QtUdpSocket();
  ~QtUdpSocket() override;
  QtUdpSocket(const QtUdpSocket&) = delete;
  QtUdpSocket& operator=(const QtUdpSocket&) = delete;

  bool Bind(Ipv4Address address, std::uint16_t port) override;
  bool SetMulticastInterface(std::optional<Ipv4Address> interfaceAddress) override;
  bool SetMulticastTtl(int ttl) override;
  bool JoinMulticastGroup(Ipv4Address group) override;
  bool SetBroadcast(bool on) override;
  void SetDatagramReadyHandler(DatagramReadyHandler handler) override;
  std::optional<Received> Receive(ReceiveBuffer& buffer) override;
  std::size_t ReceiveMany(std::span<ReceiveBuffer> buffers, std::span<Received> received) override;
  bool SendTo(std::span<const std::uint8_t> bytes, UdpEndpoint destination) override;
  std::optional<UdpEndpoint> LocalEndpoint() const override;
  std::string ErrorText() const override;

  // The time-to-live the operating system holds for the socket's multicast (diagnostics).
  int EffectiveMulticastTtl();

 private:
  // After a read the notifier reports readiness again (it is switched off while the handler runs).
  void Rearm();
  bool Fail(std::string text);
  // Fails with the text of the last system error, after `what`.
  bool FailWithSystemError(const std::string& what);

  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  bool bound_ = false;
  std::optional<Ipv4Address> interfaceAddress_;  // none: the system's choice
  int interfaceIndex_ = 0;
  DatagramReadyHandler handler_;
  std::string error_;
};

class QtUdpSocketFactory final : public UdpSocketFactory {
 public:
  std::unique_ptr<UdpSocket> CreateUdpSocket() override;
  std::vector<InterfaceAddress> InterfaceAddresses() const override;
};

}  // namespace kyt::platform
