/*
 * Reads trimmed text either as a hex bit pattern after "0x" or as a signed decimal.
 */
#include "platform/integer_text.h"

#include "platform/text_reading.h"

namespace kyt::platform {

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const std::string_view digits = text.substr(2);
    // Caps the count at eight digits, so "0x000000001" is refused even though its value fits.
    if (digits.size() > 8) return std::nullopt;
    const auto pattern = WholeNumber<std::uint32_t>(digits, 16);
    if (!pattern) return std::nullopt;
    // The cast reinterprets the pattern, so 0xFFFFFFFF becomes -1.
    return static_cast<std::int32_t>(*pattern);
  }
  return WholeNumber<std::int32_t>(text);
}

}  // namespace kyt::platform
