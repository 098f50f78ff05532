#pragma once
// A channel's datagram socket as the console link uses it: opened on a fixed or automatic socket
// number, sending to and receiving from IPX addresses, with counters, the last error and a monitor
// event that sees every datagram. The base checks and counts; a concrete socket moves the bytes.
// Used on the thread that owns its event loop only.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "console/ipx_address.h"
#include "platform/clock.h"

namespace kyt::console {

enum class SocketError {
  None,
  Initialization,     // no socket could be created
  Reuse,              // broadcast could not be allowed
  Binding,            // the socket number is taken or out of range
  InvalidPacketSize,  // a datagram larger than the socket's buffer size
  NotOpen,
  NoRoute,            // the destination node stands for no IPv4 address here
  SendFailed,
};

// What the monitor event is told after every receive and send.
struct SocketActivity {
  bool Receive = false;  // false: a send
  bool Success = false;
  SocketError Error = SocketError::None;
  IpxAddress Peer;
  std::span<const std::uint8_t> Data;
};

class TVSocket {
 public:
  using MonitorEvent = std::function<void(const SocketActivity&)>;

  struct Received {
    std::size_t Length = 0;  // bytes placed at the start of the caller's buffer
    IpxAddress Sender;
  };

  virtual ~TVSocket() = default;
  TVSocket(const TVSocket&) = delete;
  TVSocket& operator=(const TVSocket&) = delete;

  // Opens on this socket number, or on the next automatic one when none is given; `broadcast`
  // allows sending to, and receiving from, the broadcast node. A socket already open is closed first.
  // False on failure, with LastError() and ErrorText() telling why.
  virtual bool Open(std::optional<std::uint16_t> fixedNumber, bool broadcast) = 0;

  // Takes the next waiting datagram and copies at most buffer.size() bytes of it into the buffer.
  // None when nothing waits, and when the datagram is larger than BufferSize(): such a datagram is
  // dropped with the error InvalidPacketSize.
  std::optional<Received> Receive(std::span<std::uint8_t> buffer);

  // Sends one datagram; true when all of it went out.
  bool Send(std::span<const std::uint8_t> data, const IpxAddress& destination);

  void SetMonitorEvent(MonitorEvent event) { monitor_ = std::move(event); }

  bool Opened() const { return opened_; }
  bool Broadcast() const { return broadcast_; }
  std::size_t BufferSize() const { return bufferSize_; }
  const IpxAddress& OwnAddress() const { return ownAddress_; }
  const std::string& OwnNodeText() const { return ownNodeText_; }
  SocketError LastError() const { return lastError_; }
  const std::string& ErrorText() const { return errorText_; }
  std::uint64_t ReceivedCount() const { return receivedCount_; }
  std::uint64_t SentCount() const { return sentCount_; }
  // When the last datagram was received; none before the first.
  std::optional<std::int64_t> LastReceiveMs() const { return lastReceiveMs_; }

 protected:
  struct Datagram {
    std::span<const std::uint8_t> Bytes;  // valid until the next TakeDatagram
    IpxAddress Sender;
  };

  TVSocket(std::size_t bufferSize, const platform::Clock& clock) : bufferSize_(bufferSize), clock_(clock) {}

  // Takes the next waiting datagram.
  virtual std::optional<Datagram> TakeDatagram() = 0;
  // Sends one datagram; on failure sets the error through Fail and answers false.
  virtual bool SendDatagram(std::span<const std::uint8_t> data, const IpxAddress& destination) = 0;

  void ClearError();
  // Notes the error and answers false, for `return Fail(...)`.
  bool Fail(SocketError error, std::string text);
  void MarkOpened(const IpxAddress& ownAddress, bool broadcast);
  void MarkClosed();

 private:
  void Tell(bool receive, SocketError error, const IpxAddress& peer, std::span<const std::uint8_t> data) const;

  std::size_t bufferSize_;
  const platform::Clock& clock_;
  MonitorEvent monitor_;
  bool opened_ = false;
  bool broadcast_ = false;
  IpxAddress ownAddress_;
  std::string ownNodeText_;
  SocketError lastError_ = SocketError::None;
  std::string errorText_;
  std::uint64_t receivedCount_ = 0;
  std::uint64_t sentCount_ = 0;
  std::optional<std::int64_t> lastReceiveMs_;
};

}  // namespace kyt::console
