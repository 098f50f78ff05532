/*
 * Carries a channel socket on up to two UDP sockets: a unicast one bound to the interface address
 * on the socket number and, for a broadcast socket on an interface with a broadcast address, a
 * listener bound to that address on the same number. Open tries a fixed number once, or steps
 * through automatic numbers past ones already bound; any failure other than a taken number stops
 * at once. Receiving reads the unicast socket first and the listener only when unicast has
 * nothing, and sends always leave through the unicast socket.
 */
#include "console/vipx_socket.h"

namespace kyt::console {

TVIPXSocket::TVIPXSocket(platform::UdpSocketFactory& factory, platform::InterfaceAddress interfaceAddress,
                         AutomaticSocketNumbers& numbers, const platform::Clock& clock, std::size_t bufferSize)
    : TVSocket(bufferSize, clock), factory_(factory), interface_(interfaceAddress), numbers_(numbers) {}

bool TVIPXSocket::Open(std::optional<std::uint16_t> fixedNumber, bool broadcast) {
  // The old sockets close first, so a failed Open leaves the socket closed.
  Close();
  ClearError();
  // A taken fixed number is not retried; NumberTaken counts as failure here.
  if (fixedNumber) return OpenOn(*fixedNumber, broadcast) == Attempt::Opened;
  for (int attempt = 0; attempt < kAutomaticAttempts; ++attempt) {
    const Attempt result = OpenOn(numbers_.Next(), broadcast);
    if (result == Attempt::Failed) return false;
    // The number advances after every try, a successful one too, so the next automatic open starts
    // past it; false from Advance ends the search after this try.
    const bool more = numbers_.Advance();
    if (result == Attempt::Opened) return true;
    if (!more) break;
  }
  // For example, 64 taken numbers in a row end here with the Binding error.
  Failed(SocketError::Binding, Attempt::Failed);
  return false;
}

void TVIPXSocket::SetDatagramReadyHandler(std::function<void()> handler) {
  readyHandler_ = std::move(handler);
  WireReadyHandler();
}

void TVIPXSocket::WireReadyHandler() {
  // Both sockets call through this object's handler, so that a handler set before or after
  // opening reaches both.
  const auto callHandler = [this] {
    if (readyHandler_) readyHandler_();
  };
  if (unicast_) unicast_->SetDatagramReadyHandler(callHandler);
  if (broadcastListener_) broadcastListener_->SetDatagramReadyHandler(callHandler);
}

TVIPXSocket::Attempt TVIPXSocket::OpenOn(std::uint16_t number, bool broadcast) {
  std::unique_ptr<platform::UdpSocket> unicast = factory_.CreateUdpSocket();
  if (!unicast) return Failed(SocketError::Initialization, Attempt::Failed);
  if (broadcast && !unicast->SetBroadcast(true)) return Failed(SocketError::Reuse, Attempt::Failed);
  // A failed bind is taken as a taken number, so Open moves on to the next number.
  if (!unicast->Bind(interface_.Address, number)) return Failed(SocketError::Binding, Attempt::NumberTaken);
  std::unique_ptr<platform::UdpSocket> listener;
  // Without a broadcast address no listener is made, and broadcasts are heard only as far as the
  // unicast socket gets them.
  if (broadcast && interface_.Broadcast) {
    listener = factory_.CreateUdpSocket();
    if (!listener) return Failed(SocketError::Initialization, Attempt::Failed);
    if (!listener->Bind(*interface_.Broadcast, number)) return Failed(SocketError::Binding, Attempt::NumberTaken);
  }
  const std::optional<platform::UdpEndpoint> bound = unicast->LocalEndpoint();
  if (!bound) return Failed(SocketError::Binding, Attempt::Failed);
  // Sockets are kept only once every step succeeded; a failed try's sockets are destroyed on
  // return.
  unicast_ = std::move(unicast);
  broadcastListener_ = std::move(listener);
  ClearError();
  MarkOpened(IpxAddressOf(*bound), broadcast);
  // The new sockets have no handler yet, so the handler is wired again.
  WireReadyHandler();
  return Attempt::Opened;
}

TVIPXSocket::Attempt TVIPXSocket::Failed(SocketError error, Attempt attempt) {
  const char* text = error == SocketError::Initialization ? "Socket Initialization Failure"
                     : error == SocketError::Reuse        ? "Socket Reuse Failure"
                                                          : "Binding Socket Failure";
  Fail(error, text);
  return attempt;
}

void TVIPXSocket::Close() {
  unicast_.reset();
  broadcastListener_.reset();
  MarkClosed();
}

std::optional<TVSocket::Datagram> TVIPXSocket::TakeDatagram() {
  if (unicast_) {
    if (auto datagram = TakeFrom(*unicast_)) return datagram;
  }
  if (broadcastListener_) return TakeFrom(*broadcastListener_);
  return std::nullopt;
}

std::optional<TVSocket::Datagram> TVIPXSocket::TakeFrom(platform::UdpSocket& socket) {
  const std::optional<platform::UdpSocket::Received> received = socket.Receive(receiveBuffer_);
  if (!received) return std::nullopt;
  // Bytes point into receiveBuffer_, which both sockets share, so they hold only until the next
  // take.
  return Datagram{std::span(receiveBuffer_).first(received->Length), IpxAddressOf(received->Source)};
}

bool TVIPXSocket::SendDatagram(std::span<const std::uint8_t> data, const IpxAddress& destination) {
  const std::optional<platform::UdpEndpoint> endpoint = UdpEndpointOf(destination, interface_.Broadcast);
  if (!endpoint) return Fail(SocketError::NoRoute, "No IPv4 address for node " + NodeText(destination.Node));
  // Send checks opened_ before calling here, and an open socket always has unicast_ set.
  if (!unicast_->SendTo(data, *endpoint)) return Fail(SocketError::SendFailed, unicast_->ErrorText());
  return true;
}

}  // namespace kyt::console
