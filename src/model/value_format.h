#pragma once

// Short display texts for lighting values and parsers for what the user types back:
// DMX addresses as universe.channel, DMX levels as two-character percentages, levels in
// tenths of a percent, and durations in tenths of a second or as fractions of a day.
// All functions are pure; texts are byte strings.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/field_kind.h"

namespace kyt {

// --- DMX level tables (built at compile time) ---

// Level 0..255 as a whole percentage, rounded to nearest.
std::uint8_t LevelPercent(std::uint8_t level);

// Two-character display text of a level: level 0 is blank, a level whose percentage rounds
// to 0 is "[]", a full level is " F", any other its percentage right-aligned.
std::string_view LevelText(std::uint8_t level);

// Percentage 0..100 as a DMX level, rounded to nearest with ties to even (50 -> 128).
// Percentages outside 0..100 are clamped.
std::uint8_t PercentLevel(int percent);

// --- DMX addresses ---

// One-based absolute address as "universe.channel" with 512 channels per universe.
// Address 0 means "no address": "---" when dashesForZero, otherwise empty.
std::string AddressText(int address, bool dashesForZero);

// Inverse of AddressText, also accepting ":" as separator and a plain absolute number.
// Empty when the text is not a number, a separated part has no digits, or the address
// does not fit an int.
std::optional<int> ParseAddress(std::string_view text);

// --- Identifiers ---

// A GUID in its registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (hex digits of either case);
// empty for any other text.
std::optional<TGuid> ParseGuid(std::string_view text);

// --- Text helpers ---

std::string UpperAscii(std::string_view text);

// Removes every '~' (accelerator marks), then pads with spaces on both sides (the odd space
// goes right) or cuts to width.
std::string CenterText(std::string_view text, std::size_t width);

std::string Spaces(std::size_t count);
std::string RepeatChar(char character, std::size_t count);

// Decimal text right-aligned in at least width characters; the field never exceeds 12.
std::string IntRight(int value, std::size_t width);

// A level in tenths of a percent as a five-character text: 505 -> "50.5%", 1000 -> "  %  ".
std::string PercentText(int count);

// --- Durations ---

// Minutes and seconds typed in short forms ("1:05", "130", "7.5", ".5", "7.") as tenths
// of a second. Empty when the text is invalid or the result does not fit 16 bits.
std::optional<std::uint16_t> ParseTenths(std::string_view text);

struct TTimeParts {
  std::uint32_t Hours = 0;
  std::uint32_t Minutes = 0;
  std::uint32_t Seconds = 0;
  std::uint32_t Milliseconds = 0;

  bool operator==(const TTimeParts&) const = default;
};

TTimeParts TenthsToTime(std::uint32_t tenths);

// Durations are stored as fractions of a day.
double TenthsToDays(std::int64_t tenths);

// "12.3" -> 12.3 seconds in days; only the first digit after the point counts, and parts
// without digits count as 0.
double ParseSecondsToDays(std::string_view text);

// Rounded to the nearest millisecond; NaN gives 0, huge and infinite values saturate.
std::int64_t DaysToMilliseconds(double days);

// Display text of a duration field: empty for 0, "nn:ss" + separator + milliseconds below
// one hour, "hh:nn:ss" from one hour on (hours are not wrapped at a day), cut to 8
// characters. The sign of a negative duration is not shown.
std::string DurationText(double days, char decimalSeparator = '.');

// Levels in tenths of a percent share the tenths-of-a-second storage as a fraction of a day.
double Pros1000ToDays(int count);
// Rounded, so that a stored count reads back exactly.
int DaysToPros1000(double days);

}  // namespace kyt
