/*
 * Builds and parses Pathport DMX datagrams. EncodePathport always writes format 1 at a fixed size,
 * with the slot data padded by zeros. DecodePathport accepts either layout in Formats, chosen by
 * the datagram's second byte. It reads the data kind, slot count and first slot with
 * bounds-checked big-endian reads, then returns a view of the slot bytes.
 */
#include "ethernet_dmx/pathport_datagram.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace kyt {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

constexpr std::uint8_t PathportSignature = 0xED;
constexpr std::uint8_t SentFormat = 1;
constexpr std::uint16_t DmxDataKind = 0x0100;
constexpr std::uint16_t SentDataLength = 520;

// These are the byte offsets of the data kind, slot count, first slot and slot data in each
// datagram format, and the format byte indexes the array.
struct Format {
  std::size_t KindOffset;
  std::size_t CountOffset;
  std::size_t FirstOffset;
  std::size_t SlotsOffset;
};
constexpr Format Formats[] = {{12, 22, 26, 28}, {20, 26, 30, 32}};

std::optional<std::uint16_t> U16BeAt(std::span<const std::uint8_t> datagram, std::size_t offset) {
  // The check keeps subspan from getting an offset past the end; an offset exactly at the end
  // gives an empty span whose read fails, answering none.
  if (offset > datagram.size()) return std::nullopt;
  ByteReader in(datagram.subspan(offset));
  const std::uint16_t value = in.U16Be();
  return in.Ok() ? std::optional(value) : std::nullopt;
}

}  // namespace

std::vector<std::uint8_t> EncodePathport(std::uint16_t firstSlot, std::uint16_t slotCount,
                                         std::span<const std::uint8_t> slots, std::uint16_t counter) {
  // For example, slotCount 100 with 512 slots given copies 100 slots and zero-fills the remaining
  // PathportSentSlots − 100.
  const std::size_t copied = std::min({slots.size(), std::size_t{slotCount}, PathportSentSlots});
  ByteWriter out(PathportDatagramSize);
  out.U8(PathportSignature);
  out.U8(SentFormat);
  out.U8(0x02);
  out.U8(0x00);
  out.U16Be(counter);
  out.Zeros(10);
  out.U32Be(PathportGroup.ToUint32());
  out.U16Be(DmxDataKind);
  out.U16Be(SentDataLength);
  out.U8(0x01);
  out.U8(0x01);
  out.U16Be(slotCount);
  out.Zeros(2);
  out.U16Be(firstSlot);
  out.Bytes(slots.first(copied));
  out.Zeros(PathportSentSlots - copied);
  return std::move(out).Take();
}

std::optional<PathportData> DecodePathport(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < PathportMinLength) return std::nullopt;
  const std::uint8_t format = datagram[1];
  if (format >= std::size(Formats)) return std::nullopt;
  const Format& layout = Formats[format];
  const auto kind = U16BeAt(datagram, layout.KindOffset);
  const auto count = U16BeAt(datagram, layout.CountOffset);
  const auto first = U16BeAt(datagram, layout.FirstOffset);
  // A missing kind compares unequal to DmxDataKind, so any short read rejects the datagram.
  if (kind != DmxDataKind || !count || !first || datagram.size() < layout.SlotsOffset) return std::nullopt;
  const auto slots = datagram.subspan(layout.SlotsOffset);
  // The slots are cut to the stated count; a datagram holding fewer bytes than the count yields
  // only the bytes present.
  return PathportData{*first, *count, slots.first(std::min(slots.size(), std::size_t{*count}))};
}

}  // namespace kyt
