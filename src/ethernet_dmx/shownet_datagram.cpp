/*
 * Encodes one block as a ShowNet datagram with a single entry. Decodes received datagrams into
 * entries that view the datagram's own bytes. DecodeShowNetEntry turns an entry's data into slots
 * through the shared run-length code. ShowNetSenderMatches backs the strict sender check.
 */
#include "ethernet_dmx/shownet_datagram.h"

#include <algorithm>

#include "ethernet_dmx/run_length.h"
#include "platform/byte_io.h"

namespace kyt {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

constexpr std::array<std::uint8_t, 2> ShowNetSignature{0x80, 0x8F};
constexpr std::array<std::uint8_t, 4> Marker{0x00, 0x00, 0x00, 0x08};
constexpr std::size_t NameFieldSize = 9;
constexpr std::size_t DataIndexBase = 36;
// Data indexes count from byte 36, so data that starts right after the 47-byte header has index
// 11.
constexpr std::uint16_t FirstDataIndex = ShowNetHeaderSize - DataIndexBase;

}  // namespace

std::vector<std::uint8_t> EncodeShowNetBlock(std::uint16_t firstSlot, std::span<const std::uint8_t> slots,
                                             std::uint16_t counter) {
  slots = slots.first(std::min(slots.size(), RawUniverseDataLength));
  // Holding only 511 bytes forces raw output once the tokens would need 512 or more.
  std::array<std::uint8_t, RawUniverseDataLength - 1> tokens;
  const std::optional<std::size_t> encoded = EncodeRunLength(slots, tokens);
  // Raw slots when the tokens would not be shorter: then the data is exactly 512 bytes.
  std::array<std::uint8_t, RawUniverseDataLength> raw{};
  // Fewer than 512 slots are zero-padded, so raw data is always the exact 512 bytes that receivers
  // read as raw.
  std::copy_n(slots.begin(), std::min(slots.size(), raw.size()), raw.begin());
  const std::span<const std::uint8_t> data =
      encoded ? std::span<const std::uint8_t>(tokens).first(*encoded) : std::span<const std::uint8_t>(raw);

  ByteWriter out(ShowNetHeaderSize + data.size());
  out.Bytes(ShowNetSignature);
  // The sender address field is written as zero.
  out.U32Be(0);
  out.U16Le(static_cast<std::uint16_t>(firstSlot + 1));
  // Start addresses 0 for entries 1 to 3 mark them as absent.
  out.Zeros(6);
  out.U16Le(static_cast<std::uint16_t>(slots.size()));
  out.Zeros(6);
  out.U16Le(FirstDataIndex);
  // Example: 12 bytes of tokens give index 1 = 23, so entry 0's data is bytes 47 to 58.
  out.U16Le(static_cast<std::uint16_t>(FirstDataIndex + data.size()));
  // Indexes 2 to 4 are zero; the entries they would bound have start 0 and are skipped.
  out.Zeros(6);
  out.U16Be(counter);
  out.Bytes(Marker);
  out.Bytes(std::span(reinterpret_cast<const std::uint8_t*>(ShowNetSenderName.data()), ShowNetSenderName.size()));
  // The name field is always 9 bytes.
  out.Zeros(NameFieldSize - ShowNetSenderName.size());
  out.Bytes(data);
  return std::move(out).Take();
}

std::optional<ShowNetDatagram> DecodeShowNet(std::span<const std::uint8_t> datagram) {
  // The 47-byte header plus at least one data byte.
  if (datagram.size() < ShowNetMinLength) return std::nullopt;
  ByteReader in(datagram);
  in.Skip(ShowNetSignature.size());
  ShowNetDatagram decoded;
  decoded.Sender = platform::Ipv4Address(in.U32Be());
  std::array<std::uint16_t, ShowNetEntryCount> starts{};
  std::array<std::uint16_t, ShowNetEntryCount> counts{};
  std::array<std::uint16_t, ShowNetEntryCount + 1> indexes{};
  for (auto& start : starts) start = in.U16Le();
  for (auto& count : counts) count = in.U16Le();
  for (auto& index : indexes) index = in.U16Le();
  decoded.Counter = in.U16Be();
  // Rejects the datagram if any header read ran short.
  if (!in.Ok()) return std::nullopt;
  for (std::size_t i = 0; i < ShowNetEntryCount; ++i) {
    // A start address of 0 means no entry.
    if (starts[i] == 0) continue;
    const std::size_t begin = DataIndexBase + indexes[i];
    const std::size_t end = DataIndexBase + indexes[i + 1];
    // Indexes are 16-bit values added in size_t, so nothing overflows. Equal indexes give an entry
    // with empty data.
    if (end < begin || end > datagram.size()) continue;
    decoded.Entries.push_back({starts[i], counts[i], datagram.subspan(begin, end - begin)});
  }
  return decoded;
}

std::size_t DecodeShowNetEntry(const ShowNetEntry& entry, std::span<std::uint8_t> out) {
  // Example: a slot count of 100 with 512 raw bytes copies only 100 slots.
  const std::size_t limit = std::min({out.size(), ShowNetMaxEntrySlots, std::size_t{entry.SlotCount}});
  return DecodeUniverseData(entry.Data, out.first(limit));
}

bool ShowNetSenderMatches(platform::Ipv4Address field, platform::Ipv4Address sender) {
  const std::uint32_t value = field.ToUint32();
  // Exchanging the 16-bit halves makes a field holding c.d.a.b match the sender a.b.c.d.
  const std::uint32_t swapped = value << 16 | value >> 16;
  return field == sender || platform::Ipv4Address(swapped) == sender;
}

}  // namespace kyt
