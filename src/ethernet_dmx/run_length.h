#pragma once
// The run-length code that the pool and ShowNet use for DMX slots. A token is either a run,
// 0x80 | k followed by one value (k slots of that value, k = 1..127), or a literal, m followed by
// m slot values (m = 1..127). Pure functions on byte spans: no sockets, no objects.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace kyt {

inline constexpr std::uint8_t RunTokenFlag = 0x80;
inline constexpr std::size_t RunLengthLongestToken = 127;
// A universe whose data field holds exactly this many bytes carries raw slots, not tokens.
inline constexpr std::size_t RawUniverseDataLength = 512;

// Encodes the slots. A run token stands for the slot at the current position and the equal slots
// after it except the last one, which starts the next token; a literal runs up to the first slot
// that equals its neighbour. Answers the encoded length, or none as soon as the encoding does not
// fit in `out` (its bytes are then of no use). The encoding takes at most two bytes per slot.
std::optional<std::size_t> EncodeRunLength(std::span<const std::uint8_t> slots, std::span<std::uint8_t> out);

// Decodes tokens into `out`, which it fills from its start; a token reaching past the end of `out`
// is cut there, and one reaching past the end of `encoded` ends the decoding. Answers how many
// slots were written.
std::size_t DecodeRunLength(std::span<const std::uint8_t> encoded, std::span<std::uint8_t> out);

// The data of one universe as the protocols carry it: exactly 512 bytes are raw slots, anything
// else is run-length tokens. Answers how many slots were written into `out`.
std::size_t DecodeUniverseData(std::span<const std::uint8_t> data, std::span<std::uint8_t> out);

}  // namespace kyt
