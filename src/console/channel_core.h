#pragma once
// What the threads around one channel share: its identity, the control mailbox that replies are
// put into, the connection state learned at connect and the counters. The channel and the global
// channel's handler each hold it by shared pointer, so a reply put in while the channel goes away
// never lands in freed memory. Safe from any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "console/ipx_address.h"
#include "console/packet_layout.h"
#include "notify/mailbox.h"

namespace kyt::console {

// What a connected channel tells its connection when its state changes.
struct ChannelStatus {
  std::uint8_t ChannelNumber = 0;
  bool Connected = false;
  std::optional<std::int64_t> LastConnectRequestMs;  // when the peer last asked to connect
};

class ChannelStatusListener {
 public:
  virtual void SetChannelStatus(const ChannelStatus& status) = 0;

 protected:
  ~ChannelStatusListener() = default;
};

struct ChannelCounters {
  std::uint64_t Accepted = 0;    // data packets delivered
  std::uint64_t Duplicates = 0;  // repeated data packets, acknowledged again but not delivered
  std::uint64_t Failed = 0;      // packets given up after every attempt, and received packets refused
  std::uint64_t Sent = 0;        // packets acknowledged by the peer
  std::uint64_t Dropped = 0;     // queued while not connected, from a local address, or no room to receive
};

class ChannelCore {
 public:
  // Every reply (connect reply, acknowledgement) fits one control slot.
  static constexpr std::int32_t kControlSlotSize = static_cast<std::int32_t>(kConnectRequestSize);

  ChannelCore(std::uint32_t id, IpxNode peerNode, std::uint8_t channelNumber)
      : Id(id), PeerNode(peerNode), ChannelNumber(channelNumber) {}

  const std::uint32_t Id;
  const IpxNode PeerNode;
  const std::uint8_t ChannelNumber;  // 0 for a channel that does not connect
  TVMailBox Control{2, true, kControlSlotSize};

  std::atomic<bool> Connected{false};
  std::atomic<std::uint32_t> PeerChannel{0};
  std::atomic<std::uint32_t> LinkId{0};

  IpxAddress Peer() const;
  void SetPeer(const IpxAddress& peer);

  // Notes a connect request of the peer: where it came from (acknowledgements go there) and when.
  // A request with a new link id starts a new session, so the duplicate check starts afresh.
  // Answers whether the link id differs from the one last announced.
  bool NoteConnectRequest(const IpxAddress& requester, std::uint32_t linkId, std::int64_t nowMs);
  std::optional<IpxAddress> Requester() const;
  std::optional<std::int64_t> LastConnectRequestMs() const;
  void ForgetPeerLinkId();

  // Whether this sequence is the last one delivered; only delivered packets are noted, so a
  // packet refused once is delivered when it comes again.
  bool IsLastAccepted(std::uint16_t sequence) const;
  void NoteAccepted(std::uint16_t sequence);

  // The listener is called under a lock that SetListener also takes, so once SetListener(nullptr)
  // returns the old listener is never called again.
  void SetListener(ChannelStatusListener* listener);
  void TellListener();

  void Count(std::uint64_t ChannelCounters::*counter);
  ChannelCounters Counters() const;

 private:
  mutable std::mutex mutex_;
  IpxAddress peer_;
  std::optional<IpxAddress> requester_;
  std::optional<std::int64_t> lastConnectRequestMs_;
  std::optional<std::uint32_t> peerLinkId_;
  std::optional<std::uint16_t> lastAccepted_;
  ChannelCounters counters_;

  std::mutex listenerMutex_;
  ChannelStatusListener* listener_ = nullptr;
};

}  // namespace kyt::console
