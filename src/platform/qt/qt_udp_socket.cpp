#include "platform/qt/qt_udp_socket.h"

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QVariant>

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace kyt::platform {
namespace {

QHostAddress ToQt(Ipv4Address address) { return QHostAddress(address.ToUint32()); }

// Thousands of nodes answer within the same second, in bursts: ask for a receive buffer far above
// the system default so bursts wait in the kernel instead of being dropped (the kernel caps the
// request at its configured maximum).
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

std::optional<QNetworkInterface> InterfaceWithAddress(Ipv4Address address) {
  for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
    for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol &&
          entry.ip().toIPv4Address() == address.ToUint32()) {
        return candidate;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

QtUdpSocket::QtUdpSocket() {
  QObject::connect(&socket_, &QUdpSocket::readyRead, &socket_, [this] {
    if (handler_) handler_();
  });
}

bool QtUdpSocket::Bind(Ipv4Address address, std::uint16_t port) {
  if (!socket_.bind(ToQt(address), port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
    return Fail(socket_.errorString().toStdString());
  }
  socket_.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kReceiveBufferBytes);
  ApplyMulticastOptions();
  return ApplyBroadcast();
}

bool QtUdpSocket::SetMulticastInterface(std::optional<Ipv4Address> interfaceAddress) {
  if (!interfaceAddress) {
    interface_ = QNetworkInterface();
  } else if (const auto found = InterfaceWithAddress(*interfaceAddress)) {
    interface_ = *found;
  } else {
    return Fail("no network interface has the address " + interfaceAddress->ToString());
  }
  ApplyMulticastOptions();
  return true;
}

bool QtUdpSocket::SetMulticastTtl(int ttl) {
  ttl_ = ttl;
  ApplyMulticastOptions();
  return true;
}

void QtUdpSocket::ApplyMulticastOptions() {
  if (!IsBound()) return;
  if (ttl_) socket_.setSocketOption(QAbstractSocket::MulticastTtlOption, *ttl_);
  socket_.setMulticastInterface(interface_);
}

bool QtUdpSocket::JoinMulticastGroup(Ipv4Address group) {
  if (!IsBound()) return Fail("cannot join " + group.ToString() + ": the socket is not bound");
  const bool joined = interface_.isValid() ? socket_.joinMulticastGroup(ToQt(group), interface_)
                                           : socket_.joinMulticastGroup(ToQt(group));
  return joined || Fail(socket_.errorString().toStdString());
}

bool QtUdpSocket::SetBroadcast(bool on) {
  broadcast_ = on;
  return ApplyBroadcast();
}

bool QtUdpSocket::ApplyBroadcast() {
  if (!broadcast_ || !IsBound()) return true;
  const int value = *broadcast_ ? 1 : 0;
  if (setsockopt(static_cast<int>(socket_.socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0)
    return true;
  return Fail(std::string("broadcast: ") + std::strerror(errno));
}

void QtUdpSocket::SetDatagramReadyHandler(DatagramReadyHandler handler) { handler_ = std::move(handler); }

std::optional<UdpSocket::Received> QtUdpSocket::Receive(ReceiveBuffer& buffer) {
  buffer.fill(0);
  if (!socket_.hasPendingDatagrams()) return std::nullopt;
  QHostAddress sender;
  quint16 senderPort = 0;
  const qint64 length = socket_.readDatagram(reinterpret_cast<char*>(buffer.data()),
                                             static_cast<qint64>(buffer.size()), &sender, &senderPort);
  if (length < 0) {
    Fail(socket_.errorString().toStdString());
    return std::nullopt;
  }
  return Received{static_cast<std::size_t>(length), {Ipv4Address(sender.toIPv4Address()), senderPort}};
}

bool QtUdpSocket::SendTo(std::span<const std::uint8_t> bytes, UdpEndpoint destination) {
  const qint64 sent = socket_.writeDatagram(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qint64>(bytes.size()), ToQt(destination.Address),
                                            destination.Port);
  return sent == static_cast<qint64>(bytes.size()) || Fail(socket_.errorString().toStdString());
}

std::optional<UdpEndpoint> QtUdpSocket::LocalEndpoint() const {
  if (!IsBound()) return std::nullopt;
  return UdpEndpoint{Ipv4Address(socket_.localAddress().toIPv4Address()), socket_.localPort()};
}

std::string QtUdpSocket::ErrorText() const { return error_; }

int QtUdpSocket::EffectiveMulticastTtl() {
  return socket_.socketOption(QAbstractSocket::MulticastTtlOption).toInt();
}

bool QtUdpSocket::IsBound() const { return socket_.state() == QAbstractSocket::BoundState; }

bool QtUdpSocket::Fail(std::string text) {
  error_ = std::move(text);
  return false;
}

std::unique_ptr<UdpSocket> QtUdpSocketFactory::CreateUdpSocket() { return std::make_unique<QtUdpSocket>(); }

std::vector<InterfaceAddress> QtUdpSocketFactory::InterfaceAddresses() const {
  std::vector<InterfaceAddress> addresses;
  for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
    if (!candidate.flags().testFlag(QNetworkInterface::IsUp)) continue;
    for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
      if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol) continue;
      InterfaceAddress address;
      address.Address = Ipv4Address(entry.ip().toIPv4Address());
      address.Netmask = Ipv4Address(entry.netmask().toIPv4Address());
      // Qt derives a broadcast address from the netmask even for loopback; only an interface that
      // can broadcast has one.
      if (candidate.flags().testFlag(QNetworkInterface::CanBroadcast) && !entry.broadcast().isNull())
        address.Broadcast = Ipv4Address(entry.broadcast().toIPv4Address());
      address.Loopback = candidate.flags().testFlag(QNetworkInterface::IsLoopBack);
      addresses.push_back(address);
    }
  }
  return addresses;
}

}  // namespace kyt::platform
