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

// At most maxCharacters characters; a character beyond Latin-1, or a byte that is not valid
// UTF-8, becomes '?'.
std::vector<std::uint8_t> Utf8ToLatin1(std::string_view text, std::size_t maxCharacters);

}  // namespace kyt
