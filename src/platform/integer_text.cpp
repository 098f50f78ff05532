#include "platform/integer_text.h"

#include <charconv>

namespace kyt::platform {
namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view TrimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Parses all of text, or nothing.
template <typename Integer>
std::optional<Integer> ParseWhole(std::string_view text, int base) {
  Integer value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  text = TrimBlanks(text);
  if (text.starts_with("0x") || text.starts_with("0X")) {
    const std::string_view digits = text.substr(2);
    if (digits.size() > 8) return std::nullopt;
    const auto pattern = ParseWhole<std::uint32_t>(digits, 16);
    if (!pattern) return std::nullopt;
    return static_cast<std::int32_t>(*pattern);
  }
  // from_chars takes '-' but not '+'.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  return ParseWhole<std::int32_t>(text, 10);
}

}  // namespace kyt::platform
