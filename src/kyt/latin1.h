#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kyt {

// Node names travel as one byte per character. Inside the program text is UTF-8; these two
// convert at the wire, treating the wire bytes as Latin-1.

// Each byte becomes the character of the same code point.
std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes);
// The same into `out`, which needs room for two bytes per byte; answers the bytes written.
std::size_t Latin1ToUtf8(std::span<const std::uint8_t> bytes, char* out);

// At most maxCharacters characters; a character beyond Latin-1, or a byte that is not valid
// UTF-8, becomes '?'.
std::vector<std::uint8_t> Utf8ToLatin1(std::string_view text, std::size_t maxCharacters);

// How many bytes of text its first maxCharacters characters take, counted as Utf8ToLatin1 counts
// them (a byte that is not valid UTF-8 is a character of its own).
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCharacters);

}  // namespace kyt
