#pragma once
// Type ids of the console classes, their status bits and menu commands.
#include <cstdint>

#include "model/status_bits.h"

namespace kyt {

inline constexpr std::int32_t TambloConnTypeId = 214;
inline constexpr std::int32_t TambloNetworkTypeId = 215;
inline constexpr std::int32_t TambloNetworksTypeId = 216;

// FK_Text fields of a console's row.
inline constexpr int ConsoleField_Node = 9001;
inline constexpr int ConsoleField_Network = 9002;
inline constexpr int ConsoleField_Role = 9003;
inline constexpr int ConsoleField_Connected = 9004;
inline constexpr int ConsoleField_Accepted = 9005;
inline constexpr int ConsoleField_Duplicates = 9006;
inline constexpr int ConsoleField_Failed = 9007;
inline constexpr int ConsoleField_Streams = 9008;

// Status bit of a console: both channels connected.
inline constexpr std::uint32_t ConsoleConnectedBit = BitSet(ST_1);
// Data bit of a console: its counters moved.
inline constexpr std::uint32_t ConsoleCountersBit = BitSet(DT_1);

inline constexpr std::uint16_t mcConsoleOn = 60;
inline constexpr std::uint16_t mcConsoleOff = 61;

}  // namespace kyt
