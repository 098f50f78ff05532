#pragma once
// What console connections put after the 18-byte packet header: the data packet (commands with a
// payload on the data channel), the 30-byte command packet, and the payloads carried in data
// packets (stream chunks, strings, name pairs), plus the data record a receiver keeps (the packet
// from byte 12 on: the sender's node, then the data fields). Little-endian; texts in a single-byte
// code page (ASCII kept, anything else sent as '?'). Decoders refuse what their layout does not
// hold; nothing is read past the bytes given.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/packet_layout.h"

namespace kyt::console {

inline constexpr std::uint8_t kDataMarker = 0xFC;
inline constexpr std::size_t kDataFieldsSize = 32;      // header and data fields before the payload
inline constexpr std::size_t kQueuedDataSize = 546;     // data channel slot
inline constexpr std::size_t kMaxDataPayload = kQueuedDataSize - kDataFieldsSize;
inline constexpr std::size_t kCommandPacketSize = 30;   // command channel slot
inline constexpr std::size_t kRecordOffset = 12;        // a data record starts at the sender's node
inline constexpr std::size_t kDataRecordSize = kQueuedDataSize - kRecordOffset;  // 534

struct DataFields {
  std::uint32_t ObjectId = 0;
  std::uint16_t Kind = 0;
  std::uint16_t Extra = 0;
};

// A data packet: the header, then the data fields and the payload (at most kMaxDataPayload bytes).
// `padTo` pads with zeros up to that size (a queued packet fills its slot).
std::vector<std::uint8_t> EncodeDataPacket(const PacketHeader& header, const DataFields& fields,
                                           std::span<const std::uint8_t> payload, std::size_t padTo = 0);

struct DataRecord {
  IpxNode Sender{};
  DataFields Fields;
  std::span<const std::uint8_t> Payload;  // within the record given
};
// Reads a data record (the packet from byte 12 on); none when the marker is missing or the
// payload length passes the end.
std::optional<DataRecord> DecodeDataRecord(std::span<const std::uint8_t> record);

struct Command {
  std::uint32_t Code = 0;
  std::uint16_t Value1 = 0;
  std::uint16_t Value2 = 0;
  std::uint32_t Value3 = 0;

  bool operator==(const Command&) const = default;
};
std::array<std::uint8_t, kCommandPacketSize> EncodeCommandPacket(const PacketHeader& header, const Command& command);
std::optional<Command> DecodeCommandPacket(std::span<const std::uint8_t> packet);

// ---- stream chunks ----
inline constexpr std::size_t kChunkDataSize = 490;
inline constexpr std::size_t kChunkPayloadSize = 501;

struct StreamChunk {
  std::uint32_t ObjectId = 0;
  bool Last = false;
  std::uint16_t Index = 0;
  std::uint16_t StreamId = 0;
  std::vector<std::uint8_t> Data;  // at most kChunkDataSize bytes
};
std::array<std::uint8_t, kChunkPayloadSize> EncodeChunk(const StreamChunk& chunk);
// None when the payload is short or its chunk length is above 490.
std::optional<StreamChunk> DecodeChunk(std::span<const std::uint8_t> payload);
// How many chunks a stream of this size takes: at least one, a stream of k × 490 bytes k.
std::size_t ChunkCount(std::size_t streamSize);

// ---- strings and name pairs ----
inline constexpr std::size_t kStringPayloadSize = 260;
inline constexpr std::size_t kMaxStringLength = 255;
inline constexpr std::size_t kNamePairPayloadSize = 60;
inline constexpr std::size_t kMaxPairNameLength = 24;

// Longer texts are cut to their field.
std::array<std::uint8_t, kStringPayloadSize> EncodeStringPayload(std::uint32_t value, std::string_view text);

struct NamePair {
  std::uint32_t Value1 = 0;
  std::uint32_t Value2 = 0;
  std::uint16_t Value3 = 0;
  std::string First;
  std::string Second;
};
std::array<std::uint8_t, kNamePairPayloadSize> EncodeNamePair(const NamePair& pair);

// The single-byte text a console reads: ASCII kept, anything else '?', cut to `most` bytes.
std::string SingleByteText(std::string_view utf8, std::size_t most);

}  // namespace kyt::console
