/*
 * Turns each byte into two upper-case hex digits and puts the separator only between pairs.
 */
#include "platform/hex_text.h"

namespace kyt::platform {

std::string HexBytes(std::span<const std::uint8_t> bytes, char separator) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string text;
  // Three characters per byte: two digits and one separator.
  text.reserve(bytes.size() * 3);
  for (const std::uint8_t byte : bytes) {
    if (!text.empty()) text += separator;
    text += Digits[byte >> 4];
    text += Digits[byte & 0xF];
  }
  return text;
}

}  // namespace kyt::platform
