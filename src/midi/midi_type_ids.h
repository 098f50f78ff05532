#pragma once
// Type ids of the MIDI classes, and their field ids and menu commands.
#include <cstdint>

namespace kyt {

inline constexpr std::int32_t MidiOutPortTypeId = 803;
inline constexpr std::int32_t MidiInPortsTypeId = 804;
inline constexpr std::int32_t MidiInPortTypeId = 805;
inline constexpr std::int32_t MidiOutPortsTypeId = 807;

// FK_Text: the port's time code as "HH:MM:SS:FF".
inline constexpr int MidiField_TimeText = 8001;

inline constexpr std::uint16_t mcOpenMidiPort = 50;
inline constexpr std::uint16_t mcCloseMidiPort = 51;
inline constexpr std::uint16_t mcRefreshMidiPorts = 52;

}  // namespace kyt
