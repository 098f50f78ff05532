#pragma once
// How kytctl looks at the text of an argument: whether it holds control characters, and how an
// error message shows it without letting a runaway argument flood or confuse the terminal.
#include <string>
#include <string_view>

namespace kyt::ctl {

// At most this many characters of an argument appear in a message.
inline constexpr std::size_t MaxShownCharacters = 64;

// C0 controls, DEL and the C1 controls (U+0080..U+009F, as UTF-8).
bool HasControlCharacter(std::string_view text);

// The text with each control character as '?', cut after MaxShownCharacters characters with "...".
std::string Shown(std::string_view text);
// The same in single quotes.
std::string Quoted(std::string_view text);

}  // namespace kyt::ctl
