/*
 * Checks text for C0 controls, DEL and UTF-8-encoded C1 controls, and makes a printable,
 * length-limited copy of it for messages.
 */
#include "platform/shown_text.h"

namespace kyt::platform {
namespace {

// The length in bytes of the control character at text[at], or 0 when there is none there.
std::size_t ControlLength(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  // C0 controls and DEL take one byte; a C1 control takes two, 0xC2 followed by 0x80..0x9F.
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && at + 1 < text.size()) {
    const auto next = static_cast<unsigned char>(text[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

// False only for UTF-8 continuation bytes, so counting the bytes it accepts counts characters.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

}  // namespace

bool HasControlCharacter(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at)
    if (ControlLength(text, at) != 0) return true;
  return false;
}

std::string Shown(std::string_view text) {
  std::string shown;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < text.size();) {
    // Counted at each character start: with 70 ASCII characters the 65th start returns the first
    // 64 plus "..."; with exactly 64 nothing is added.
    if (StartsCharacter(text[at]) && characters++ == MaxShownCharacters) return shown + "...";
    if (const std::size_t control = ControlLength(text, at); control != 0) {
      shown += '?';
      at += control;
    } else {
      shown += text[at++];
    }
  }
  return shown;
}

std::string Quoted(std::string_view text) { return "'" + Shown(text) + "'"; }

}  // namespace kyt::platform
