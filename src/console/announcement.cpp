/*
 * Packs an Announcement into a fixed 192-byte record and unpacks one again. The fields sit at
 * fixed offsets: the name's length byte at 6 followed by its text, the network at 31, the role at
 * 32, and the kind at 182 and 183. Any byte not written stays zero.
 */
#include "console/announcement.h"

#include <algorithm>

namespace kyt::console {
namespace {

constexpr std::size_t kNameOffset = 6;
constexpr std::size_t kNetworkOffset = 31;
constexpr std::size_t kRoleOffset = 32;
constexpr std::size_t kKindOffset = 182;
// The name's text runs from byte 7 up to the network number.
constexpr std::size_t kMaxName = kNetworkOffset - kNameOffset - 1;

}  // namespace

std::array<std::uint8_t, kAnnouncementSize> EncodeAnnouncement(const Announcement& announcement) {
  std::array<std::uint8_t, kAnnouncementSize> record{};
  // A name longer than 24 characters is cut. For example, a 30-character name stores length 24 in
  // byte 6 and its first 24 characters in bytes 7 to 30.
  const std::size_t length = std::min(announcement.Name.size(), kMaxName);
  record[kNameOffset] = static_cast<std::uint8_t>(length);
  std::copy_n(announcement.Name.begin(), length, record.begin() + kNameOffset + 1);
  record[kNetworkOffset] = announcement.Network;
  record[kRoleOffset] = announcement.Role;
  record[kKindOffset] = static_cast<std::uint8_t>(announcement.Kind);
  // The kind is little-endian. For example, kind 0x1234 puts 0x34 in byte 182 and 0x12 in byte
  // 183.
  record[kKindOffset + 1] = static_cast<std::uint8_t>(announcement.Kind >> 8);
  return record;
}

std::optional<Announcement> DecodeAnnouncement(std::span<const std::uint8_t> record) {
  if (record.size() < kAnnouncementSize) return std::nullopt;
  Announcement announcement;
  // The length byte is clamped to 24 as well, so a damaged record with a length of 200 still reads
  // only bytes 7 to 30.
  const std::size_t length = std::min<std::size_t>(record[kNameOffset], kMaxName);
  announcement.Name.assign(record.begin() + kNameOffset + 1, record.begin() + kNameOffset + 1 + length);
  announcement.Network = record[kNetworkOffset];
  announcement.Role = record[kRoleOffset];
  announcement.Kind = static_cast<std::uint16_t>(record[kKindOffset] | record[kKindOffset + 1] << 8);
  return announcement;
}

// The test covers three cases: one closed range, one single kind, and every kind from 65526
// upward.
bool IsIgnoredAnnouncementKind(std::uint16_t kind) {
  return (kind >= 65283 && kind <= 65285) || kind == 65287 || kind >= 65526;
}

}  // namespace kyt::console
