#pragma once
// The USB DMX box's commands (pipe 2) and replies (pipes 1, 3 and 5), built and read without any
// state: the adapter and the fake box of the tests share them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kyt::box_wire {

inline constexpr std::size_t RecordSize = 64;
inline constexpr std::size_t PortLimit = 4;
inline constexpr std::size_t UniverseSlots = 512;
// DMX out: nine records per port, 59 slots each, the last one 40.
inline constexpr std::size_t ChunkSlots = 59;
inline constexpr std::size_t DmxOutRecords = 9;
inline constexpr std::size_t DmxOutSize = DmxOutRecords * RecordSize;
// An input batch: eleven records.
inline constexpr std::size_t InputBatchRecords = 11;
inline constexpr std::size_t InputBatchSize = InputBatchRecords * RecordSize;
// The most MIDI bytes one reply carries.
inline constexpr std::size_t MidiReplyBytes = RecordSize - 3;
// The longest name the set-name command carries, without its zero character.
inline constexpr std::size_t NameLimit = 43;

enum TCommand : std::uint8_t {
  cmdStatusQuery = 1,
  cmdHello = 2,
  cmdPortConfiguration = 3,
  cmdInputRequest = 5,
  cmdDmxOut = 6,
  cmdMidiOut = 7,
  cmdMidiPoll = 8,
  cmdSetName = 10,
};

enum TReplyType : std::uint8_t {
  rpHello = 2,
  rpMidi = 8,
  rpIdentity = 9,
};

using Universe = std::array<std::uint8_t, UniverseSlots>;
using DmxOutRecordsBuffer = std::array<std::uint8_t, DmxOutSize>;

std::vector<std::uint8_t> HelloCommand();
std::vector<std::uint8_t> StatusQueryCommand();
std::vector<std::uint8_t> MidiPollCommand();
std::vector<std::uint8_t> InputRequestCommand(std::uint8_t port);
// At most 255 bytes; more are left out (SendMidi cuts longer runs into pieces).
std::vector<std::uint8_t> MidiOutCommand(std::span<const std::uint8_t> bytes);
// The name is cut to NameLimit characters.
std::vector<std::uint8_t> SetNameCommand(std::string_view name);

// What the port configuration record of one port says.
struct TPortSetting {
  bool Output = false;
  bool Input = false;
  bool Termination = false;
  bool Bypassed = false;  // for ports 2 and 4: the bypass flag of the pair is on
};
// One record per port; none when some port has both directions on (the box must never see that).
std::optional<std::vector<std::uint8_t>> PortConfigurationCommand(std::span<const TPortSetting> ports);

// The nine DMX out records of one port, written into out.
void DmxOutCommand(std::uint8_t port, const Universe& slots, DmxOutRecordsBuffer& out);

// ---- replies on pipe 1 ----
struct THelloReply {
  std::uint8_t HelloByte = 0;
  std::uint16_t Word = 0;
  std::uint8_t Byte = 0;
};
struct TIdentityReply {
  std::uint16_t ManufacturerId = 0;
  std::uint16_t ProductId = 0;
  std::uint16_t Revision = 0;
  std::array<std::uint32_t, 2> Serial{};
  std::string Name;
  std::uint16_t BoxNumber() const { return static_cast<std::uint16_t>(Serial[1] >> 16); }
};
inline constexpr std::size_t ExtraIdentitySize = 32;
using ExtraIdentity = std::array<std::uint8_t, ExtraIdentitySize>;

struct TReply {
  enum class Kind { None, Hello, Midi, Identity, MoreIdentity } Type = Kind::None;
  THelloReply Hello;
  TIdentityReply Identity;
  ExtraIdentity Extra{};
  // Never more MIDI bytes than the reply holds, whatever its count byte says.
  std::vector<std::uint8_t> Midi;
};
// Kind None for a reply that is too short or of another type.
TReply ParseReply(std::span<const std::uint8_t> reply);

// ---- input batches on pipes 3 and 5 ----
using InputSlots = std::array<Universe, PortLimit>;
// Whether the batch's first record holds slots starting past slot 0: the batch is then out of step
// and its first record is dropped.
bool OutOfStep(std::span<const std::uint8_t> batch);
// Copies the slots of every usable record into its port's universe, never past slot 512; answers the
// highest level byte among the records.
std::uint8_t ApplyInputBatch(std::span<const std::uint8_t> batch, InputSlots& slots);

}  // namespace kyt::box_wire
