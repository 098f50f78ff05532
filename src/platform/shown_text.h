#pragma once
// How the programs look at text from outside (command-line arguments, documents read): whether it
// holds control characters, and how an error message shows it without letting runaway text flood
// or confuse the terminal.
#include <string>
#include <string_view>

namespace kyt::platform {

// At most this many characters of such a text appear in a message.
inline constexpr std::size_t MaxShownCharacters = 64;

// C0 controls, DEL and the C1 controls (U+0080..U+009F, as UTF-8).
bool HasControlCharacter(std::string_view text);

// The text with each control character as '?', cut after MaxShownCharacters characters with "...".
std::string Shown(std::string_view text);
// The same in single quotes.
std::string Quoted(std::string_view text);

}  // namespace kyt::platform
