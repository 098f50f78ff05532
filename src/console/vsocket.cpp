/*
 * Wraps a concrete socket's byte moving with checks, counters and monitoring: Receive and Send
 * call the TakeDatagram and SendDatagram overrides, update the counts and the last error, and tell
 * the monitor event of each outcome.
 */
#include "console/vsocket.h"

#include <algorithm>

namespace kyt::console {

std::optional<TVSocket::Received> TVSocket::Receive(std::span<std::uint8_t> buffer) {
  const std::optional<Datagram> datagram = TakeDatagram();
  if (!datagram) return std::nullopt;
  // The check uses bufferSize_, not the caller's buffer: with 512, a 600-byte datagram is dropped,
  // while a 300-byte one into a 100-byte buffer is cut to 100.
  if (datagram->Bytes.size() > bufferSize_) {
    Fail(SocketError::InvalidPacketSize,
         "Invalid packet size in RecvFrom (packet size: " + std::to_string(datagram->Bytes.size()) + ")");
    // The monitor sees the failed receive with no data.
    Tell(true, SocketError::InvalidPacketSize, datagram->Sender, {});
    return std::nullopt;
  }
  const std::size_t length = std::min(datagram->Bytes.size(), buffer.size());
  std::copy_n(datagram->Bytes.begin(), length, buffer.begin());
  ++receivedCount_;
  lastReceiveMs_ = clock_.NowMs();
  Tell(true, SocketError::None, datagram->Sender, buffer.first(length));
  return Received{length, datagram->Sender};
}

bool TVSocket::Send(std::span<const std::uint8_t> data, const IpxAddress& destination) {
  // When the socket is not open, the error is noted, but nothing is counted and the monitor is not
  // told.
  if (!opened_) return Fail(SocketError::NotOpen, "Socket not open");
  const bool sent = SendDatagram(data, destination);
  if (sent) ++sentCount_;
  // On failure the monitor gets the error that SendDatagram noted through Fail.
  Tell(false, sent ? SocketError::None : lastError_, destination, data);
  return sent;
}

void TVSocket::ClearError() {
  lastError_ = SocketError::None;
  errorText_.clear();
}

bool TVSocket::Fail(SocketError error, std::string text) {
  lastError_ = error;
  errorText_ = std::move(text);
  return false;
}

void TVSocket::MarkOpened(const IpxAddress& ownAddress, bool broadcast) {
  opened_ = true;
  broadcast_ = broadcast;
  ownAddress_ = ownAddress;
  ownNodeText_ = NodeText(ownAddress.Node);
}

void TVSocket::MarkClosed() {
  opened_ = false;
  // The own address and its text stay as they were until the next open.
  broadcast_ = false;
}

void TVSocket::Tell(bool receive, SocketError error, const IpxAddress& peer, std::span<const std::uint8_t> data) const {
  if (monitor_) monitor_(SocketActivity{receive, error == SocketError::None, error, peer, data});
}

}  // namespace kyt::console
