#pragma once
// What a node port's protocol and mode numbers mean: names, the subnet field's label and the highest
// subnet and universe values each protocol accepts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyt {

enum TKytPortMode : std::uint8_t {
  pmDisabled = 0,
  pmDmxOut = 1,
  pmDmxIn = 2,
  pmMidiOut = 3,
  pmMidiIn = 4,
  pmPipeOtherPort = 5,
};

inline constexpr std::uint8_t PoolProtocol = 2;   // VornNet DMX Pool
inline constexpr std::uint8_t AvabIpxProtocol = 7;
inline constexpr int ProtocolCount = 16;
inline constexpr std::uint16_t MaxPortSize = 512;
inline constexpr std::uint16_t AvabOffsetModeMaxUniverse = 6144;

// The protocol or mode byte without its ignored bit 7.
constexpr std::uint8_t WithoutBit7(std::uint8_t value) { return value & 0x7F; }

// Name of a protocol in the list of the port's direction (output list for DMX Out, input list
// otherwise); empty for numbers without a name. Names ending in "*" are not offered as choices.
std::string_view ProtocolName(std::uint8_t protocol, bool output);
// The label of the protocol's subnet field for the direction; empty when it has none.
std::string_view SubnetLabel(std::uint8_t protocol, bool output);
std::uint16_t HighestSubnet(std::uint8_t protocol);
// The highest universe value; for AVAB IPX in offset mode the highest channel offset.
std::uint16_t HighestUniverse(std::uint8_t protocol, bool offsetMode);
// Protocols 1, 3 and 11 cannot be chosen as outputs.
bool IsUnsupportedOutput(std::uint8_t protocol);

// "Disabled", "DMX Out", "DMX In", "*MIDI Out", "*MIDI In", "Pipe other port"; empty beyond.
std::string_view ModeName(std::uint8_t mode);

// A choice: the text shown and the number stored.
struct TKytChoice {
  std::string Text;
  std::uint8_t Value = 0;
};
// The modes an operator may choose (names without "*").
std::vector<TKytChoice> ModeChoices();
// The protocols an operator may choose for the direction (names without "*").
std::vector<TKytChoice> ProtocolChoices(bool output);

}  // namespace kyt
