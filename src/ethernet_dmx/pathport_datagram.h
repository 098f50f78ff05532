#pragma once
// Pathport datagrams on the group 239.255.237.1, port 3792: one range of slots in a flat address
// space. Constants, layout and pure encode/decode functions; every u16 field is big-endian.
//
// Sent (format 1, always 544 bytes):
//   0 ED | 1 01 | 2 02 00 | 4 counter | 6 ten zero bytes | 16 destination 239.255.237.1
//   20 01 00 (DMX data) | 22 02 08 (520) | 24 01 01 | 26 slot count | 28 00 00
//   30 first flat slot address | 32 512 slot bytes
// Received, told apart by byte 1:
//   format 0: u16 at 12 is 0x0100; first address at 26, slot count at 22, slots from 28
//   format 1: u16 at 20 is 0x0100; first address at 30, slot count at 26, slots from 32
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ipv4_address.h"

namespace kyt {

inline constexpr platform::Ipv4Address PathportGroup{239, 255, 237, 1};
inline constexpr std::uint16_t PathportPort = 3792;
inline constexpr std::size_t PathportDatagramSize = 544;
// Shorter datagrams are not looked at.
inline constexpr std::size_t PathportMinLength = 24;
inline constexpr std::size_t PathportSentSlots = 512;

// The datagram for slotCount slots from flat address firstSlot; only the first 512 of `slots` (and
// no more than slotCount) are copied, the rest of the slot field stays zero.
std::vector<std::uint8_t> EncodePathport(std::uint16_t firstSlot, std::uint16_t slotCount,
                                         std::span<const std::uint8_t> slots, std::uint16_t counter);

struct PathportData {
  std::uint16_t FirstSlot = 0;
  std::uint16_t SlotCount = 0;             // as declared
  std::span<const std::uint8_t> Slots;     // those the datagram holds, at most SlotCount
};

// DMX data in format 0 or 1; none for other formats and for a datagram that ends before the
// fields its format places (nothing beyond the datagram is read).
std::optional<PathportData> DecodePathport(std::span<const std::uint8_t> datagram);

}  // namespace kyt
