#pragma once
// The 192-byte record a console broadcasts to announce itself: its name (a length-prefixed text
// from byte 6, kept within the record), its console network, its role and a kind. On the wire it
// follows an 18-byte header (type 7) on the network's broadcast channel, and nothing comes after it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kyt::console {

inline constexpr std::size_t kAnnouncementSize = 192;
inline constexpr std::size_t kAnnouncementPacketSize = 18 + kAnnouncementSize;

// Role flags.
inline constexpr std::uint8_t kRoleClient = 1;
inline constexpr std::uint8_t kRoleBackup = 2;
inline constexpr std::uint8_t kRoleServer = 4;

struct Announcement {
  std::string Name;  // at most 24 characters
  std::uint8_t Network = 0;
  std::uint8_t Role = 0;
  std::uint16_t Kind = 0;
};

std::array<std::uint8_t, kAnnouncementSize> EncodeAnnouncement(const Announcement& announcement);
// None for a record shorter than 192 bytes. A name length reaching past the name's field is cut to it.
std::optional<Announcement> DecodeAnnouncement(std::span<const std::uint8_t> record);

// Kinds whose announcements create nothing.
bool IsIgnoredAnnouncementKind(std::uint16_t kind);

}  // namespace kyt::console
