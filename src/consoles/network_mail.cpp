/*
 * Turns received packets into fixed-size mail records and keeps the set of console nodes whose
 * mail a network accepts. The peer set is guarded by its own mutex, because channel workers read
 * it while the main thread adds to it.
 */
#include "consoles/network_mail.h"

#include <algorithm>

namespace kyt {

std::optional<NetworkMail::Record> NetworkMail::RecordOf(std::span<const std::uint8_t> packet,
                                                         const console::IpxNode& sender) {
  if (packet.size() < console::kHeaderSize) return std::nullopt;
  Record record{};
  const auto from = packet.subspan(console::kRecordOffset);
  // Copies from the record offset up to the packet's end, at most one record's worth. A shorter
  // tail leaves the rest of the record zero.
  std::copy_n(from.begin(), std::min(from.size(), record.size()), record.begin());
  // The sender's node then overwrites the record's first bytes.
  std::copy(sender.begin(), sender.end(), record.begin());
  return record;
}

std::uint16_t NetworkMail::U16At(std::span<const std::uint8_t> packet, std::size_t offset) {
  if (packet.size() < offset + 2) return 0;
  // The value is little-endian, so bytes 0x21, 0x00 give 33.
  return static_cast<std::uint16_t>(packet[offset] | packet[offset + 1] << 8);
}

void NetworkMail::AddPeer(const console::IpxNode& node) {
  std::lock_guard lock(mutex_);
  peers_.insert(node);
}

bool NetworkMail::HasPeer(const console::IpxNode& node) const {
  std::lock_guard lock(mutex_);
  return peers_.count(node) != 0;
}

}  // namespace kyt
