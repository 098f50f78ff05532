/*
 * Builds and parses pool datagrams with ByteWriter and ByteReader. Every encoder writes the same
 * four-byte prefix through WriteAddressing. EncodePoolUniverse tries the compressed form and falls
 * back to raw. DecodePoolPacket reads the five-byte prefix shared by all types and then branches
 * on the type value.
 */
#include "ethernet_dmx/pool_packet.h"

#include <algorithm>

#include "ethernet_dmx/run_length.h"
#include "platform/byte_io.h"

namespace kyt {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

// Writes bytes 0 to 3, which every type shares: the type (little-endian), the group and the
// universe.
void WriteAddressing(ByteWriter& out, PoolPacketType type, std::uint8_t group, std::uint8_t universe) {
  out.U16Le(static_cast<std::uint16_t>(type));
  out.U8(group);
  out.U8(universe);
}

}  // namespace

std::vector<std::uint8_t> EncodePoolRawUniverse(std::uint8_t group, std::uint8_t universe, std::uint8_t portIndex,
                                                PoolSlots slots) {
  ByteWriter out(PoolRawUniverseSize);
  WriteAddressing(out, PoolPacketType::RawUniverse, group, universe);
  out.U8(portIndex);
  out.Bytes(slots);
  return std::move(out).Take();
}

std::optional<std::vector<std::uint8_t>> EncodePoolCompressedUniverse(std::uint8_t group, std::uint8_t universe,
                                                                      PoolSlots slots) {
  // Only an encoding shorter than the raw slots is worth sending.
  std::array<std::uint8_t, PoolUniverseSlots - 1> tokens;
  // tokens holds 511 bytes, so an encoding that needs 512 or more gives none and the caller sends
  // raw instead. Example: 512 equal slots take 12 bytes, a 24-byte datagram; 512 slots that all
  // differ would need 517 bytes and get none.
  const std::optional<std::size_t> length = EncodeRunLength(slots, tokens);
  if (!length) return std::nullopt;
  ByteWriter out(PoolCompressedHeaderSize + *length);
  WriteAddressing(out, PoolPacketType::CompressedUniverse, group, universe);
  // Bytes 4 and 5 are zero, the first slot is 0 and the slot count is 512, so the encoded length
  // lands at offset 10 and the tokens start at 12.
  out.Zeros(2);
  out.U16Le(0);
  out.U16Le(static_cast<std::uint16_t>(PoolUniverseSlots));
  out.U16Le(static_cast<std::uint16_t>(*length));
  out.Bytes(std::span(tokens).first(*length));
  return std::move(out).Take();
}

std::vector<std::uint8_t> EncodePoolUniverse(std::uint8_t group, std::uint8_t universe, PoolSlots slots,
                                             bool compressionAllowed) {
  if (compressionAllowed) {
    if (auto compressed = EncodePoolCompressedUniverse(group, universe, slots)) return std::move(*compressed);
  }
  // This is also the fallback when compression is allowed but does not shorten the data. Port
  // index 0 is used here.
  return EncodePoolRawUniverse(group, universe, 0, slots);
}

std::vector<std::uint8_t> EncodePoolSlotRun(std::uint8_t group, std::uint8_t universe, std::uint16_t firstSlot,
                                            std::span<const std::uint8_t> slots) {
  // Example: 600 slots are cut to 512, which gives a datagram of 522 bytes.
  const auto carried = slots.first(std::min(slots.size(), PoolUniverseSlots));
  ByteWriter out(PoolSlotRunHeaderSize + carried.size());
  WriteAddressing(out, PoolPacketType::SlotRun, group, universe);
  out.U8(0);
  out.U8(1);
  out.U16Le(firstSlot);
  out.U16Le(static_cast<std::uint16_t>(carried.size()));
  out.Bytes(carried);
  return std::move(out).Take();
}

std::optional<PoolPacket> DecodePoolPacket(std::span<const std::uint8_t> datagram) {
  ByteReader in(datagram);
  PoolPacket packet;
  const std::uint16_t type = in.U16Le();
  packet.Group = in.U8();
  packet.Universe = in.U8();
  // For types 9 and 10 this is the fixed 0 byte at offset 4.
  packet.PortIndex = in.U8();
  if (!in.Ok()) return std::nullopt;
  switch (static_cast<PoolPacketType>(type)) {
    case PoolPacketType::RawUniverse:
      // The raw slots start at offset 5, so the datagram needs the full 517 bytes.
      if (datagram.size() < PoolRawUniverseSize) return std::nullopt;
      in.CopyTo(packet.Slots);
      packet.SlotCount = static_cast<std::uint16_t>(PoolUniverseSlots);
      break;
    case PoolPacketType::SlotRun: {
      // Skips byte 5 without checking it.
      in.U8();
      const std::uint16_t first = in.U16Le();
      const std::uint16_t count = in.U16Le();
      if (!in.Ok()) return std::nullopt;
      // Clamping keeps the subspan inside Slots. Example: first 500, count 40 and 40 bytes present
      // give kept = 12, which fills Slots[500..511]. First 600 becomes 512 and keeps nothing.
      packet.FirstSlot = std::min(first, static_cast<std::uint16_t>(PoolUniverseSlots));
      const std::size_t kept = std::min({std::size_t{count}, in.Remaining(), PoolUniverseSlots - packet.FirstSlot});
      in.CopyTo(std::span(packet.Slots).subspan(packet.FirstSlot, kept));
      packet.SlotCount = static_cast<std::uint16_t>(kept);
      break;
    }
    case PoolPacketType::CompressedUniverse: {
      // Skips bytes 5 to 9, so the declared first slot and slot count are not used; the length at
      // offset 10 is the only field read.
      in.Skip(5);
      const std::uint16_t declared = in.U16Le();
      if (!in.Ok()) return std::nullopt;
      // A length past the datagram is cut to the bytes that remain. DecodeUniverseData reads
      // exactly 512 bytes as raw slots.
      DecodeUniverseData(in.Bytes(std::min<std::size_t>(declared, in.Remaining())), packet.Slots);
      packet.SlotCount = static_cast<std::uint16_t>(PoolUniverseSlots);
      break;
    }
    default:
      return std::nullopt;
  }
  // The type is set only once one of the three known cases has been accepted.
  packet.Type = static_cast<PoolPacketType>(type);
  return packet;
}

}  // namespace kyt
