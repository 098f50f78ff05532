/*
 * Turns console packets and data-packet payloads into bytes and back, field by field, with the
 * platform byte writer and reader. Each encoder sizes its writer up front and returns either a
 * fixed-size array or, for data packets, a vector padded to the caller's slot size. Decoders read
 * fields in the same order the matching encoder writes them. They give none when the reader
 * reports a read past the input, or when a marker or length fails its check. Texts go through
 * SingleByteText before they are placed into fixed, zero-padded fields.
 */
#include "console/console_payloads.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace kyt::console {
namespace {

// Writes the text, then zeros up to `field` bytes. The text must be no longer than the field; each
// caller ensures this by first cutting it with SingleByteText to the same size.
void WriteText(platform::ByteWriter& writer, std::string_view text, std::size_t field) {
  writer.Bytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  writer.Zeros(field - text.size());
}

}  // namespace

std::vector<std::uint8_t> EncodeDataPacket(const PacketHeader& header, const DataFields& fields,
                                           std::span<const std::uint8_t> payload, std::size_t padTo) {
  // Longer payloads are cut so the packet never passes its slot: 600 bytes become 514, and 32 +
  // 514 = 546 bytes, which is kQueuedDataSize.
  const std::size_t length = std::min(payload.size(), kMaxDataPayload);
  platform::ByteWriter writer(std::max(padTo, kDataFieldsSize + length));
  writer.Bytes(EncodeHeader(header));
  writer.U8(kDataMarker);
  writer.U32Le(fields.ObjectId);
  writer.U16Le(static_cast<std::uint16_t>(length));
  // Bytes 25..27 stay zero. The 18-byte header plus marker, id, length, gap, kind and extra make
  // the 32 bytes of kDataFieldsSize.
  writer.Zeros(3);
  writer.U16Le(fields.Kind);
  writer.U16Le(fields.Extra);
  writer.Bytes(payload.first(length));
  // Pads a short packet to its slot: padTo 546 with a 10-byte payload gives 42 written bytes and
  // 504 zeros. A padTo below the packet's size adds nothing.
  if (writer.Size() < padTo) writer.Zeros(padTo - writer.Size());
  return std::move(writer).Take();
}

std::optional<DataRecord> DecodeDataRecord(std::span<const std::uint8_t> record) {
  platform::ByteReader reader(record);
  DataRecord decoded;
  reader.CopyTo(decoded.Sender);
  // With the current constants this skip is 18 - 12 - 6 = 0, so the marker follows the node
  // directly.
  reader.Skip(kHeaderSize - kRecordOffset - decoded.Sender.size());
  if (reader.U8() != kDataMarker) return std::nullopt;
  decoded.Fields.ObjectId = reader.U32Le();
  const std::uint16_t length = reader.U16Le();
  reader.Skip(3);
  decoded.Fields.Kind = reader.U16Le();
  decoded.Fields.Extra = reader.U16Le();
  // The payload span points into `record`, so the record must outlive the result. A length that
  // passes the end makes the Ok check below fail.
  decoded.Payload = reader.Bytes(length);
  if (!reader.Ok()) return std::nullopt;
  return decoded;
}

std::array<std::uint8_t, kCommandPacketSize> EncodeCommandPacket(const PacketHeader& header, const Command& command) {
  platform::ByteWriter writer(kCommandPacketSize);
  writer.Bytes(EncodeHeader(header));
  writer.U32Le(command.Code);
  writer.U16Le(command.Value1);
  writer.U16Le(command.Value2);
  writer.U32Le(command.Value3);
  return std::move(writer).TakeArray<kCommandPacketSize>();
}

std::optional<Command> DecodeCommandPacket(std::span<const std::uint8_t> packet) {
  platform::ByteReader reader(packet);
  // The header is skipped unread, so its type and ids are not checked here.
  reader.Skip(kHeaderSize);
  Command command;
  command.Code = reader.U32Le();
  command.Value1 = reader.U16Le();
  command.Value2 = reader.U16Le();
  command.Value3 = reader.U32Le();
  if (!reader.Ok()) return std::nullopt;
  return command;
}

std::array<std::uint8_t, kChunkPayloadSize> EncodeChunk(const StreamChunk& chunk) {
  const std::size_t length = std::min(chunk.Data.size(), kChunkDataSize);
  platform::ByteWriter writer(kChunkPayloadSize);
  writer.U32Le(chunk.ObjectId);
  writer.U8(chunk.Last ? 1 : 0);
  writer.U16Le(chunk.Index);
  writer.U16Le(static_cast<std::uint16_t>(length));
  writer.U16Le(chunk.StreamId);
  writer.Bytes(std::span(chunk.Data).first(length));
  return std::move(writer).TakeArray<kChunkPayloadSize>();
}

std::optional<StreamChunk> DecodeChunk(std::span<const std::uint8_t> payload) {
  platform::ByteReader reader(payload);
  StreamChunk chunk;
  chunk.ObjectId = reader.U32Le();
  // Only the byte value 1 marks the last chunk; any other value reads as not last.
  chunk.Last = reader.U8() == 1;
  chunk.Index = reader.U16Le();
  const std::uint16_t length = reader.U16Le();
  chunk.StreamId = reader.U16Le();
  // Both length checks come before the data is read, so a declared length over 490 is refused even
  // when the payload holds that many bytes.
  if (!reader.Ok() || length > kChunkDataSize || reader.Remaining() < length) return std::nullopt;
  const auto data = reader.Bytes(length);
  chunk.Data.assign(data.begin(), data.end());
  return chunk;
}

std::size_t ChunkCount(std::size_t streamSize) {
  // Rounds up, with one chunk even for an empty stream: 0 and 490 give 1, 491 gives 2, 980 gives
  // 2.
  return std::max<std::size_t>(1, (streamSize + kChunkDataSize - 1) / kChunkDataSize);
}

std::string SingleByteText(std::string_view utf8, std::size_t most) {
  std::string text;
  // The cut counts output bytes, so each non-ASCII character costs one byte of `most`.
  for (std::size_t i = 0; i < utf8.size() && text.size() < most; ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    // ASCII bytes are copied. A byte with its top two bits set (a UTF-8 lead byte) adds '?', and
    // bytes of the form 10xxxxxx add nothing, so "é" (C3 A9) gives "?".
    if (byte < 0x80) {
      text += static_cast<char>(byte);
    } else if ((byte & 0xC0) == 0xC0) {
      text += '?';  // the first byte of a multi-byte character; its continuation bytes are skipped
    }
  }
  return text;
}

std::array<std::uint8_t, kStringPayloadSize> EncodeStringPayload(std::uint32_t value, std::string_view text) {
  const std::string bytes = SingleByteText(text, kMaxStringLength);
  platform::ByteWriter writer(kStringPayloadSize);
  writer.U32Le(value);
  // The text is at most 255 bytes, so its length fits the byte; the payload is 4 + 1 + 255 = 260
  // bytes.
  writer.U8(static_cast<std::uint8_t>(bytes.size()));
  WriteText(writer, bytes, kMaxStringLength);
  return std::move(writer).TakeArray<kStringPayloadSize>();
}

std::array<std::uint8_t, kNamePairPayloadSize> EncodeNamePair(const NamePair& pair) {
  const std::string first = SingleByteText(pair.First, kMaxPairNameLength);
  const std::string second = SingleByteText(pair.Second, kMaxPairNameLength);
  platform::ByteWriter writer(kNamePairPayloadSize);
  // Layout: 4 + 4 + 2 bytes of values, then each name as a length byte and a 24-byte field, so 10
  // + 25 + 25 = 60 bytes.
  writer.U32Le(pair.Value1);
  writer.U32Le(pair.Value2);
  writer.U16Le(pair.Value3);
  writer.U8(static_cast<std::uint8_t>(first.size()));
  WriteText(writer, first, kMaxPairNameLength);
  writer.U8(static_cast<std::uint8_t>(second.size()));
  WriteText(writer, second, kMaxPairNameLength);
  return std::move(writer).TakeArray<kNamePairPayloadSize>();
}

}  // namespace kyt::console
