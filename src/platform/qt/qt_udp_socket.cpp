/*
 * Wraps a nonblocking IPv4 datagram socket for the Qt event loop. The constructor opens the
 * descriptor and attaches a QSocketNotifier; when the notifier fires, it switches itself off and
 * calls the ready handler. Receive and ReceiveMany switch it back on before reading, so readiness
 * is reported again only after a read attempt. Bind, SetMulticastInterface and JoinMulticastGroup
 * record bound_ and the chosen interface, and a join uses the interface chosen before it. Failing
 * calls store their text in error_ through Fail, and ErrorText returns it.
 */
#include "platform/qt/qt_udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHostAddress>
#include <QNetworkAddressEntry>
#include <QNetworkInterface>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <cstring>

namespace kyt::platform {
namespace {

// Thousands of nodes answer within the same second, in bursts: ask for a receive buffer far above
// the system default so bursts wait in the kernel instead of being dropped (the kernel caps the
// request at its configured maximum).
constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;
// Datagrams taken by one recvmmsg call.
constexpr std::size_t kBurst = 64;

// Converts the host-order address and port into the network byte order that the socket calls
// expect.
sockaddr_in SocketAddress(Ipv4Address address, std::uint16_t port) {
  sockaddr_in socketAddress{};
  socketAddress.sin_family = AF_INET;
  socketAddress.sin_port = htons(port);
  socketAddress.sin_addr.s_addr = htonl(address.ToUint32());
  return socketAddress;
}

// The reverse of SocketAddress: it turns network order back into host order for the caller's
// endpoint types.
UdpEndpoint EndpointOf(const sockaddr_in& socketAddress) {
  return {Ipv4Address(ntohl(socketAddress.sin_addr.s_addr)), ntohs(socketAddress.sin_port)};
}

// The index of the interface that has the IPv4 address, or none.
std::optional<int> InterfaceWithAddress(Ipv4Address address) {
  // Scans every interface and each of its address entries, and returns the first whose IPv4
  // address matches.
  for (const QNetworkInterface& candidate : QNetworkInterface::allInterfaces()) {
    for (const QNetworkAddressEntry& entry : candidate.addressEntries()) {
      if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && entry.ip().toIPv4Address() == address.ToUint32())
        return candidate.index();
    }
  }
  return std::nullopt;
}

// Multicast options name the interface by its address and index; none for the system's choice.
ip_mreqn MulticastRequest(Ipv4Address group, std::optional<Ipv4Address> interfaceAddress, int interfaceIndex) {
  ip_mreqn request{};
  request.imr_multiaddr.s_addr = htonl(group.ToUint32());
  request.imr_address.s_addr = htonl(interfaceAddress.value_or(Ipv4Address::Any()).ToUint32());
  // The index counts only when an address is given; with no address, both fields are Any/0 and the
  // kernel picks the interface.
  request.imr_ifindex = interfaceAddress ? interfaceIndex : 0;
  return request;
}

// What follows a datagram in its buffer is zero, as if the buffer had been zero-filled first.
void ZeroAfter(UdpSocket::ReceiveBuffer& buffer, std::size_t length) {
  // Requires length ≤ buffer.size(), because the byte count passed to memset is the difference of
  // the two.
  std::memset(buffer.data() + length, 0, buffer.size() - length);
}

}  // namespace

// The socket is nonblocking, so a read with nothing waiting returns EAGAIN instead of stalling the
// event loop. If creation fails, fd_ stays negative and no notifier exists, and the methods that
// test fd_ return false, none or 0.
QtUdpSocket::QtUdpSocket() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
  if (fd_ < 0) {
    FailWithSystemError("cannot create a UDP socket");
    return;
  }
  notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  // The notifier is the connection's context object, so the connection ends when notifier_ is
  // destroyed.
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
    notifier_->setEnabled(false);  // until the handler (or someone later) reads
    if (handler_) handler_();
  });
}

QtUdpSocket::~QtUdpSocket() {
  // Removes the notifier while its descriptor is still open, before close releases the number.
  notifier_.reset();
  if (fd_ >= 0) ::close(fd_);
}

bool QtUdpSocket::Bind(Ipv4Address address, std::uint16_t port) {
  if (fd_ < 0) return false;
  if (bound_) return Fail("the socket is already bound");
  // The results of both options are ignored. If the larger receive buffer is refused, the kernel
  // keeps its default and binding still proceeds.
  const int reuse = 1;
  ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
  const sockaddr_in local = SocketAddress(address, port);
  if (::bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    return FailWithSystemError("cannot bind to " + address.ToString() + ":" + std::to_string(port));
  // Only a successful bind (or a send) sets bound_, which JoinMulticastGroup and LocalEndpoint
  // require.
  bound_ = true;
  return true;
}

bool QtUdpSocket::SetMulticastInterface(std::optional<Ipv4Address> interfaceAddress) {
  if (fd_ < 0) return false;
  // Starts as 0 so that *index is valid when no address is given.
  std::optional<int> index = 0;
  // The assignment inside the condition looks up the interface. If none has the address, the call
  // fails and the stored interface is left unchanged.
  if (interfaceAddress && !(index = InterfaceWithAddress(*interfaceAddress)))
    return Fail("no network interface has the address " + interfaceAddress->ToString());
  // IP_MULTICAST_IF reads only the interface fields, so the group is left as Any.
  const ip_mreqn request = MulticastRequest(Ipv4Address::Any(), interfaceAddress, *index);
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request) != 0)
    return FailWithSystemError("cannot choose the multicast interface");
  // Remembered so that later JoinMulticastGroup calls join on the same interface.
  interfaceAddress_ = interfaceAddress;
  interfaceIndex_ = *index;
  return true;
}

bool QtUdpSocket::SetMulticastTtl(int ttl) {
  if (fd_ < 0) return false;
  if (::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) != 0)
    return FailWithSystemError("cannot set the multicast time-to-live");
  return true;
}

bool QtUdpSocket::JoinMulticastGroup(Ipv4Address group) {
  // Needs no fd_ check: bound_ becomes true only after Bind or SendTo succeed on a valid
  // descriptor.
  if (!bound_) return Fail("cannot join " + group.ToString() + ": the socket is not bound");
  const ip_mreqn request = MulticastRequest(group, interfaceAddress_, interfaceIndex_);
  if (::setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) != 0)
    return FailWithSystemError("cannot join " + group.ToString());
  return true;
}

bool QtUdpSocket::SetBroadcast(bool on) {
  if (fd_ < 0) return false;
  const int value = on ? 1 : 0;
  if (::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) != 0)
    return FailWithSystemError("cannot allow broadcast");
  return true;
}

void QtUdpSocket::SetDatagramReadyHandler(DatagramReadyHandler handler) { handler_ = std::move(handler); }

void QtUdpSocket::Rearm() {
  if (notifier_) notifier_->setEnabled(true);
}

std::optional<UdpSocket::Received> QtUdpSocket::Receive(ReceiveBuffer& buffer) {
  // Zeroes the whole buffer first, so the bytes after the datagram read as zero, matching
  // ZeroAfter in ReceiveMany.
  buffer.fill(0);
  if (fd_ < 0) return std::nullopt;
  // Rearms before reading. If datagrams are still waiting after this read, the notifier fires
  // again on a later turn of the event loop.
  Rearm();
  sockaddr_in source{};
  socklen_t sourceLength = sizeof source;
  const ssize_t length =
      ::recvfrom(fd_, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&source), &sourceLength);
  if (length < 0) {
    // EAGAIN only means the queue is empty: the call returns none and leaves the error text
    // untouched.
    if (errno != EAGAIN && errno != EWOULDBLOCK) FailWithSystemError("cannot receive");
    return std::nullopt;
  }
  return Received{static_cast<std::size_t>(length), EndpointOf(source)};
}

// Fills at most min(buffers, received) entries, in chunks of kBurst. For example, 150 buffers give
// calls for 64, 64 and 22 datagrams. Filling stops early when a call takes fewer than it asked for
// or fails. The return value is the number of entries filled.
std::size_t QtUdpSocket::ReceiveMany(std::span<ReceiveBuffer> buffers, std::span<Received> received) {
#ifdef __linux__
  if (fd_ < 0) return 0;
  Rearm();
  const std::size_t most = std::min(buffers.size(), received.size());
  std::size_t count = 0;
  while (count < most) {
    const std::size_t wanted = std::min(kBurst, most - count);
    // The arrays are rebuilt on each pass, because a header points at this pass's buffers and
    // source addresses.
    std::array<mmsghdr, kBurst> headers{};
    std::array<iovec, kBurst> pieces{};
    std::array<sockaddr_in, kBurst> sources{};
    for (std::size_t i = 0; i < wanted; ++i) {
      pieces[i] = {buffers[count + i].data(), buffers[count + i].size()};
      headers[i].msg_hdr.msg_iov = &pieces[i];
      headers[i].msg_hdr.msg_iovlen = 1;
      headers[i].msg_hdr.msg_name = &sources[i];
      headers[i].msg_hdr.msg_namelen = sizeof sources[i];
    }
    // No flags and no timeout: on the nonblocking descriptor the call returns at once with what is
    // queued.
    const int taken = ::recvmmsg(fd_, headers.data(), static_cast<unsigned>(wanted), 0, nullptr);
    if (taken <= 0) {
      // A real error is recorded, but the datagrams already taken in earlier passes are still
      // returned through count.
      if (taken < 0 && errno != EAGAIN && errno != EWOULDBLOCK) FailWithSystemError("cannot receive");
      break;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(taken); ++i) {
      ZeroAfter(buffers[count + i], headers[i].msg_len);
      received[count + i] = Received{headers[i].msg_len, EndpointOf(sources[i])};
    }
    count += static_cast<std::size_t>(taken);
    // A short batch means the queue drained, so another call would only return EAGAIN.
    if (static_cast<std::size_t>(taken) < wanted) break;
  }
  return count;
#else
  return UdpSocket::ReceiveMany(buffers, received);
#endif
}

bool QtUdpSocket::SendTo(std::span<const std::uint8_t> bytes, UdpEndpoint destination) {
  if (fd_ < 0) return false;
  const sockaddr_in to = SocketAddress(destination.Address, destination.Port);
  const ssize_t sent = ::sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  // A send that puts out fewer bytes than asked for is treated as a failure, just like an error
  // return.
  if (sent != static_cast<ssize_t>(bytes.size()))
    return FailWithSystemError("cannot send to " + destination.Address.ToString());
  bound_ = true;  // sending binds an unbound socket to a free port
  return true;
}

// After Bind(address, 0) or a first send, getsockname reports the port the kernel actually
// assigned.
std::optional<UdpEndpoint> QtUdpSocket::LocalEndpoint() const {
  if (!bound_) return std::nullopt;
  sockaddr_in local{};
  socklen_t length = sizeof local;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) return std::nullopt;
  return EndpointOf(local);
}

std::string QtUdpSocket::ErrorText() const { return error_; }

int QtUdpSocket::EffectiveMulticastTtl() {
  int ttl = 0;
  socklen_t length = sizeof ttl;
  // Returns -1 when the descriptor is missing or the query fails, so a real TTL is never negative.
  if (fd_ < 0 || ::getsockopt(fd_, IPPROTO_IP, IP_MULTICAST_TTL, &ttl, &length) != 0) return -1;
  return ttl;
}

// Always returns false so that callers can write return Fail(...).
bool QtUdpSocket::Fail(std::string text) {
  error_ = std::move(text);
  return false;
}

// Reads errno at once, so it must be called straight after the failing system call, before
// anything else can change errno.
bool QtUdpSocket::FailWithSystemError(const std::string& what) { return Fail(what + ": " + std::strerror(errno)); }

std::unique_ptr<UdpSocket> QtUdpSocketFactory::CreateUdpSocket() { return std::make_unique<QtUdpSocket>(); }

// Skips interfaces that are down and entries that are not IPv4. Each address gives its own entry,
// so an interface with two IPv4 addresses appears twice under the same Name.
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
      address.Name = candidate.name().toStdString();
      addresses.push_back(address);
    }
  }
  return addresses;
}

}  // namespace kyt::platform
