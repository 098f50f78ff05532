#pragma once
// Bytes as the simulators' JSON logs show them: lower-case hexadecimal pairs with no separator.
#include <cstdint>
#include <span>
#include <string>

namespace kyt::simulator {

// "0700024b59" for {0x07, 0x00, 0x02, 0x4B, 0x59}.
inline std::string LogHex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  return text;
}

}  // namespace kyt::simulator
