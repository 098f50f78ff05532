// libFuzzer target for the console link's packet readers (header, reply, connect request,
// announcement, data record, command, stream chunk) and node text: nothing may read outside its
// input, what decodes must read back the same after it is encoded again, and chunks fed to a
// reassembly never make it hold more than its limits.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "console/announcement.h"
#include "console/console_payloads.h"
#include "console/ipx_address.h"
#include "console/packet_layout.h"
#include "console/stream_reassembly.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt::console;
  const std::span<const std::uint8_t> packet(data, size);

  if (const auto header = DecodeHeader(packet); header && DecodeHeader(EncodeHeader(*header)) != header)
    __builtin_trap();
  if (const auto reply = DecodeReply(packet); reply && DecodeReply(EncodeReply(*reply)) != reply) __builtin_trap();
  if (const auto request = DecodeConnectRequest(packet);
      request && DecodeConnectRequest(EncodeConnectRequest(*request)) != request)
    __builtin_trap();

  if (const auto announcement = DecodeAnnouncement(packet);
      announcement && announcement->Name.size() > 24)  // the name field holds 24 characters
    __builtin_trap();
  if (const auto record = DecodeDataRecord(packet);
      record && (record->Payload.data() < data || record->Payload.data() + record->Payload.size() > data + size))
    __builtin_trap();
  if (const auto header = DecodeHeader(packet); header) {
    if (const auto command = DecodeCommandPacket(packet);
        command && DecodeCommandPacket(EncodeCommandPacket(*header, *command)) != command)
      __builtin_trap();
  }

  // The input cut into chunk payloads, fed to a small reassembly.
  StreamReassembly streams({.MaxStreams = 2, .MaxBytes = 2 * kChunkDataSize});
  for (std::size_t at = 0; at < size; at += kChunkPayloadSize) {
    const auto chunk = DecodeChunk(packet.subspan(at));
    if (!chunk) continue;
    if (chunk->Data.size() > kChunkDataSize) __builtin_trap();
    std::optional<CompletedStream> completed;
    streams.Add(*chunk, completed);
    if (streams.OpenStreams() > 2 || streams.HeldBytes() > 2 * kChunkDataSize) __builtin_trap();
  }

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto node = ParseNodeText(text); node && ParseNodeText(NodeText(*node)) != node) __builtin_trap();
  return 0;
}
