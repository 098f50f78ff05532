#pragma once
// The DMX pool on UDP: sixteen multicast groups on one port, each datagram holding one universe,
// or a run of slots of one, tagged with a group and a universe number. Constants, layouts and pure
// encode/decode functions; all multi-byte fields are little-endian.
//
//   offset  type 3 (raw universe)   type 9 (slot run)     type 10 (compressed universe)
//   0       3                       9                     10               (u16)
//   2       group                   group                 group
//   3       universe (low byte)     universe              universe
//   4       port index             0                     0
//   5       512 slots               1                     0
//   6                               first slot (u16)      first slot, 0 (u16)
//   8                               slot count n (u16)    slot count, 512 (u16)
//   10                              n slots               encoded length e (u16)
//   12                                                    e bytes of run-length tokens
//   length  517                     n + 10                e + 12
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/ipv4_address.h"

namespace kyt {

inline constexpr std::uint16_t PoolPort = 37900;
inline constexpr int PoolGroupCount = 16;
inline constexpr std::size_t PoolUniverseSlots = 512;
inline constexpr std::size_t PoolRawUniverseSize = 517;
inline constexpr std::size_t PoolRawSlotsOffset = 5;
inline constexpr std::size_t PoolSlotRunHeaderSize = 10;
inline constexpr std::size_t PoolCompressedHeaderSize = 12;

enum class PoolPacketType : std::uint16_t {
  RawUniverse = 3,
  SlotRun = 9,
  CompressedUniverse = 10,
};

// The multicast group of a pool group, 237.1.2.1 for group 0 to 237.1.2.16 for group 15. Only the
// low four bits choose it: group 17 goes to 237.1.2.2.
constexpr platform::Ipv4Address PoolGroupAddress(std::uint16_t group) {
  return platform::Ipv4Address(237, 1, 2, static_cast<std::uint8_t>((group & 0x0F) + 1));
}

using PoolSlots = std::span<const std::uint8_t, PoolUniverseSlots>;

// Type 3: the 512 slots as they are; a node puts the number of its port in portIndex.
std::vector<std::uint8_t> EncodePoolRawUniverse(std::uint8_t group, std::uint8_t universe, std::uint8_t portIndex,
                                                PoolSlots slots);
// Type 10, when the run-length encoding of the slots is shorter than 512 bytes; none otherwise.
std::optional<std::vector<std::uint8_t>> EncodePoolCompressedUniverse(std::uint8_t group, std::uint8_t universe,
                                                                      PoolSlots slots);
// A whole universe as it goes out: compressed when allowed and shorter, raw otherwise.
std::vector<std::uint8_t> EncodePoolUniverse(std::uint8_t group, std::uint8_t universe, PoolSlots slots,
                                             bool compressionAllowed);
// Type 9: slots.size() slots (at most 512; more are cut) from firstSlot on.
std::vector<std::uint8_t> EncodePoolSlotRun(std::uint8_t group, std::uint8_t universe, std::uint16_t firstSlot,
                                            std::span<const std::uint8_t> slots);

struct PoolPacket {
  PoolPacketType Type = PoolPacketType::RawUniverse;
  std::uint8_t Group = 0;
  std::uint8_t Universe = 0;
  std::uint8_t PortIndex = 0;
  // The slots carried lie in Slots[FirstSlot, FirstSlot + SlotCount); the rest are 0. A whole
  // universe carries slots 0 to 511.
  std::uint16_t FirstSlot = 0;
  std::uint16_t SlotCount = 0;
  std::array<std::uint8_t, PoolUniverseSlots> Slots{};

  bool WholeUniverse() const { return Type != PoolPacketType::SlotRun; }
  std::span<const std::uint8_t> Carried() const { return std::span(Slots).subspan(FirstSlot, SlotCount); }
};

// A pool datagram of type 3 (at least 517 bytes), 9 (at least its 10-byte header) or 10 (at least
// its 12-byte header); anything else gives none. Nothing outside the datagram is read: a type 10
// whose tokens decode to fewer than 512 slots leaves the rest at 0, its declared length counts
// only as far as the datagram reaches, and exactly 512 bytes of data are raw slots. A slot run
// keeps the slots the datagram holds, up to its count and the end of the universe.
std::optional<PoolPacket> DecodePoolPacket(std::span<const std::uint8_t> datagram);

}  // namespace kyt
