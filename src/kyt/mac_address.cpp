/*
 * Parses MAC text into six bytes, tests whether a MAC can belong to a node, and formats MACs
 * through the platform hex helper. ParseMac picks the text's form from its length alone, then
 * reads each byte from two digits at a fixed stride.
 */
#include "kyt/mac_address.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "platform/hex_text.h"

namespace kyt {
namespace {

// Values 0 to 15 for a digit of either case; any other character gives none, which makes ParseMac
// refuse the whole text.
std::optional<std::uint8_t> HexDigit(char digit) {
  if (digit >= '0' && digit <= '9') return static_cast<std::uint8_t>(digit - '0');
  if (digit >= 'a' && digit <= 'f') return static_cast<std::uint8_t>(digit - 'a' + 10);
  if (digit >= 'A' && digit <= 'F') return static_cast<std::uint8_t>(digit - 'A' + 10);
  return std::nullopt;
}

}  // namespace

bool IsNodeMac(const MacAddress& mac) {
  constexpr std::uint8_t GroupBit = 0x01;
  const bool allZero = std::all_of(mac.begin(), mac.end(), [](std::uint8_t byte) { return byte == 0; });
  return !allZero && (mac[0] & GroupBit) == 0;
}

std::optional<MacAddress> ParseMac(std::string_view text) {
  constexpr std::size_t kBareLength = 12;
  constexpr std::size_t kSeparatedLength = 17;
  // Bare text packs bytes every 2 places; the 17-character form uses 3, and the separator found at
  // index 2 must recur at every join, e.g. byte 4 starts at 12.
  std::size_t stride = 2;
  char separator = '\0';
  if (text.size() == kSeparatedLength) {
    separator = text[2];
    if (separator != ':' && separator != '-') return std::nullopt;
    stride = 3;
  } else if (text.size() != kBareLength) {
    return std::nullopt;
  }

  MacAddress mac{};
  for (std::size_t i = 0; i < mac.size(); ++i) {
    const std::size_t at = i * stride;
    const auto high = HexDigit(text[at]);
    const auto low = HexDigit(text[at + 1]);
    if (!high || !low) return std::nullopt;
    if (separator != '\0' && i + 1 < mac.size() && text[at + 2] != separator) return std::nullopt;
    mac[i] = static_cast<std::uint8_t>(*high << 4 | *low);
  }
  return mac;
}

std::string FormatMac(const MacAddress& mac) { return platform::HexBytes(mac, ':'); }

std::string FormatShortMac(const MacAddress& mac) { return platform::HexBytes(std::span(mac).subspan(3), ':'); }

}  // namespace kyt
