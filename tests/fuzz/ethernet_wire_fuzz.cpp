// libFuzzer target for the Ethernet DMX decoders (pool packets, ShowNet, Pathport, run-length
// tokens): nothing may read outside its input or write outside its output, and what decodes must
// survive an encode/decode round trip.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "ethernet_dmx/pathport_datagram.h"
#include "ethernet_dmx/pool_packet.h"
#include "ethernet_dmx/run_length.h"
#include "ethernet_dmx/shownet_datagram.h"

namespace {

using namespace kyt;

// Decodes the input as a pool packet and requires its slot window to fit one universe. Only
// packets that carry a whole universe are re-encoded, once uncompressed and once compressed, and
// each encoding must decode back to the same slot values.
void CheckPool(std::span<const std::uint8_t> bytes) {
  const auto packet = DecodePoolPacket(bytes);
  if (!packet) return;
  if (packet->FirstSlot + packet->SlotCount > PoolUniverseSlots) __builtin_trap();
  if (!packet->WholeUniverse()) return;
  for (const bool compressed : {false, true}) {
    const auto again = DecodePoolPacket(EncodePoolUniverse(packet->Group, packet->Universe, packet->Slots, compressed));
    if (!again || again->Slots != packet->Slots) __builtin_trap();
  }
}

void CheckShowNet(std::span<const std::uint8_t> bytes) {
  const auto datagram = DecodeShowNet(bytes);
  if (!datagram) return;
  // One byte longer than the decoder is given. The last byte holds 0xA5 as a guard, so a write
  // past ShowNetMaxEntrySlots shows up here even where AddressSanitizer would not see it inside
  // the vector.
  std::vector<std::uint8_t> out(ShowNetMaxEntrySlots + 1, 0xA5);
  for (const ShowNetEntry& entry : datagram->Entries) {
    // Each entry's data must point into the input itself, not into a copy or past its end.
    if (entry.Data.data() < bytes.data() || entry.Data.data() + entry.Data.size() > bytes.data() + bytes.size())
      __builtin_trap();
    const std::size_t written = DecodeShowNetEntry(entry, std::span(out).first(ShowNetMaxEntrySlots));
    if (written > entry.SlotCount || out[ShowNetMaxEntrySlots] != 0xA5) __builtin_trap();
  }
}

void CheckPathport(std::span<const std::uint8_t> bytes) {
  const auto data = DecodePathport(bytes);
  if (!data) return;
  // A datagram may carry fewer slots than its count announces, but never more.
  if (data->Slots.size() > data->SlotCount) __builtin_trap();
  const std::vector<std::uint8_t> encoded = EncodePathport(data->FirstSlot, data->SlotCount, data->Slots, 0);
  const auto again = DecodePathport(encoded);
  if (!again || again->FirstSlot != data->FirstSlot) __builtin_trap();
  // Only the first min(carried slots, PathportSentSlots) values are compared against the
  // re-decoded datagram.
  const std::size_t kept = std::min<std::size_t>(data->Slots.size(), PathportSentSlots);
  if (!std::equal(data->Slots.begin(), data->Slots.begin() + static_cast<std::ptrdiff_t>(kept), again->Slots.begin()))
    __builtin_trap();
}

void CheckRunLength(std::span<const std::uint8_t> bytes) {
  // Decodes the raw input as tokens into a full 512-slot buffer. The result is unused; this pass
  // only gives the sanitizers a chance to catch reads or writes out of bounds.
  std::array<std::uint8_t, 512> decoded{};
  DecodeRunLength(bytes, decoded);
  // The input taken as slots must come back from its own encoding.
  const auto slots = bytes.first(std::min(bytes.size(), ShowNetMaxEntrySlots));
  // Sized at two token bytes per slot. An encoder that returns no length for that room traps. An
  // empty input gives zero slots and an empty token buffer.
  std::vector<std::uint8_t> tokens(2 * slots.size());
  const auto length = EncodeRunLength(slots, tokens);
  if (!length) __builtin_trap();
  std::vector<std::uint8_t> back(slots.size());
  if (DecodeRunLength(std::span(tokens).first(*length), back) != slots.size() ||
      !std::equal(back.begin(), back.end(), slots.begin()))
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  CheckPool(bytes);
  CheckShowNet(bytes);
  CheckPathport(bytes);
  CheckRunLength(bytes);
  return 0;
}
