#pragma once

// The KYT node protocol on UDP: constants, datagram layouts and pure encode/decode functions.
// Multi-byte integers are little-endian; IP addresses travel in network order, except the subnet
// mask, which travels as a little-endian 32-bit number whose most significant byte is the first
// octet (255.255.255.0 travels as 00 FF FF FF). No sockets here; the objects that own sockets call
// these functions.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "kyt/fixed_list.h"
#include "kyt/kyt_name.h"
#include "kyt/mac_address.h"
#include "platform/ipv4_address.h"

namespace kyt {

using platform::Ipv4Address;

// --- Network constants --------------------------------------------------------------------------

inline constexpr std::uint16_t kKytCommandPort = 37895;         // commands, polls and status replies
inline constexpr Ipv4Address kKytNodeGroup{237, 1, 1, 1};       // status replies and group commands
inline constexpr std::uint16_t kKytAnnouncementPort = 57923;    // announcements of uninitialised nodes
inline constexpr Ipv4Address kKytAnnouncementGroup{237, 1, 1, 2};
inline constexpr int kKytMulticastTtl = 128;
inline constexpr std::chrono::milliseconds kKytPollPeriod{1000};
inline constexpr std::chrono::seconds kKytAliveTimeout{10};
// How long a command waits for the reply that shows it taken; nodes answer within a status period.
inline constexpr std::chrono::milliseconds kKytCommandTimeout{3000};

// --- Message types (16-bit value at offset 0 of every datagram on the command port) -------------

enum class KytMessageType : std::uint16_t {
  Poll = 0,
  TwoPortStatus = 1,
  TwoPortSettings = 2,
  SetName = 4,
  Identify = 5,
  SetIp = 6,
  SetLeds = 7,
  SetWebAdmin = 11,
  EightPortStatus = 101,
  EightPortSettings = 102,
};

// --- Sizes --------------------------------------------------------------------------------------

inline constexpr std::size_t kKytPortRecordSize = 59;
inline constexpr std::size_t kKytNameFieldSize = 32;   // length byte and up to 31 characters
inline constexpr std::size_t kKytCommandHeaderSize = 8;  // type and MAC
inline constexpr std::size_t kKytMaxCommandPayload = 1024;
inline constexpr std::size_t kKytPollSize = 4;
inline constexpr std::size_t kKytSetIpCommandSize = 17;
inline constexpr std::size_t kKytTwoPortStatusSize = 237;
inline constexpr std::size_t kKytEightPortStatusSize = 591;
inline constexpr std::size_t kKytAnnouncementSize = 44;
inline constexpr std::size_t kKytAnnouncementNameSize = 32;
// A status reply this long carries its port records and firmware version ...
inline constexpr std::size_t kKytStatusPortsMinLength = 130;
// ... and a two-port reply this long also its name, addresses and switches.
inline constexpr std::size_t kKytTwoPortStatusSettingsMinLength = 163;
inline constexpr std::uint8_t kKytDhcpModeCount = 10;  // DHCP mode is an index 0..9

// --- Port record --------------------------------------------------------------------------------

// The settings of one node port as replies report them and the port-settings command sets them.
// The bytes the program does not interpret are kept so that they go back to the node unchanged.
// The members are ordered to leave no hidden padding (the codec places each field at its wire
// offset), so that two records compare as raw bytes.
struct TKytPortRecord {                      // offset on the wire
  Ipv4Address UnicastIp;                     // 8: network order
  std::uint16_t Universe = 0;                // 5: universe; in offset mode the first channel offset
  std::uint16_t Size = 0;                    // 13: channel count in offset mode
  std::uint8_t Protocol = 0;                 // 0: protocol number 0..15; bit 7 is not part of it
  std::uint8_t Mode = 0;                     // 1: 0 disabled, 1 DMX out, 2 DMX in, 3/4 MIDI, 5 pipe
  std::uint8_t Termination = 0;              // 2
  std::uint8_t Unused3 = 0;                  // 3
  std::uint8_t Subnet = 0;                   // 4: subnet, group or net number, as the protocol reads it
  std::uint8_t OffsetMode = 0;               // 7
  std::uint8_t UnicastOn = 0;                // 12
  std::array<std::uint8_t, 44> Unused15{};   // 15
  std::uint8_t Filler = 0;                   // not on the wire: rounds the record to its alignment

  bool operator==(const TKytPortRecord& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
static_assert(std::has_unique_object_representations_v<TKytPortRecord>, "records compare as raw bytes");

std::array<std::uint8_t, kKytPortRecordSize> EncodePortRecord(const TKytPortRecord& record);
// Needs exactly kKytPortRecordSize bytes.
std::optional<TKytPortRecord> DecodePortRecord(std::span<const std::uint8_t> bytes);

// --- Status replies (node to program, types 1 and 101) ------------------------------------------

// How much of a status reply a datagram carried. Short replies still identify their node.
enum class KytStatusContent {
  Identity,          // type and MAC only (8 .. 129 bytes)
  PortsAndFirmware,  // also the port records and firmware (two-port reply of 130 .. 162 bytes)
  Full,              // everything; fields past a shorter datagram's end read as zero
};

struct KytStatusReply {
  KytMessageType Type = KytMessageType::TwoPortStatus;  // TwoPortStatus or EightPortStatus
  MacAddress Mac{};
  std::uint32_t Firmware = 0;
  FixedList<TKytPortRecord, 8> Ports;  // 2 records in a type-1 reply, 8 in a type-101 reply
  KytName Name;
  Ipv4Address NodeIp;                 // the node's own configured address
  Ipv4Address Mask;
  std::uint8_t DhcpMode = 0;
  std::uint8_t LedState = 0;          // 0 off, other on
  std::uint8_t WebAdminDisabled = 0;
  std::uint8_t SavePending = 0;       // two-port replies only; an eight-port reply has none
  std::uint16_t Diagnostic = 0;
  KytStatusContent Content = KytStatusContent::Full;  // set by the decoder

  bool operator==(const KytStatusReply&) const = default;
};

int PortCountOfStatus(KytMessageType type);  // 2 for type 1, 8 for type 101, else 0
// The full length of a status reply of the type: 237 for type 1, 591 for type 101, else 0.
std::size_t StatusReplySize(KytMessageType type);

// A full-length reply of Type, with Ports.size() == PortCountOfStatus(Type); throws
// std::invalid_argument otherwise.
std::vector<std::uint8_t> EncodeStatusReply(const KytStatusReply& reply);

// A reply of type 1 or 101 with at least type and MAC; anything else gives nothing. Content says
// how much the datagram carried; fields it did not carry are zero. Allocates nothing.
std::optional<KytStatusReply> DecodeStatusReply(std::span<const std::uint8_t> datagram);

// --- Announcements (uninitialised node to program, announcement port) ---------------------------

struct KytAnnouncement {
  MacAddress Mac{};
  std::string Name;  // UTF-8, at most 32 characters on the wire

  bool operator==(const KytAnnouncement&) const = default;
};

std::vector<std::uint8_t> EncodeAnnouncement(const KytAnnouncement& announcement);

// Needs the announcement type 1 and the MAC; the name runs to the first zero byte, the end of the
// 32-byte field or the end of the datagram.
std::optional<KytAnnouncement> DecodeAnnouncement(std::span<const std::uint8_t> datagram);

// --- Commands (program to node) -----------------------------------------------------------------

// The 4-byte poll sent by unicast to nodes entered by address.
struct KytPoll {
  bool operator==(const KytPoll&) const = default;
};

// Type 2 with 2 records for two-port nodes, type 102 with 8 records for a KYT8.
struct KytPortSettingsCommand {
  MacAddress Mac{};
  std::vector<TKytPortRecord> Ports;
  bool operator==(const KytPortSettingsCommand&) const = default;
};

struct KytSetNameCommand {
  MacAddress Mac{};
  std::string Name;  // UTF-8; the wire takes the first 31 characters
  bool operator==(const KytSetNameCommand&) const = default;
};

// The name as a set-name command carries it, and as the node then reports it: the first 31
// characters, each one outside Latin-1 (and each byte that is not UTF-8) as '?'.
std::string NameAsCarried(std::string_view name);

struct KytIdentifyCommand {
  MacAddress Mac{};
  bool operator==(const KytIdentifyCommand&) const = default;
};

// The node stores its settings and restarts.
struct KytSetIpCommand {
  MacAddress Mac{};
  Ipv4Address Ip;
  Ipv4Address Mask;
  std::uint8_t DhcpMode = 0;
  bool operator==(const KytSetIpCommand&) const = default;
};

struct KytSetLedsCommand {
  MacAddress Mac{};
  bool On = false;
  bool operator==(const KytSetLedsCommand&) const = default;
};

struct KytSetWebAdminCommand {
  MacAddress Mac{};
  bool Disabled = false;
  bool operator==(const KytSetWebAdminCommand&) const = default;
};

using KytCommand = std::variant<KytPoll, KytPortSettingsCommand, KytSetNameCommand, KytIdentifyCommand,
                                KytSetIpCommand, KytSetLedsCommand, KytSetWebAdminCommand>;

// The command header (type, MAC) followed by the payload. A payload above kKytMaxCommandPayload
// is a programming fault and throws std::length_error.
std::vector<std::uint8_t> EncodeCommandDatagram(KytMessageType type, const MacAddress& mac,
                                                std::span<const std::uint8_t> payload);

// A port-settings command whose record count is neither 2 nor 8 throws std::invalid_argument.
std::vector<std::uint8_t> EncodeCommand(const KytCommand& command);

// Any command or poll the program sends; a datagram of another type, or too short for its type,
// gives nothing. Bytes past a command's fixed length are ignored.
std::optional<KytCommand> DecodeCommand(std::span<const std::uint8_t> datagram);

// The MAC a command is addressed to; none for a poll.
std::optional<MacAddress> CommandTarget(const KytCommand& command);

// --- Texts --------------------------------------------------------------------------------------

// The firmware version's bytes from most to least significant, joined by ".": 0x01000500 reads
// "1.0.5.0".
std::string FirmwareText(std::uint32_t firmware);

}  // namespace kyt
