/*
 * Holds a channel's shared connection state behind one mutex and its listener behind another.
 * Every accessor takes the lock for the whole read or write.
 */
#include "console/channel_core.h"

namespace kyt::console {

IpxAddress ChannelCore::Peer() const {
  std::lock_guard lock(mutex_);
  return peer_;
}

void ChannelCore::SetPeer(const IpxAddress& peer) {
  std::lock_guard lock(mutex_);
  peer_ = peer;
}

// Example: the first request with link id 5 finds no stored id and answers true, clearing the last
// accepted sequence. A repeat with id 5 answers false. A later request with id 6 answers true and
// clears the duplicate check again.
bool ChannelCore::NoteConnectRequest(const IpxAddress& requester, std::uint32_t linkId, std::int64_t nowMs) {
  std::lock_guard lock(mutex_);
  requester_ = requester;
  lastConnectRequestMs_ = nowMs;
  const bool fresh = peerLinkId_ != linkId;
  if (fresh) lastAccepted_.reset();
  peerLinkId_ = linkId;
  return fresh;
}

std::optional<IpxAddress> ChannelCore::Requester() const {
  std::lock_guard lock(mutex_);
  return requester_;
}

std::optional<std::int64_t> ChannelCore::LastConnectRequestMs() const {
  std::lock_guard lock(mutex_);
  return lastConnectRequestMs_;
}

// After this, the next connect request is treated as fresh, whatever link id it carries.
void ChannelCore::ForgetPeerLinkId() {
  std::lock_guard lock(mutex_);
  peerLinkId_.reset();
}

bool ChannelCore::IsLastAccepted(std::uint16_t sequence) const {
  std::lock_guard lock(mutex_);
  // An empty lastAccepted_ is unequal to every sequence, so before the first delivery no packet
  // counts as a duplicate.
  return lastAccepted_ == sequence;
}

void ChannelCore::NoteAccepted(std::uint16_t sequence) {
  std::lock_guard lock(mutex_);
  lastAccepted_ = sequence;
}

void ChannelCore::SetListener(ChannelStatusListener* listener) {
  std::lock_guard lock(listenerMutex_);
  listener_ = listener;
}

void ChannelCore::TellListener() {
  // The status is built before listenerMutex_ is taken. LastConnectRequestMs takes mutex_, so the
  // two locks are never held at the same time.
  const ChannelStatus status{ChannelNumber, Connected.load(), LastConnectRequestMs()};
  std::lock_guard lock(listenerMutex_);
  if (listener_) listener_->SetChannelStatus(status);
}

// The counter is chosen by a pointer to a member, for example Count(&ChannelCounters::Sent).
void ChannelCore::Count(std::uint64_t ChannelCounters::*counter) {
  std::lock_guard lock(mutex_);
  ++(counters_.*counter);
}

ChannelCounters ChannelCore::Counters() const {
  std::lock_guard lock(mutex_);
  return counters_;
}

}  // namespace kyt::console
