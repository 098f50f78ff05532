#pragma once
// Reading what people type and files hold: one rule for the blanks around a value and one for whole
// numbers, shared by every parser of the program so that they all accept the same spellings.
// Header-only and free of Qt, so that every layer and tool can use it without linking anything.
#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kyt::platform {

// Spaces and every control character (tabs, line breaks...) count as blanks.
constexpr bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// The text without the blanks at its ends.
constexpr std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text as one number of type Int in the given base: digits only, with an optional sign
// for a decimal number ("+" always, "-" for signed types). Empty for anything else: no digits,
// other characters (blanks too: trim first where they are allowed), or a value outside Int.
template <std::integral Int>
std::optional<Int> WholeNumber(std::string_view text, int base = 10) {
  if (base == 10 && text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  Int value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

// Decimal numbers from 0 to 255 separated by commas ("0,255,7"), such as DMX slot levels; empty for
// anything else, an empty item included.
inline std::optional<std::vector<std::uint8_t>> ByteList(std::string_view text) {
  std::vector<std::uint8_t> bytes;
  while (true) {
    const std::size_t comma = text.find(',');
    const auto value = WholeNumber<std::uint8_t>(text.substr(0, comma));
    if (!value) return std::nullopt;
    bytes.push_back(*value);
    if (comma == std::string_view::npos) return bytes;
    text.remove_prefix(comma + 1);
  }
}

}  // namespace kyt::platform
