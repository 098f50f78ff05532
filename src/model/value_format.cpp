/*
 * Converts between stored values and their display text: levels 0..255 and percentages through
 * compile-time tables, channel addresses as universe.channel, GUID strings, tenths of seconds,
 * durations in days, and fixed-width column text. Most parsers return none for text they cannot
 * read.
 */
#include "model/value_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "platform/text_reading.h"

namespace kyt {

namespace {

constexpr int kChannelsPerUniverse = 512;
constexpr double kTenthsPerDay = 864000.0;
constexpr double kMillisecondsPerDay = 86400000.0;
constexpr std::int64_t kMillisecondsPerHour = 3600000;
// Far beyond any real duration, and small enough that milliseconds stay exact in 64 bits.
constexpr double kMaxMilliseconds = 1e18;
constexpr std::size_t kIntRightMaxWidth = 12;
constexpr std::size_t kPercentTextWidth = 5;
constexpr std::size_t kDurationTextWidth = 8;

// Rounds numerator/denominator to the nearest integer, with ties going to the even quotient, for
// the non-negative inputs used here. For example, 5/2 gives 2 and 7/2 gives 4.
constexpr int RoundHalfEven(int numerator, int denominator) {
  int quotient = numerator / denominator;
  const int twiceRemainder = 2 * (numerator % denominator);
  if (twiceRemainder > denominator || (twiceRemainder == denominator && quotient % 2 != 0)) {
    ++quotient;
  }
  return quotient;
}

// Level 128 gives 12800/255, which is 50 remainder 50; twice the remainder is 100, less than 255,
// so the result is 50. Level 2 gives 200/255, which is 0 remainder 200; twice the remainder is
// 400, more than 255, so the result is 1.
constexpr auto kLevelPercent = [] {
  std::array<std::uint8_t, 256> table{};
  for (int level = 0; level < 256; ++level) {
    table[level] = static_cast<std::uint8_t>(RoundHalfEven(level * 100, 255));
  }
  return table;
}();

// Two characters per level. Level 0 is blank, and level 1 rounds to 0% but is nonzero, so it shows
// "[]". 100% shows " F", and other percentages are right-aligned, so level 13 (5%) shows " 5".
constexpr auto kLevelText = [] {
  std::array<std::array<char, 2>, 256> table{};
  for (int level = 0; level < 256; ++level) {
    const int percent = kLevelPercent[level];
    if (level == 0) {
      table[level] = {' ', ' '};
    } else if (percent == 0) {
      table[level] = {'[', ']'};
    } else if (percent == 100) {
      table[level] = {' ', 'F'};
    } else {
      const char tens = percent < 10 ? ' ' : static_cast<char>('0' + percent / 10);
      table[level] = {tens, static_cast<char>('0' + percent % 10)};
    }
  }
  return table;
}();

// 50% gives 12750/100, which is 127 remainder 50. That is an exact tie and 127 is odd, so the
// level is 128, and level 128 maps back to 50%.
constexpr auto kPercentLevel = [] {
  std::array<std::uint8_t, 101> table{};
  for (int percent = 0; percent <= 100; ++percent) {
    table[percent] = static_cast<std::uint8_t>(RoundHalfEven(percent * 255, 100));
  }
  return table;
}();

using platform::IsBlank;
using platform::TrimBlanks;
using platform::WholeNumber;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at the start of the text (after blanks), read as far as its digits go.
template <typename Int>
std::optional<Int> LeadingNumber(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  // from_chars stops at the first character that is not a digit, so "12s" gives 12. Text with no
  // digits, or a number too large for Int, gives none.
  Int value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{}) return std::nullopt;
  return value;
}

template <typename Int>
std::optional<Int> Narrow(std::int64_t value) {
  if (!std::in_range<Int>(value)) return std::nullopt;
  return static_cast<Int>(value);
}

// Minutes and seconds folded into tenths: the last two digits of a bare number are seconds.
std::int64_t BareNumberTenths(std::int64_t number) {
  // A bare 130 becomes 1300 tenths: 300 + 1*600 = 900, which is 1:30. A bare 1234 becomes 340 +
  // 12*600 = 7540, which is 12:34.
  const std::int64_t tenths = number * 10;
  return tenths % 1000 + tenths / 1000 * 600;
}

double RoundClamped(double value, double limit) {
  // NaN becomes 0, and values beyond the limit saturate at the limit before rounding.
  if (std::isnan(value)) return 0.0;
  return std::round(std::clamp(value, -limit, limit));
}

}  // namespace

// A uint8_t index is always inside the 256-entry tables, so these lookups need no check.
std::uint8_t LevelPercent(std::uint8_t level) { return kLevelPercent[level]; }

std::string_view LevelText(std::uint8_t level) { return {kLevelText[level].data(), 2}; }

// Percentages outside 0..100 are clamped first, so -5 gives level 0 and 150 gives 255.
std::uint8_t PercentLevel(int percent) { return kPercentLevel[std::clamp(percent, 0, 100)]; }

std::string AddressText(int address, bool dashesForZero) {
  // Address 513 has offset 512, which gives universe 512/512+1 = 2 and channel 0+1 = 1, so the
  // text is "2.1".
  if (address == 0) return dashesForZero ? "---" : "";
  const std::int64_t offset = std::int64_t{address} - 1;
  return std::to_string(offset / kChannelsPerUniverse + 1) + "." +
         std::to_string(offset % kChannelsPerUniverse + 1);
}

std::optional<int> ParseAddress(std::string_view input) {
  const std::string_view text = TrimBlanks(input);
  // The last '.' or ':' splits the universe from the channel, so "2.1" gives (2-1)*512 + 1 = 513.
  // Text without a separator is read as a raw address. Narrow rejects results beyond int.
  const std::size_t separator = text.find_last_of(".:");
  if (separator == std::string_view::npos) return WholeNumber<int>(text);
  const auto universe = LeadingNumber<int>(text.substr(0, separator));
  const auto channel = LeadingNumber<int>(text.substr(separator + 1));
  if (!universe || !channel) return std::nullopt;
  return Narrow<int>((std::int64_t{*universe} - 1) * kChannelsPerUniverse + *channel);
}

namespace {

// The value of `digits` hex digits at text[position...]; none when any is not a hex digit (from_chars
// takes no sign and no "0x" for an unsigned type).
template <typename T>
std::optional<T> HexField(std::string_view text, std::size_t position, std::size_t digits) {
  T value{};
  const char* first = text.data() + position;
  // The end check requires every digit to be consumed. The caller's length check keeps position
  // plus digits inside the text.
  const auto [end, error] = std::from_chars(first, first + digits, value, 16);
  if (error != std::errc() || end != first + digits) return std::nullopt;
  return value;
}

}  // namespace

std::optional<TGuid> ParseGuid(std::string_view text) {
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}: 38 characters, dashes at 9, 14, 19 and 24.
  constexpr std::size_t Length = 38;
  // The size is checked first, so front and back are never read on empty text.
  if (text.size() != Length || text.front() != '{' || text.back() != '}') return std::nullopt;
  for (std::size_t dash : {9u, 14u, 19u, 24u})
    if (text[dash] != '-') return std::nullopt;
  TGuid guid;
  // Data1 is read from characters 1..8, Data2 from 10..13 and Data3 from 15..18.
  const auto data1 = HexField<std::uint32_t>(text, 1, 8);
  const auto data2 = HexField<std::uint16_t>(text, 10, 4);
  const auto data3 = HexField<std::uint16_t>(text, 15, 4);
  if (!data1 || !data2 || !data3) return std::nullopt;
  guid.Data1 = *data1;
  guid.Data2 = *data2;
  guid.Data3 = *data3;
  // The last eight bytes: two before the fourth dash, six after it.
  constexpr std::size_t BytePositions[] = {20, 22, 25, 27, 29, 31, 33, 35};
  // Each two-character pair gives one byte of Data4, in text order.
  for (std::size_t i = 0; i < guid.Data4.size(); ++i) {
    const auto byte = HexField<std::uint8_t>(text, BytePositions[i], 2);
    if (!byte) return std::nullopt;
    guid.Data4[i] = *byte;
  }
  return guid;
}

std::string UpperAscii(std::string_view text) {
  std::string result(text);
  for (char& c : result) {
    // Only ASCII a..z change, so bytes of 0x80 and above pass through untouched.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

std::string CenterText(std::string_view text, std::size_t width) {
  std::string result;
  // Tildes are dropped before measuring. Longer text is cut to the width, and an odd padding puts
  // the extra space on the right: "ab" at width 5 gives one space before and two after.
  std::copy_if(text.begin(), text.end(), std::back_inserter(result), [](char c) { return c != '~'; });
  if (result.size() >= width) return result.substr(0, width);
  const std::size_t padding = width - result.size();
  return Spaces(padding / 2) + result + Spaces(padding - padding / 2);
}

std::string Spaces(std::size_t count) { return RepeatChar(' ', count); }

std::string RepeatChar(char character, std::size_t count) { return std::string(count, character); }

std::string IntRight(int value, std::size_t width) {
  // An int has at most 11 characters, so capping the field keeps the whole number.
  const std::string digits = std::to_string(value);
  // The width is capped at 12. Digits are never cut, and a field narrower than the number adds no
  // padding.
  const std::size_t field = std::min(width, kIntRightMaxWidth);
  return digits.size() < field ? Spaces(field - digits.size()) + digits : digits;
}

std::string PercentText(int count) {
  std::string text;
  // count is in tenths of a percent. 505 gives "50.5%", 55 gives " 5.5%" and 1500 gives " 150%";
  // exactly 1000 shows only the sign. Every result is then centred in 5 characters.
  if (count == 1000) {
    text = "  %  ";
  } else if (count < 1000) {
    text = IntRight(count / 10, 2) + "." + IntRight(count % 10, 1) + "%";
  } else {
    text = IntRight(count / 10, 4) + "%";
  }
  return CenterText(text, kPercentTextWidth);
}

std::optional<std::uint16_t> ParseTenths(std::string_view input) {
  std::string text(TrimBlanks(input));
  // ".5" is read as "0.5", and empty text means 0.
  if (text.size() == 2 && text.front() == '.') text.insert(0, "0");
  if (text.empty()) return 0;

  // In the minutes:seconds form, "1:30" gives 1*600 + 30*10 = 900 tenths. Seconds above 59 are
  // accepted as they are.
  if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
    const auto minutes = WholeNumber<std::uint32_t>(TrimBlanks(std::string_view(text).substr(0, colon)));
    const auto seconds = WholeNumber<std::uint32_t>(TrimBlanks(std::string_view(text).substr(colon + 1)));
    if (!minutes || !seconds) return std::nullopt;
    return Narrow<std::uint16_t>(std::int64_t{*minutes} * 600 + std::int64_t{*seconds} * 10);
  }

  const std::size_t dot = text.find('.');
  if (dot == std::string::npos) {
    // Without a dot or colon, more than four characters are rejected. A bare number of 10 or more
    // is read with its last two digits as seconds, so "130" gives 900. Below 10, or with a
    // trailing unit, the number is plain seconds: "5" gives 50 and "12s" gives 120.
    if (text.size() > 4) return std::nullopt;
    // A leading number with a trailing unit ("12s") counts as seconds; text without digits
    // is rejected rather than read as 0.
    const auto number = LeadingNumber<std::uint32_t>(text);
    if (!number) return std::nullopt;
    const bool bare = WholeNumber<std::uint32_t>(text).has_value();
    const std::int64_t tenths = std::int64_t{*number} * 10;
    return Narrow<std::uint16_t>(bare && tenths >= 100 ? BareNumberTenths(*number) : tenths);
  }

  // Seconds may have at most one fraction digit: "12." gives 120 and "12.5" gives 125, while
  // "12.55" gives none. Results above 65535 tenths give none.
  const auto seconds = WholeNumber<std::uint32_t>(TrimBlanks(std::string_view(text).substr(0, dot)));
  if (!seconds) return std::nullopt;
  const std::string_view fraction = std::string_view(text).substr(dot + 1);
  if (fraction.empty()) return Narrow<std::uint16_t>(std::int64_t{*seconds} * 10);
  if (fraction.size() != 1 || !IsDigit(fraction.front())) return std::nullopt;
  return Narrow<std::uint16_t>(std::int64_t{*seconds} * 10 + (fraction.front() - '0'));
}

TTimeParts TenthsToTime(std::uint32_t tenths) {
  // 37234 tenths gives 1 hour, 37234/600 % 60 = 2 minutes, 3723 % 60 = 3 seconds and 4*100 = 400
  // milliseconds.
  return {tenths / 36000, tenths / 600 % 60, tenths / 10 % 60, tenths % 10 * 100};
}

double TenthsToDays(std::int64_t tenths) { return static_cast<double>(tenths) / kTenthsPerDay; }

double ParseSecondsToDays(std::string_view input) {
  const std::string_view text = TrimBlanks(input);
  const std::size_t dot = text.find('.');
  // Unreadable seconds count as 0, and only the first digit after the dot is used, so "12.34"
  // gives 123 tenths.
  const std::int64_t seconds = LeadingNumber<std::uint32_t>(text.substr(0, dot)).value_or(0);
  std::int64_t tenths = 0;
  if (dot != std::string_view::npos && dot + 1 < text.size() && IsDigit(text[dot + 1])) {
    tenths = text[dot + 1] - '0';
  }
  return TenthsToDays(seconds * 10 + tenths);
}

std::int64_t DaysToMilliseconds(double days) {
  // Rounds to the nearest millisecond, and NaN or huge day counts are held within
  // kMaxMilliseconds.
  return static_cast<std::int64_t>(RoundClamped(days * kMillisecondsPerDay, kMaxMilliseconds));
}

std::string DurationText(double days, char decimalSeparator) {
  // Zero and NaN give empty text, and llabs drops the sign of negative durations.
  if (days == 0.0 || std::isnan(days)) return {};
  // Decided on the rounded milliseconds, so that a value rounding up to a full hour is
  // shown as one hour rather than as a wrapped "00:00".
  const long long milliseconds = std::llabs(DaysToMilliseconds(days));
  const long long seconds = milliseconds / 1000 % 60;
  const long long minutes = milliseconds / 60000 % 60;
  char buffer[48];
  // The result is cut to 8 characters, so 90.5 seconds formats as "01:30.500" and shows as
  // "01:30.50".
  if (milliseconds < kMillisecondsPerHour) {
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld%c%03lld", minutes, seconds,
                  decimalSeparator, milliseconds % 1000);
  } else {
    std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld",
                  milliseconds / kMillisecondsPerHour, minutes, seconds);
  }
  return std::string(buffer).substr(0, kDurationTextWidth);
}

// A count uses the same scale as tenths, so 864000 is one day.
double Pros1000ToDays(int count) { return TenthsToDays(count); }

int DaysToPros1000(double days) {
  // The inverse conversion is rounded and held within the int range.
  return static_cast<int>(RoundClamped(days * kTenthsPerDay, static_cast<double>(INT_MAX)));
}

}  // namespace kyt
