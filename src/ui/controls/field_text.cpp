/*
 * Turns text an operator typed into a TFieldValue of the field's kind, and picks the text an edit
 * shows for a field. FieldValueFromText dispatches on the kind to one reader per family of kinds.
 * Each reader trims blanks, parses with the small helpers below, applies the TFieldTextOptions
 * shifts (one higher, tenths, percent, DMX address) and checks the range of the stored type. Any
 * text a reader cannot read gives nullopt, so the edit writes nothing. ShownFieldText applies the
 * reverse shifts for the number kinds, and ChoiceFieldValue sizes a choice-list index to the
 * field's storage.
 */
#include "ui/controls/field_text.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/value_format.h"
#include "model/vorn_object.h"
#include "platform/text_reading.h"

namespace kyt {
namespace {

using platform::TrimBlanks;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Point and comma are both taken as the decimal separator, whatever the locale.
bool IsDecimalSeparator(char c) { return c == '.' || c == ','; }

// A whole number at the start of the trimmed text, and what follows it.
struct TLeadingNumber {
  std::int64_t Value = 0;
  std::string_view Rest;
};

// Reads an optional sign and the digits after it, stopping at the first non-digit; answers nullopt
// when no digit follows the sign or the value passes Limit. For example " -42.5" gives -42 with
// Rest ".5".
std::optional<TLeadingNumber> ReadLeadingNumber(std::string_view text) {
  text = TrimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  std::int64_t value = 0;
  constexpr std::int64_t Limit = std::int64_t{1} << 40;  // far above every field's range, far below overflow
  while (digits < text.size() && IsDigit(text[digits])) {
    value = value * 10 + (text[digits] - '0');
    if (value > Limit) return std::nullopt;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  // Rest keeps whatever follows the digits; each caller decides what it may hold.
  return TLeadingNumber{negative ? -value : value, text.substr(digits)};
}

// The text is a whole number and nothing else.
std::optional<std::int64_t> ReadWholeNumber(std::string_view text) {
  return platform::WholeNumber<std::int64_t>(TrimBlanks(text));
}

// A non-negative number that may carry one decimal part ("12", "12.", "12.3"); the decimal part's
// first digit comes back as tenths (0 when it has none).
struct TUnitsAndTenths {
  std::int64_t Units = 0;
  int Tenths = 0;
};

// Every character after the separator must be a digit, but only the first one counts: "12.34"
// gives 12 units and 3 tenths, "12.3x" fails, and a negative number fails.
std::optional<TUnitsAndTenths> ReadUnitsAndTenths(std::string_view text) {
  const std::optional<TLeadingNumber> number = ReadLeadingNumber(text);
  if (!number || number->Value < 0) return std::nullopt;
  std::string_view rest = number->Rest;
  if (rest.empty()) return TUnitsAndTenths{number->Value, 0};
  if (!IsDecimalSeparator(rest.front())) return std::nullopt;
  rest.remove_prefix(1);
  for (char c : rest)
    if (!IsDigit(c)) return std::nullopt;
  return TUnitsAndTenths{number->Value, rest.empty() ? 0 : rest.front() - '0'};
}

// Turns a number shown one higher back into the stored one: a typed 5 stores 4, and a typed 0
// stays 0 instead of becoming -1.
std::int64_t LowerWhenZeroAsOne(std::int64_t value, const TFieldTextOptions& options) {
  return options.ZeroAsOne && value != 0 ? value - 1 : value;
}

bool InRange(std::int64_t value, std::int64_t low, std::int64_t high) { return value >= low && value <= high; }

// Only 0..255 is read. ZeroAsOne is checked before ProsKind; with ProsKind the text is a percent
// of at most 100, which PercentLevel turns into the stored level.
std::optional<TFieldValue> ByteFromText(std::string_view text, const TFieldTextOptions& options) {
  const std::optional<std::int64_t> typed = ReadWholeNumber(text);
  if (!typed || !InRange(*typed, 0, 255)) return std::nullopt;
  if (options.ZeroAsOne) return TFieldValue(static_cast<std::uint8_t>(LowerWhenZeroAsOne(*typed, options)));
  if (options.ProsKind) {
    if (*typed > 100) return std::nullopt;
    return TFieldValue(PercentLevel(static_cast<int>(*typed)));
  }
  return TFieldValue(static_cast<std::uint8_t>(*typed));
}

// Serves FK_Word and FK_CalibrateValue. DmxStyle reads an address through ParseAddress. Otherwise
// the units are lowered for ZeroAsOne before DivBy10Kind scales them, so with both options set
// "12.3" gives (12-1)*10+3 = 113. Without DivBy10Kind the tenths are dropped: "12.7" stores 12.
std::optional<TFieldValue> WordFromText(std::string_view text, const TFieldTextOptions& options) {
  std::int64_t value = 0;
  if (options.DmxStyle) {
    const std::optional<int> address = ParseAddress(TrimBlanks(text));
    if (!address) return std::nullopt;
    value = *address;
  } else {
    const std::optional<TUnitsAndTenths> typed = ReadUnitsAndTenths(text);
    if (!typed) return std::nullopt;
    value = LowerWhenZeroAsOne(typed->Units, options);
    if (options.DivBy10Kind) value = value * 10 + typed->Tenths;
  }
  // A result past 65535, whether from an address or from scaling, is refused and never wrapped.
  if (!InRange(value, 0, std::numeric_limits<std::uint16_t>::max())) return std::nullopt;
  return TFieldValue(static_cast<std::uint16_t>(value));
}

// Shared by FK_SmallInt and FK_Integer; the range check uses the target type's own limits, so
// 40000 fails for a small int.
template <class Int>
std::optional<TFieldValue> IntegerFromText(std::string_view text, const TFieldTextOptions& options) {
  const std::optional<std::int64_t> typed = ReadWholeNumber(text);
  if (!typed) return std::nullopt;
  const std::int64_t value = LowerWhenZeroAsOne(*typed, options);
  if (!InRange(value, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max())) return std::nullopt;
  return TFieldValue(static_cast<Int>(value));
}

// Accepts a decimal part but stores whole units only; the tenths are read and then dropped.
std::optional<TFieldValue> LongWordFromText(std::string_view text, const TFieldTextOptions& options) {
  const std::optional<TUnitsAndTenths> typed = ReadUnitsAndTenths(text);
  if (!typed) return std::nullopt;
  const std::int64_t value = LowerWhenZeroAsOne(typed->Units, options);
  if (!InRange(value, 0, std::numeric_limits<std::uint32_t>::max())) return std::nullopt;
  return TFieldValue(static_cast<std::uint32_t>(value));
}

// A time of day typed with as few parts as wanted: "5" is 5 seconds, "1:2" one minute and two
// seconds, "1:02:03.5" adds half a second. The result is a fraction of a day.
std::optional<TFieldValue> TimeFromText(std::string_view text) {
  text = TrimBlanks(text);
  std::int64_t parts[3] = {0, 0, 0};
  int count = 0;
  // Each part that ends in a colon goes into parts in order; a third colon means a fourth part,
  // and the text fails.
  for (std::size_t colon; (colon = text.find(':')) != std::string_view::npos; text.remove_prefix(colon + 1)) {
    if (count == 2) return std::nullopt;
    const std::optional<std::int64_t> part = ReadWholeNumber(text.substr(0, colon));
    if (!part || *part < 0) return std::nullopt;
    parts[count++] = *part;
  }
  // The last part is the seconds and may carry a fraction.
  const std::optional<TLeadingNumber> seconds = ReadLeadingNumber(text);
  if (!seconds || seconds->Value < 0) return std::nullopt;
  // The fraction is read as milliseconds, padded with zeros to three digits.
  std::string_view fraction = seconds->Rest;
  int milliseconds = 0;
  if (!fraction.empty()) {
    if (!IsDecimalSeparator(fraction.front())) return std::nullopt;
    fraction.remove_prefix(1);
    for (std::size_t i = 0; i < fraction.size(); ++i) {
      if (!IsDigit(fraction[i])) return std::nullopt;
      // Digits past the third are checked but ignored: ".5" is 500 ms, ".1234" is 123 ms.
      if (i < 3) milliseconds += (fraction[i] - '0') * (i == 0 ? 100 : i == 1 ? 10 : 1);
    }
  }
  // The parts typed fill the clock from the right: seconds, then minutes, then hours.
  std::int64_t hours = 0;
  std::int64_t minutes = 0;
  if (count == 1) minutes = parts[0];
  if (count == 2) {
    hours = parts[0];
    minutes = parts[1];
  }
  // Each part must lie inside its clock range, so "90" alone is refused and is not read as a
  // minute and a half.
  if (hours > 23 || minutes > 59 || seconds->Value > 59) return std::nullopt;
  const double totalMs = static_cast<double>(((hours * 60 + minutes) * 60 + seconds->Value) * 1000 + milliseconds);
  // Divides by the milliseconds in a day: "12:00:00" gives 43,200,000 / 86,400,000 = 0.5.
  return TFieldValue(totalMs / 86'400'000.0);
}

// The text must be a float and nothing more, with a comma taken as the decimal point; infinities
// and NaN are refused.
std::optional<TFieldValue> SingleFromText(std::string_view text) {
  std::string number(TrimBlanks(text));
  if (number.empty()) return std::nullopt;
  for (char& c : number)
    if (c == ',') c = '.';
  char* end = nullptr;
  const float value = std::strtof(number.c_str(), &end);
  if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
  return TFieldValue(value);
}

// Reads units and one decimal as a count of tenths: "12.3" is 123 (or 113 with ZeroAsOne) before
// Pros1000ToDays converts it.
std::optional<TFieldValue> Pros1000FromText(std::string_view text, const TFieldTextOptions& options) {
  const std::optional<TUnitsAndTenths> typed = ReadUnitsAndTenths(text);
  if (!typed) return std::nullopt;
  const std::int64_t count = LowerWhenZeroAsOne(typed->Units, options) * 10 + typed->Tenths;
  if (!InRange(count, 0, std::numeric_limits<std::uint16_t>::max())) return std::nullopt;
  return TFieldValue(Pros1000ToDays(static_cast<int>(count)));
}

}  // namespace

// Points at whichever alternative the variant holds, for EditField's untyped write; the pointer is
// valid only while this value lives.
const void* TFieldValue::Data() const {
  return std::visit([](const auto& value) -> const void* { return &value; }, value_);
}

bool IsEditedAsNumber(TSFieldKind kind) {
  switch (kind) {
    case FK_Byte: case FK_Word: case FK_SmallInt: case FK_Integer: case FK_LongWord:
      return true;
    default:
      return false;
  }
}

// For the number kinds the integer is read from the object so that DmxStyle (FK_Word only) or the
// ZeroAsOne shift can apply, a stored 4 showing as 5. Every other case, including a number kind
// with neither option, uses the object's own text.
std::string ShownFieldText(TVornObject* object, TSFieldKind kind, std::int32_t fieldId,
                           const TFieldTextOptions& options) {
  if (!object) return {};
  if (IsEditedAsNumber(kind)) {
    const std::int64_t value = object->GetFieldInt(kind, fieldId, 0, 0);
    if (options.DmxStyle && kind == FK_Word) return AddressText(static_cast<int>(value), false);
    if (options.ZeroAsOne) return std::to_string(value + 1);
  }
  return object->GetFieldText(kind, fieldId);
}

std::optional<TFieldValue> FieldValueFromText(TSFieldKind kind, std::string_view text,
                                              const TFieldTextOptions& options) {
  switch (kind) {
    // Text is stored as typed, blanks included.
    case FK_Text: return TFieldValue(std::string(text));
    case FK_Byte: return ByteFromText(text, options);
    case FK_Word:
    case FK_CalibrateValue: return WordFromText(text, options);
    case FK_SmallInt: return IntegerFromText<std::int16_t>(text, options);
    case FK_Integer: return IntegerFromText<std::int32_t>(text, options);
    case FK_LongWord: return LongWordFromText(text, options);
    case FK_TimeDate: return TimeFromText(text);
    case FK_Single: return SingleFromText(text);
    case FK_Pros1000: return Pros1000FromText(text, options);
    case FK_Guid: {
      // The edit shows a GUID without its braces.
      const std::optional<TGuid> guid = ParseGuid("{" + std::string(TrimBlanks(text)) + "}");
      if (!guid) return std::nullopt;
      return TFieldValue(*guid);
    }
    // Choice kinds and every other kind not listed have no text reading.
    default: return std::nullopt;
  }
}

// Casts the index to the field's width: FK_ByteKind keeps only the low 8 bits, so 300 becomes 44,
// and kinds other than the two listed keep the int32.
TFieldValue ChoiceFieldValue(TSFieldKind kind, std::int32_t value) {
  switch (kind) {
    case FK_ByteKind: return TFieldValue(static_cast<std::uint8_t>(value));
    case FK_WordKind: return TFieldValue(static_cast<std::uint16_t>(value));
    default: return TFieldValue(value);
  }
}

}  // namespace kyt
