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

// The bytes of the character at `at`: a whole UTF-8 sequence, or 0 for a byte that starts none
// (or a sequence cut short or broken), which counts as one character of its own.
std::size_t CharacterBytes(std::string_view text, std::size_t at) {
  const std::size_t length = SequenceLength(static_cast<std::uint8_t>(text[at]));
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<std::uint8_t>(text[at + i]) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::size_t Latin1ToUtf8(std::span<const std::uint8_t> bytes, char* out) {
  char* const start = out;
  for (std::uint8_t byte : bytes) {
    if (byte < 0x80) {
      *out++ = static_cast<char>(byte);
    } else {
      *out++ = static_cast<char>(0xC0 | byte >> 6);
      *out++ = static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return static_cast<std::size_t>(out - start);
}

std::string Latin1ToUtf8(std::span<const std::uint8_t> bytes) {
  std::string text(bytes.size() * 2, '\0');
  text.resize(Latin1ToUtf8(bytes, text.data()));
  return text;
}

std::vector<std::uint8_t> Utf8ToLatin1(std::string_view text, std::size_t maxCharacters) {
  std::vector<std::uint8_t> bytes;
  std::size_t at = 0;
  while (at < text.size() && bytes.size() < maxCharacters) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = CharacterBytes(text, at);
    if (length == 1) {
      bytes.push_back(lead);
    } else if (length == 2 && lead >= 0xC2 && lead <= 0xC3) {  // U+0080..U+00FF, never overlong
      bytes.push_back(static_cast<std::uint8_t>((lead & 0x03) << 6 |
                                                (static_cast<std::uint8_t>(text[at + 1]) & 0x3F)));
    } else {
      bytes.push_back(kReplacement);
    }
    at += length == 0 ? 1 : length;
  }
  return bytes;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t maxCharacters) {
  std::size_t at = 0;
  for (std::size_t characters = 0; at < text.size() && characters < maxCharacters; ++characters) {
    const std::size_t length = CharacterBytes(text, at);
    at += length == 0 ? 1 : length;
  }
  return at;
}

}  // namespace kyt
