/*
 * Writes and reads the fixed byte layouts of the link's control packets with the platform byte
 * writer and reader. Every layout begins with the same 12 bytes (sequence, link id, type, marker
 * 1, channel), written by one helper. The header decoder therefore reuses DecodeReply and reads
 * only the sender's node after it. The connect request carries its target as hexadecimal text and
 * the channel number at a fixed offset.
 */
#include "console/packet_layout.h"

#include <string>

#include "platform/byte_io.h"

namespace kyt::console {
namespace {

// Byte 7 of every packet.
constexpr std::uint8_t kMarker = 1;
// Byte 28 of a connect request holds the channel number; bytes 24..27 and 29 stay zero.
constexpr std::size_t kChannelNumberOffset = 28;

// The first 12 bytes shared by every layout.
void WriteCommon(platform::ByteWriter& writer, std::uint16_t sequence, std::uint32_t linkId, std::uint8_t type,
                 std::uint32_t channel) {
  writer.U16Le(sequence);
  writer.U32Le(linkId);
  writer.U8(type);
  writer.U8(kMarker);
  // 2 + 4 + 1 + 1 + 4 = 12 bytes, which is kReplySize.
  writer.U32Le(channel);
}

}  // namespace

std::array<std::uint8_t, kHeaderSize> EncodeHeader(const PacketHeader& header) {
  platform::ByteWriter writer(kHeaderSize);
  WriteCommon(writer, header.Sequence, header.LinkId, header.Type, header.PeerChannel);
  // The node fills bytes 12..17, completing the 18-byte header.
  writer.Bytes(header.SenderNode);
  return std::move(writer).TakeArray<kHeaderSize>();
}

std::optional<PacketHeader> DecodeHeader(std::span<const std::uint8_t> packet) {
  // The first 12 bytes are laid out as a reply; the sender's node follows them.
  const std::optional<Reply> common = DecodeReply(packet);
  if (!common) return std::nullopt;
  platform::ByteReader reader(packet.subspan(kReplySize));
  PacketHeader header{common->Sequence, common->LinkId, common->Type, common->Channel, {}};
  reader.CopyTo(header.SenderNode);
  if (!reader.Ok()) return std::nullopt;
  return header;
}

std::array<std::uint8_t, kReplySize> EncodeReply(const Reply& reply) {
  platform::ByteWriter writer(kReplySize);
  WriteCommon(writer, reply.Sequence, reply.LinkId, reply.Type, reply.Channel);
  return std::move(writer).TakeArray<kReplySize>();
}

std::optional<Reply> DecodeReply(std::span<const std::uint8_t> packet) {
  platform::ByteReader reader(packet);
  Reply reply;
  reply.Sequence = reader.U16Le();
  reply.LinkId = reader.U32Le();
  reply.Type = reader.U8();
  // The marker byte is skipped, not checked, so any value there is accepted.
  reader.Skip(1);
  reply.Channel = reader.U32Le();
  if (!reader.Ok()) return std::nullopt;
  return reply;
}

std::array<std::uint8_t, kConnectRequestSize> EncodeConnectRequest(const ConnectRequest& request) {
  platform::ByteWriter writer(kConnectRequestSize);
  WriteCommon(writer, 0, request.LinkId, static_cast<std::uint8_t>(PacketType::ConnectRequest), 0);
  const std::string target = NodeText(request.Target);
  writer.Bytes({reinterpret_cast<const std::uint8_t*>(target.data()), target.size()});
  // The 12 hexadecimal characters fill bytes 12..23; zeros then run up to byte 28.
  writer.Zeros(kChannelNumberOffset - writer.Size());
  writer.U8(request.ChannelNumber);
  writer.Zeros(kConnectRequestSize - writer.Size());
  return std::move(writer).TakeArray<kConnectRequestSize>();
}

std::optional<ConnectRequest> DecodeConnectRequest(std::span<const std::uint8_t> packet) {
  // The size check comes first, so reading byte 28 directly below stays inside the packet.
  if (packet.size() < kConnectRequestSize) return std::nullopt;
  platform::ByteReader reader(packet);
  reader.Skip(2);
  ConnectRequest request;
  request.LinkId = reader.U32Le();
  if (reader.U8() != static_cast<std::uint8_t>(PacketType::ConnectRequest)) return std::nullopt;
  // Skips the marker and the 4-byte channel field, which a request leaves at 0.
  reader.Skip(5);
  const auto targetText = reader.Bytes(2 * request.Target.size());
  const auto target = ParseNodeText({reinterpret_cast<const char*>(targetText.data()), targetText.size()});
  if (!target) return std::nullopt;
  request.Target = *target;
  request.ChannelNumber = packet[kChannelNumberOffset];
  return request;
}

}  // namespace kyt::console
