/*
 * Builds the byte commands for the box and reads its replies and input batches, keeping no state
 * between calls. A command starts with its command byte and a byte giving the length of what
 * follows those two; record-based commands fill fixed 64-byte records, one per port for
 * configuration and nine per port for DMX out. Replies are told apart by their first byte,
 * identity replies also by their third. Input batches are runs of 64-byte records, each naming a
 * port, first slot and slot count, copied into per-port universes.
 */
#include "usb_dmx/box_wire.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace kyt::box_wire {
namespace {

constexpr std::uint8_t IdentityFirst = 0;
constexpr std::uint8_t IdentityExtra = 64;
constexpr std::size_t IdentityNameOffset = 23;
constexpr std::size_t ExtraIdentityOffset = 4;
constexpr std::size_t InputHeaderSize = 5;
constexpr std::size_t SetNameSize = 48;
constexpr std::uint8_t PortRecordLength = 4;
constexpr std::uint8_t SetNameLength = 46;
constexpr std::uint8_t FlagNotBypassed = 0x01;
constexpr std::uint8_t FlagTermination = 0x02;

std::vector<std::uint8_t> TwoByteCommand(std::uint8_t command) { return {command, 0}; }

}  // namespace

std::vector<std::uint8_t> HelloCommand() { return TwoByteCommand(cmdHello); }
std::vector<std::uint8_t> StatusQueryCommand() { return TwoByteCommand(cmdStatusQuery); }
std::vector<std::uint8_t> MidiPollCommand() { return TwoByteCommand(cmdMidiPoll); }

std::vector<std::uint8_t> InputRequestCommand(std::uint8_t port) {
  // Seven bytes: command, length 5, port, first slot 0 and slot count 512, both little-endian
  // 16-bit.
  platform::ByteWriter writer(7);
  writer.U8(cmdInputRequest);
  writer.U8(5);
  writer.U8(port);
  writer.U16Le(0);
  writer.U16Le(static_cast<std::uint16_t>(UniverseSlots));
  return std::move(writer).Take();
}

std::vector<std::uint8_t> MidiOutCommand(std::span<const std::uint8_t> bytes) {
  // The count goes in one byte, so at most 255 bytes are sent; 10 bytes give length 11, count 10
  // and 13 bytes in all.
  const std::size_t count = std::min<std::size_t>(bytes.size(), 255);
  platform::ByteWriter writer(count + 3);
  writer.U8(cmdMidiOut);
  writer.U8(static_cast<std::uint8_t>(count + 1));
  writer.U8(static_cast<std::uint8_t>(count));
  writer.Bytes(bytes.first(count));
  return std::move(writer).Take();
}

std::vector<std::uint8_t> SetNameCommand(std::string_view name) {
  // At most 43 characters, so the length byte is at most 44 with the terminating zero.
  const std::string_view kept = name.substr(0, NameLimit);
  platform::ByteWriter writer(SetNameSize);
  writer.U8(cmdSetName);
  writer.U8(SetNameLength);
  writer.U8(0);
  writer.U8(static_cast<std::uint8_t>(kept.size() + 1));  // the zero character counts
  for (char c : kept) writer.U8(static_cast<std::uint8_t>(c));
  // Pads to 48 bytes; four header bytes plus at most 43 characters leave at least one zero as
  // terminator, e.g. "Stage" takes 9 bytes and 39 zeros follow.
  writer.Zeros(SetNameSize - writer.Size());
  return std::move(writer).Take();
}

std::optional<std::vector<std::uint8_t>> PortConfigurationCommand(std::span<const TPortSetting> ports) {
  platform::ByteWriter writer(ports.size() * RecordSize);
  for (std::size_t i = 0; i < ports.size(); ++i) {
    const TPortSetting& port = ports[i];
    // A port with both directions on makes the whole command none; no partial bytes are returned.
    if (port.Output && port.Input) return std::nullopt;
    // Only the second and fourth ports (index 1 and 3) carry the pair's bypass; on the others
    // Bypassed is ignored and the not-bypassed flag is always set.
    const bool pairedPort = i == 1 || i == 3;
    std::uint8_t flags = 0;
    if (!(pairedPort && port.Bypassed)) flags |= FlagNotBypassed;
    if (port.Termination) flags |= FlagTermination;
    writer.U8(cmdPortConfiguration);
    writer.U8(PortRecordLength);
    writer.U8(static_cast<std::uint8_t>(i));
    // Enabled byte, then output byte: output gives 1,1, input 1,0, neither 0,0.
    writer.U8(port.Output || port.Input ? 1 : 0);
    writer.U8(port.Output ? 1 : 0);
    writer.U8(flags);
    writer.Zeros(RecordSize - 6);
  }
  return std::move(writer).Take();
}

void DmxOutCommand(std::uint8_t port, const Universe& slots, DmxOutRecordsBuffer& out) {
  // Zeroing first leaves the unused tail of every record, above all the short last one, at zero.
  out.fill(0);
  for (std::size_t record = 0; record < DmxOutRecords; ++record) {
    const std::size_t first = record * ChunkSlots;
    // Nine records of 59 cover 531 slots; the last starts at 472 and carries min(59, 40) = 40.
    const std::size_t count = std::min(ChunkSlots, UniverseSlots - first);
    std::uint8_t* bytes = out.data() + record * RecordSize;
    bytes[0] = cmdDmxOut;
    bytes[1] = static_cast<std::uint8_t>(count + 3);
    bytes[2] = port;
    // The first slot is written little-endian over bytes 3 and 4.
    bytes[3] = static_cast<std::uint8_t>(first);
    bytes[4] = static_cast<std::uint8_t>(first >> 8);
    std::copy_n(slots.begin() + static_cast<std::ptrdiff_t>(first), count, bytes + 5);
  }
}

TReply ParseReply(std::span<const std::uint8_t> reply) {
  TReply parsed;
  // Fewer than three bytes leaves Type None.
  if (reply.size() < 3) return parsed;
  switch (reply[0]) {
    case rpHello: {
      platform::ByteReader reader(reply.subspan(2));
      parsed.Hello.HelloByte = reader.U8();
      parsed.Hello.Word = reader.U16Le();
      parsed.Hello.Byte = reader.U8();
      // Type is set only if the reader could read all four hello bytes from byte 2 on.
      if (reader.Ok()) parsed.Type = TReply::Kind::Hello;
      break;
    }
    case rpMidi: {
      // The count byte is capped by the bytes present: a 10-byte reply claiming 20 yields 7.
      const std::size_t count = std::min<std::size_t>(reply[2], reply.size() - 3);
      parsed.Midi.assign(reply.begin() + 3, reply.begin() + 3 + static_cast<std::ptrdiff_t>(count));
      parsed.Type = TReply::Kind::Midi;
      break;
    }
    case rpIdentity:
      // A reply of at least 23 bytes holds every field read from byte 5 on; the name runs from
      // byte 23 to the first zero or the reply's end and may be empty.
      if (reply[2] == IdentityFirst && reply.size() >= IdentityNameOffset) {
        platform::ByteReader reader(reply.subspan(5));
        parsed.Identity.ManufacturerId = reader.U16Le();
        parsed.Identity.ProductId = reader.U16Le();
        parsed.Identity.Revision = reader.U16Le();
        reader.Skip(2);
        parsed.Identity.Serial[0] = reader.U32Le();
        parsed.Identity.Serial[1] = reader.U32Le();
        const auto name = reply.subspan(IdentityNameOffset);
        const auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
        parsed.Identity.Name.assign(name.begin(), end);
        parsed.Type = TReply::Kind::Identity;
      } else if (reply[2] == IdentityExtra && reply.size() >= ExtraIdentityOffset + ExtraIdentitySize) {
        std::copy_n(reply.begin() + ExtraIdentityOffset, ExtraIdentitySize, parsed.Extra.begin());
        parsed.Type = TReply::Kind::MoreIdentity;
      }
      break;
    default:
      break;
  }
  return parsed;
}

bool OutOfStep(std::span<const std::uint8_t> batch) {
  if (batch.size() < InputHeaderSize) return false;
  // The first record's first slot is little-endian in bytes 2 and 3; the batch is out of step only
  // when that record has slots and starts after slot 0.
  const std::uint16_t first = static_cast<std::uint16_t>(batch[2] | batch[3] << 8);
  return batch[4] > 0 && first > 0;
}

std::uint8_t ApplyInputBatch(std::span<const std::uint8_t> batch, InputSlots& slots) {
  std::uint8_t level = 0;
  // Only whole 64-byte records are read; a trailing partial record is ignored.
  for (std::size_t offset = 0; offset + RecordSize <= batch.size(); offset += RecordSize) {
    const std::uint8_t* record = batch.data() + offset;
    // The level is taken before the checks below, so skipped records count too.
    level = std::max(level, record[1]);
    const std::uint8_t port = record[0];
    const std::size_t first = static_cast<std::size_t>(record[2] | record[3] << 8);
    // Skipped: records with no slots, a port of 4 or more, or a first slot past 512.
    if (record[4] == 0 || port >= PortLimit || first > UniverseSlots) continue;
    // A record near the end of the universe carries no more than fits in it.
    const std::size_t count = std::min({std::size_t{record[4]}, ChunkSlots, UniverseSlots - first});
    std::copy_n(record + InputHeaderSize, count, slots[port].begin() + static_cast<std::ptrdiff_t>(first));
  }
  return level;
}

}  // namespace kyt::box_wire
