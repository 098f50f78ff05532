/*
 * Encodes and decodes KYT datagrams with platform::ByteWriter and ByteReader: status replies,
 * announcements, commands and single port records. The port record, name field, mask and header
 * have one writer and one reader each, and both the reply and the command layouts use them.
 * Command decoding reads all the fields of a layout and checks Ok() once, so a short datagram
 * gives nothing rather than a partial command. Status replies are read from a zero-padded copy
 * instead, and report in Content how much arrived. Encoders throw when given a record count or
 * payload size the layout cannot hold.
 */
#include "kyt/kyt_wire.h"

#include <algorithm>
#include <stdexcept>
#include <type_traits>

#include "kyt/latin1.h"
#include "platform/byte_io.h"

namespace kyt {
namespace {

using platform::ByteReader;
using platform::ByteWriter;

// Value of the 16-bit type field at offset 4 of an announcement; DecodeAnnouncement rejects any
// other value.
constexpr std::uint16_t kAnnouncementType = 1;
constexpr std::size_t kPortSettingsLeadingZeros = 4;  // where a reply has its firmware version
// The decoder takes any nonzero byte as on, so 255 and 1 both read back as on.
constexpr std::uint8_t kLedsOnByte = 255;

// Fields after the name that differ between the two reply layouts.
constexpr std::size_t kTwoPortTrailingUnused = 60;
// With these unused bytes, a two-port reply ends at 237 bytes and an eight-port reply at 591.
constexpr std::size_t kEightPortTrailingUnused = 61;

// Writes 59 bytes in wire offset order, which is not the struct's member order; Filler is never
// written.
void WritePortRecord(ByteWriter& out, const TKytPortRecord& record) {
  out.U8(record.Protocol);
  out.U8(record.Mode);
  out.U8(record.Termination);
  out.U8(record.Unused3);
  out.U8(record.Subnet);
  out.U16Le(record.Universe);
  out.U8(record.OffsetMode);
  out.U32Be(record.UnicastIp.ToUint32());
  out.U8(record.UnicastOn);
  out.U16Le(record.Size);
  out.Bytes(record.Unused15);
}

// Filler keeps its zero default, so two records read from equal bytes also compare equal under the
// memcmp-based operator==.
TKytPortRecord ReadPortRecord(ByteReader& in) {
  TKytPortRecord record;
  record.Protocol = in.U8();
  record.Mode = in.U8();
  record.Termination = in.U8();
  record.Unused3 = in.U8();
  record.Subnet = in.U8();
  record.Universe = in.U16Le();
  record.OffsetMode = in.U8();
  record.UnicastIp = Ipv4Address(in.U32Be());
  record.UnicastOn = in.U8();
  record.Size = in.U16Le();
  in.CopyTo(record.Unused15);
  return record;
}

// Length byte, at most 31 characters, zeros to the end of the 32-byte field.
void WriteNameField(ByteWriter& out, std::string_view name) {
  // Counts characters, not bytes: each character becomes one Latin-1 byte, so a 31-character name
  // fills 31 bytes of the field.
  const auto characters = Utf8ToLatin1(name, kKytMaxNameLength);
  out.U8(static_cast<std::uint8_t>(characters.size()));
  out.Bytes(characters);
  // Pads the field to 32 bytes; e.g. a 5-character name is followed by 32 - 1 - 5 = 26 zeros.
  out.Zeros(kKytNameFieldSize - 1 - characters.size());
}

KytName ReadNameField(ByteReader& in) {
  // A length byte above 31 is capped, so the name never reaches past its field.
  const std::size_t length = std::min<std::size_t>(in.U8(), kKytMaxNameLength);
  // The whole 31-byte field is consumed whatever the length, which keeps the fields after it at
  // their offsets.
  const auto field = in.Bytes(kKytNameFieldSize - 1);
  return in.Ok() ? KytName::FromLatin1(field.first(length)) : KytName();
}

// The subnet mask travels as a little-endian number whose most significant byte is the first octet.
void WriteMask(ByteWriter& out, Ipv4Address mask) { out.U32Le(mask.ToUint32()); }
Ipv4Address ReadMask(ByteReader& in) { return Ipv4Address(in.U32Le()); }

// Eight bytes, a 16-bit little-endian type and the 6 MAC bytes, shared by commands and status
// replies.
void WriteHeader(ByteWriter& out, KytMessageType type, const MacAddress& mac) {
  out.U16Le(static_cast<std::uint16_t>(type));
  out.Bytes(mac);
}

MacAddress ReadMac(ByteReader& in) {
  MacAddress mac{};
  in.CopyTo(mac);
  return mac;
}

// The payload that follows the command header, or nothing when the datagram is too short for it.
std::optional<KytCommand> ReadCommandPayload(KytMessageType type, const MacAddress& mac, ByteReader& in) {
  switch (type) {
    case KytMessageType::TwoPortSettings:
    case KytMessageType::EightPortSettings: {
      KytPortSettingsCommand command{mac, {}};
      const int portCount = type == KytMessageType::TwoPortSettings ? 2 : 8;
      // Skipping these four bytes puts the records at offset 12, the same offset they have in a
      // status reply.
      in.Skip(kPortSettingsLeadingZeros);
      for (int port = 0; port < portCount; ++port) command.Ports.push_back(ReadPortRecord(in));
      // Checked once after all the records, so a datagram that ends inside any record gives
      // nothing.
      return in.Ok() ? std::optional<KytCommand>(std::move(command)) : std::nullopt;
    }
    case KytMessageType::SetName: {
      // ReadNameField already empties the name on a short read; the Ok check below then drops the
      // whole command.
      KytSetNameCommand command{mac, ReadNameField(in).ToString()};
      return in.Ok() ? std::optional<KytCommand>(std::move(command)) : std::nullopt;
    }
    case KytMessageType::Identify:
      // Identify has no payload, so the header alone is a complete command.
      return KytIdentifyCommand{mac};
    case KytMessageType::SetIp: {
      KytSetIpCommand command{mac, {}, {}, 0};
      // Header 8, address 4, mask 4 and DHCP mode 1 give the 17 bytes of kKytSetIpCommandSize.
      command.Ip = Ipv4Address(in.U32Be());
      command.Mask = ReadMask(in);
      command.DhcpMode = in.U8();
      return in.Ok() ? std::optional<KytCommand>(command) : std::nullopt;
    }
    case KytMessageType::SetLeds: {
      // Any nonzero byte decodes as on, matching the 255 the encoder writes.
      const bool on = in.U8() != 0;
      return in.Ok() ? std::optional<KytCommand>(KytSetLedsCommand{mac, on}) : std::nullopt;
    }
    case KytMessageType::SetWebAdmin: {
      const bool disabled = in.U8() != 0;
      return in.Ok() ? std::optional<KytCommand>(KytSetWebAdminCommand{mac, disabled}) : std::nullopt;
    }
    default:
      // Polls are handled by the caller; status replies and unknown types are not commands.
      return std::nullopt;
  }
}

}  // namespace

std::array<std::uint8_t, kKytPortRecordSize> EncodePortRecord(const TKytPortRecord& record) {
  ByteWriter out(kKytPortRecordSize);
  WritePortRecord(out, record);
  const auto bytes = std::move(out).Take();
  std::array<std::uint8_t, kKytPortRecordSize> encoded{};
  std::copy(bytes.begin(), bytes.end(), encoded.begin());
  return encoded;
}

std::optional<TKytPortRecord> DecodePortRecord(std::span<const std::uint8_t> bytes) {
  // Any other length gives nothing, so a record is read only from a span of exactly 59 bytes.
  if (bytes.size() != kKytPortRecordSize) return std::nullopt;
  ByteReader in(bytes);
  return ReadPortRecord(in);
}

int PortCountOfStatus(KytMessageType type) {
  switch (type) {
    case KytMessageType::TwoPortStatus: return 2;
    case KytMessageType::EightPortStatus: return 8;
    default: return 0;
  }
}

std::size_t StatusReplySize(KytMessageType type) {
  switch (type) {
    case KytMessageType::TwoPortStatus: return kKytTwoPortStatusSize;
    case KytMessageType::EightPortStatus: return kKytEightPortStatusSize;
    default: return 0;
  }
}

std::vector<std::uint8_t> EncodeStatusReply(const KytStatusReply& reply) {
  const int portCount = PortCountOfStatus(reply.Type);
  // Rejected before anything is written, so no reply leaves with a record count that does not fit
  // its type.
  if (portCount == 0 || reply.Ports.size() != static_cast<std::size_t>(portCount)) {
    throw std::invalid_argument("status reply needs type 1 with 2 port records or type 101 with 8");
  }
  const bool twoPort = reply.Type == KytMessageType::TwoPortStatus;
  ByteWriter out(StatusReplySize(reply.Type));
  WriteHeader(out, reply.Type, reply.Mac);
  out.U32Le(reply.Firmware);
  for (const auto& record : reply.Ports) WritePortRecord(out, record);
  // WriteNameField converts the UTF-8 name to Latin-1 and caps it at 31 characters.
  WriteNameField(out, reply.Name.View());
  out.U32Be(reply.NodeIp.ToUint32());
  WriteMask(out, reply.Mask);
  out.U8(reply.DhcpMode);
  out.U8(reply.LedState);
  // A reserved byte between the LED state and the web-admin flag; the decoder skips it.
  out.U8(0);
  out.U8(reply.WebAdminDisabled);
  // Only the two-port layout has a save-pending byte; the eight-port layout has one more unused
  // byte instead, so Diagnostic sits at offsets 235 and 589, the last two bytes of each.
  if (twoPort) {
    out.U8(reply.SavePending);
    out.Zeros(kTwoPortTrailingUnused);
  } else {
    out.Zeros(kEightPortTrailingUnused);
  }
  out.U16Le(reply.Diagnostic);
  return std::move(out).Take();
}

std::optional<KytStatusReply> DecodeStatusReply(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < kKytCommandHeaderSize) return std::nullopt;
  // Bytes 0 and 1 read by hand as little-endian; e.g. 65 00 gives type 101.
  const auto type = static_cast<KytMessageType>(datagram[0] | datagram[1] << 8);
  const int portCount = PortCountOfStatus(type);
  // Polls, commands and unknown types are not status replies.
  if (portCount == 0) return std::nullopt;

  // Read from a zero-padded copy, so that a short reply reads zero where it ends.
  std::array<std::uint8_t, kKytEightPortStatusSize> padded{};
  const std::size_t size = StatusReplySize(type);
  // Copies at most the layout's length: the extra bytes of a longer datagram are ignored, and a
  // shorter one leaves zeros behind it.
  std::copy_n(datagram.begin(), std::min(datagram.size(), size), padded.begin());
  // The reader is limited to the layout length, so a two-port reply never reads into the rest of
  // the 591-byte buffer.
  ByteReader in(std::span<const std::uint8_t>(padded).first(size));

  KytStatusReply reply;
  reply.Type = type;
  // The type is already known, so its two bytes are only skipped.
  in.Skip(2);
  reply.Mac = ReadMac(in);
  reply.Firmware = in.U32Le();
  for (int port = 0; port < portCount; ++port) reply.Ports.push_back(ReadPortRecord(in));
  reply.Name = ReadNameField(in);
  reply.NodeIp = Ipv4Address(in.U32Be());
  reply.Mask = ReadMask(in);
  reply.DhcpMode = in.U8();
  reply.LedState = in.U8();
  // Reserved byte, as written by EncodeStatusReply.
  in.Skip(1);
  reply.WebAdminDisabled = in.U8();
  if (type == KytMessageType::TwoPortStatus) {
    reply.SavePending = in.U8();
    in.Skip(kTwoPortTrailingUnused);
  } else {
    in.Skip(kEightPortTrailingUnused);
  }
  reply.Diagnostic = in.U16Le();

  // Judged from the datagram's real length, not the padded copy: a 100-byte reply gets Identity, a
  // 140-byte two-port reply gets PortsAndFirmware, and a 140-byte eight-port reply gets Full, with
  // zeros past its end.
  if (datagram.size() < kKytStatusPortsMinLength) {
    reply.Content = KytStatusContent::Identity;
  } else if (type == KytMessageType::TwoPortStatus && datagram.size() < kKytTwoPortStatusSettingsMinLength) {
    reply.Content = KytStatusContent::PortsAndFirmware;
  } else {
    reply.Content = KytStatusContent::Full;
  }
  return reply;
}

std::vector<std::uint8_t> EncodeAnnouncement(const KytAnnouncement& announcement) {
  // 4 zeros, a 2-byte type, a 6-byte MAC and a 32-byte name make the 44 bytes.
  ByteWriter out(kKytAnnouncementSize);
  out.Zeros(4);
  out.U16Le(kAnnouncementType);
  out.Bytes(announcement.Mac);
  // Up to 32 characters, so a full-length name fills the field with no terminating zero.
  const auto name = Utf8ToLatin1(announcement.Name, kKytAnnouncementNameSize);
  out.Bytes(name);
  out.Zeros(kKytAnnouncementNameSize - name.size());
  return std::move(out).Take();
}

std::optional<KytAnnouncement> DecodeAnnouncement(std::span<const std::uint8_t> datagram) {
  ByteReader in(datagram);
  in.Skip(4);
  const std::uint16_t type = in.U16Le();
  KytAnnouncement announcement;
  announcement.Mac = ReadMac(in);
  // Checked only after the MAC is read, so a datagram under 12 bytes, or one of another type,
  // gives nothing.
  if (!in.Ok() || type != kAnnouncementType) return std::nullopt;
  // A datagram that ends inside the name field keeps the part that arrived; no padding is
  // required.
  const auto nameField = in.Bytes(std::min(in.Remaining(), kKytAnnouncementNameSize));
  // The name stops at the first zero byte, or at the field's end if there is none.
  const auto end = std::find(nameField.begin(), nameField.end(), std::uint8_t{0});
  announcement.Name = Latin1ToUtf8(nameField.first(static_cast<std::size_t>(end - nameField.begin())));
  return announcement;
}

// The round trip through Latin-1 gives exactly the text a node would report back, '?' replacements
// included.
std::string NameAsCarried(std::string_view name) { return Latin1ToUtf8(Utf8ToLatin1(name, kKytMaxNameLength)); }

std::vector<std::uint8_t> EncodeCommandDatagram(KytMessageType type, const MacAddress& mac,
                                                std::span<const std::uint8_t> payload) {
  // Payloads of up to 1024 bytes pass; 1025 throws before anything is written.
  if (payload.size() > kKytMaxCommandPayload) throw std::length_error("command payload above 1024 bytes");
  ByteWriter out(kKytCommandHeaderSize + payload.size());
  WriteHeader(out, type, mac);
  out.Bytes(payload);
  return std::move(out).Take();
}

std::vector<std::uint8_t> EncodeCommand(const KytCommand& command) {
  return std::visit(
      [](const auto& c) -> std::vector<std::uint8_t> {
        using Command = std::decay_t<decltype(c)>;
        // Built before the alternative is known; the poll branch does not use it.
        ByteWriter payload;
        if constexpr (std::is_same_v<Command, KytPoll>) {
          // A poll is only the type and two zero bytes, with no MAC, so it does not use
          // EncodeCommandDatagram.
          ByteWriter out(kKytPollSize);
          out.U16Le(static_cast<std::uint16_t>(KytMessageType::Poll));
          out.Zeros(2);
          return std::move(out).Take();
        } else if constexpr (std::is_same_v<Command, KytPortSettingsCommand>) {
          if (c.Ports.size() != 2 && c.Ports.size() != 8) {
            throw std::invalid_argument("port settings need 2 or 8 port records");
          }
          payload.Zeros(kPortSettingsLeadingZeros);
          for (const auto& record : c.Ports) WritePortRecord(payload, record);
          // The record count chooses the type: 2 records give type 2, 8 give type 102.
          const auto type = c.Ports.size() == 2 ? KytMessageType::TwoPortSettings : KytMessageType::EightPortSettings;
          return EncodeCommandDatagram(type, c.Mac, std::move(payload).Take());
        } else if constexpr (std::is_same_v<Command, KytSetNameCommand>) {
          WriteNameField(payload, c.Name);
          return EncodeCommandDatagram(KytMessageType::SetName, c.Mac, std::move(payload).Take());
        } else if constexpr (std::is_same_v<Command, KytIdentifyCommand>) {
          // An empty payload, so the datagram is the 8-byte header alone.
          return EncodeCommandDatagram(KytMessageType::Identify, c.Mac, {});
        } else if constexpr (std::is_same_v<Command, KytSetIpCommand>) {
          payload.U32Be(c.Ip.ToUint32());
          WriteMask(payload, c.Mask);
          payload.U8(c.DhcpMode);
          return EncodeCommandDatagram(KytMessageType::SetIp, c.Mac, std::move(payload).Take());
        } else if constexpr (std::is_same_v<Command, KytSetLedsCommand>) {
          payload.U8(c.On ? kLedsOnByte : 0);
          return EncodeCommandDatagram(KytMessageType::SetLeds, c.Mac, std::move(payload).Take());
        } else {
          // Compilation fails if a variant alternative is added without a branch here.
          static_assert(std::is_same_v<Command, KytSetWebAdminCommand>);
          payload.U8(c.Disabled ? 1 : 0);
          return EncodeCommandDatagram(KytMessageType::SetWebAdmin, c.Mac, std::move(payload).Take());
        }
      },
      command);
}

std::optional<KytCommand> DecodeCommand(std::span<const std::uint8_t> datagram) {
  ByteReader in(datagram);
  // The type is read first because a poll has no MAC and must be handled before a MAC read.
  const auto type = static_cast<KytMessageType>(in.U16Le());
  if (!in.Ok()) return std::nullopt;
  if (type == KytMessageType::Poll) {
    // Requires the two bytes after the type without checking their content.
    in.Skip(kKytPollSize - 2);
    return in.Ok() ? std::optional<KytCommand>(KytPoll{}) : std::nullopt;
  }
  const MacAddress mac = ReadMac(in);
  // A datagram shorter than the 8-byte header gives nothing.
  if (!in.Ok()) return std::nullopt;
  return ReadCommandPayload(type, mac, in);
}

std::optional<MacAddress> CommandTarget(const KytCommand& command) {
  return std::visit(
      [](const auto& c) -> std::optional<MacAddress> {
        if constexpr (std::is_same_v<std::decay_t<decltype(c)>, KytPoll>) {
          return std::nullopt;
        } else {
          return c.Mac;
        }
      },
      command);
}

std::string FirmwareText(std::uint32_t firmware) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    // A dot goes before every part except the first.
    if (!text.empty()) text += '.';
    text += std::to_string(firmware >> shift & 0xFF);
  }
  return text;
}

}  // namespace kyt
