#pragma once
// The mail of one console network, shared between the channels' workers that receive it and the
// network's "BrReceive" worker that passes it on: the ".BrMail" mailbox of 534-byte records (the
// packet from byte 12 on, starting with the sender's node) and the nodes of the network's
// consoles. Safe from any thread.
#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>

#include "console/console_payloads.h"
#include "notify/mailbox.h"

namespace kyt {

class NetworkMail {
 public:
  static constexpr std::uint16_t kSlots = 254;
  static constexpr int kPutTimeoutMs = 10;
  using Record = std::array<std::uint8_t, console::kDataRecordSize>;

  // The record a packet carries, with the sender's node in place of whatever the packet says;
  // none for a packet too short to hold a header.
  static std::optional<Record> RecordOf(std::span<const std::uint8_t> packet, const console::IpxNode& sender);
  // The u16 at this packet offset; 0 when the packet is shorter.
  static std::uint16_t U16At(std::span<const std::uint8_t> packet, std::size_t offset);

  bool Put(const Record& record) { return box_.Put(record.data(), kPutTimeoutMs); }
  TVMailBox& Box() { return box_; }

  void AddPeer(const console::IpxNode& node);
  bool HasPeer(const console::IpxNode& node) const;

 private:
  TVMailBox box_{kSlots, true, static_cast<std::int32_t>(console::kDataRecordSize)};
  mutable std::mutex mutex_;
  std::set<console::IpxNode> peers_;
};

}  // namespace kyt
