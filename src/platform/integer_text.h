#pragma once
// Reading 32-bit integers back from stored text, shared by the settings store and the registry,
// so that both accept exactly the same spellings.
#include <cstdint>
#include <optional>
#include <string_view>

namespace kyt::platform {

// Decimal text with an optional sign, or "0x" followed by at most eight hexadecimal digits
// taken as the 32-bit pattern ("0xFFFFFFFF" is -1). Blanks around the number are allowed.
// Empty for anything else: no digits, trailing garbage, or a decimal outside the 32-bit range.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace kyt::platform
