#pragma once
// ShowNet datagrams (UDP broadcast, data on port 2501): up to four entries, each a range of slots
// in one flat address space, whose data is run-length tokens or, when exactly 512 bytes long, raw
// slots. Constants, layout and pure encode/decode functions; u16 fields are little-endian except
// the packet counter.
//
//   offset  size  field
//   0       2     signature 80 8F
//   2       4     sender IPv4 address (network order)
//   6       8     start address of entries 0..3 (1-based flat slot address; 0: no entry)
//   14      8     slot count of entries 0..3
//   22      10    data index 0..4: entry i's data runs from 36 + index i to 36 + index i+1
//   32      2     packet counter, big-endian
//   34      4     00 00 00 08
//   38      9     name, zero-padded
//   47            entry data
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ipv4_address.h"

namespace kyt {

inline constexpr std::uint16_t ShowNetDataPort = 2501;
inline constexpr std::uint16_t ShowNetStatusPort = 2510;
inline constexpr std::size_t ShowNetEntryCount = 4;
inline constexpr std::size_t ShowNetHeaderSize = 47;
// Shorter datagrams are not taken.
inline constexpr std::size_t ShowNetMinLength = 48;
// The most slots one entry writes.
inline constexpr std::size_t ShowNetMaxEntrySlots = 2048;
inline constexpr std::string_view ShowNetSenderName = "VornNet";

// Slots as this system sends them: entry 0 starts at flat address firstSlot + 1 (firstSlot is
// 0-based) and holds the slots (at most 512; a block sends its 512), its data their run-length
// encoding or, when that is not shorter than 512 bytes, the slots raw in a 512-byte field.
std::vector<std::uint8_t> EncodeShowNetBlock(std::uint16_t firstSlot, std::span<const std::uint8_t> slots,
                                             std::uint16_t counter);

struct ShowNetEntry {
  std::uint16_t StartAddress = 0;  // 1-based
  std::uint16_t SlotCount = 0;
  std::span<const std::uint8_t> Data;  // inside the decoded datagram
};

struct ShowNetDatagram {
  platform::Ipv4Address Sender;
  std::uint16_t Counter = 0;
  // The entries with a start address whose data lies inside the datagram, in entry order. An entry
  // whose data indexes run backwards or past the datagram's end is left out.
  std::vector<ShowNetEntry> Entries;
};

// A datagram of at least 48 bytes; the view refers to the given bytes.
std::optional<ShowNetDatagram> DecodeShowNet(std::span<const std::uint8_t> datagram);

// Decodes an entry's data into `out` (at most 2048 slots are of use); answers how many slots it
// holds, at most the entry's slot count. Slots the data does not reach are not written.
std::size_t DecodeShowNetEntry(const ShowNetEntry& entry, std::span<std::uint8_t> out);

// The strict sender check: the address field names the sender, as it is or with its two 16-bit
// halves exchanged.
bool ShowNetSenderMatches(platform::Ipv4Address field, platform::Ipv4Address sender);

}  // namespace kyt
