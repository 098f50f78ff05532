#include "kyt/latin1.h"

namespace kyt {
namespace {

constexpr std::uint8_t kReplacement = '?';

// Length of the UTF-8 sequence that starts with `lead`, 0 for a byte that cannot start one.
std::size_t SequenceLength(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

}  // namespace

std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      text += static_cast<char>(byte);
    } else {
      text += static_cast<char>(0xC0 | byte >> 6);
      text += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return text;
}

std::vector<std::uint8_t> Utf8ToLatin1(std::string_view text, std::size_t maxCharacters) {
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  while (at < text.size() && bytes.size() < maxCharacters) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = SequenceLength(lead);
    bool valid = length != 0 && at + length <= text.size();
    for (std::size_t i = 1; valid && i < length; ++i) {
      valid = (static_cast<std::uint8_t>(text[at + i]) & 0xC0) == 0x80;
    }
    if (!valid) {
      bytes.push_back(kReplacement);
      ++at;
      continue;
    }
    if (length == 1) {
      bytes.push_back(lead);
    } else if (length == 2 && lead >= 0xC2 && lead <= 0xC3) {  // U+0080..U+00FF, never overlong
      bytes.push_back(static_cast<std::uint8_t>((lead & 0x03) << 6 |
                                                (static_cast<std::uint8_t>(text[at + 1]) & 0x3F)));
    } else {
      bytes.push_back(kReplacement);
    }
    at += length;
  }
  return bytes;
}

}  // namespace kyt
