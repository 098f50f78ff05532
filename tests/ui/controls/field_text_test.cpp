// How typed text becomes a field value, and what an edit shows for a field.
#include "ui/controls/field_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/value_format.h"

namespace kyt::test {
namespace {

// One typed text with its kind and options. Name becomes the generated test name.
struct TextCase {
  const char* Name;
  TSFieldKind Kind;
  std::string Typed;
  TFieldTextOptions Options;
  std::optional<TFieldValue::Storage> Expected;  // none: nothing is written
};

class FieldTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(FieldTextTest, TypedTextBecomesTheFieldsValue) {
  const TextCase& c = GetParam();
  // FieldValueFromText gives no value for text it cannot take. The first assert checks that before
  // any values are compared.
  const std::optional<TFieldValue> value = FieldValueFromText(c.Kind, c.Typed, c.Options);
  ASSERT_EQ(value.has_value(), c.Expected.has_value()) << "typed \"" << c.Typed << "\"";
  if (value) {
    EXPECT_EQ(value->Value(), *c.Expected) << "typed \"" << c.Typed << "\"";
  }
}

// Each option set turns on one reading: ZeroAsOne takes one off, ProsKind reads a percent of the
// byte's range, DivBy10Kind reads tenths, and DmxStyle reads a dotted address.
constexpr TFieldTextOptions Plain{};
constexpr TFieldTextOptions OneBased{.ZeroAsOne = true};
constexpr TFieldTextOptions Percent{.ProsKind = true};
constexpr TFieldTextOptions Tenths{.DivBy10Kind = true};
constexpr TFieldTextOptions Dmx{.DmxStyle = true};

using S = TFieldValue::Storage;

// Text is kept as typed, while numbers and GUIDs are trimmed. One-based 0 stays 0 instead of
// wrapping. 50 percent is 127.5 of 255, rounded to 128, and 101 percent is refused. With tenths,
// 12.3 gives 123 and 12 gives 120; without them, 12.3 is cut to 12. Text that is out of range,
// negative for a word, has trailing letters or is empty gives nothing. Single accepts a comma. A
// GUID must be bare, full length, hex only and dashed in place. FK_Bool has no text reading.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FieldTextTest,
    ::testing::Values(
        TextCase{"TextAsTyped", FK_Text, "  Stage left ", Plain, S{std::string("  Stage left ")}},
        TextCase{"ByteOneBasedOneIsZero", FK_Byte, "1", OneBased, S{std::uint8_t{0}}},
        TextCase{"ByteOneBasedZeroStaysZero", FK_Byte, "0", OneBased, S{std::uint8_t{0}}},
        TextCase{"BytePercentRounds", FK_Byte, "50", Percent, S{std::uint8_t{128}}},
        TextCase{"BytePercentAboveHundred", FK_Byte, "101", Percent, std::nullopt},
        TextCase{"ByteAbove255", FK_Byte, "256", Plain, std::nullopt},
        TextCase{"ByteNotANumber", FK_Byte, "ten", Plain, std::nullopt},
        TextCase{"WordTrimmed", FK_Word, " 300 ", Plain, S{std::uint16_t{300}}},
        TextCase{"WordTenthsWithDecimal", FK_Word, "12.3", Tenths, S{std::uint16_t{123}}},
        TextCase{"WordTenthsWhole", FK_Word, "12", Tenths, S{std::uint16_t{120}}},
        TextCase{"WordDecimalWithoutTenthsIsCut", FK_Word, "12.3", Plain, S{std::uint16_t{12}}},
        TextCase{"WordOneBased", FK_Word, "8", OneBased, S{std::uint16_t{7}}},
        TextCase{"WordAboveSixteenBits", FK_Word, "70000", Plain, std::nullopt},
        TextCase{"WordNegative", FK_Word, "-3", Plain, std::nullopt},
        TextCase{"WordTrailingLetters", FK_Word, "12x", Plain, std::nullopt},
        TextCase{"WordEmpty", FK_Word, "", Plain, std::nullopt},
        TextCase{"WordDmxAddress", FK_Word, "2.1", Dmx, S{std::uint16_t{513}}},
        TextCase{"IntegerOneBased", FK_Integer, "5", OneBased, S{std::int32_t{4}}},
        TextCase{"IntegerNegative", FK_Integer, "-40", Plain, S{std::int32_t{-40}}},
        TextCase{"SmallIntOutOfRange", FK_SmallInt, "40000", Plain, std::nullopt},
        TextCase{"LongWord", FK_LongWord, "4000000000", Plain, S{std::uint32_t{4000000000u}}},
        TextCase{"Single", FK_Single, "2,5", Plain, S{2.5f}},
        TextCase{"SingleGarbage", FK_Single, "2.5kg", Plain, std::nullopt},
        TextCase{"Pros1000Tenths", FK_Pros1000, "1.5", Plain, S{Pros1000ToDays(15)}},
        TextCase{"GuidWithoutBraces", FK_Guid, " 0123abcd-4567-89ef-0a1b-2c3d4e5f6071 ", Plain,
                 S{TGuid{0x0123ABCD, 0x4567, 0x89EF, {0x0A, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60, 0x71}}}},
        TextCase{"GuidWithBracesTyped", FK_Guid, "{0123abcd-4567-89ef-0a1b-2c3d4e5f6071}", Plain, std::nullopt},
        TextCase{"GuidShort", FK_Guid, "0123abcd-4567-89ef-0a1b-2c3d4e5f607", Plain, std::nullopt},
        TextCase{"GuidNotHex", FK_Guid, "0123abcg-4567-89ef-0a1b-2c3d4e5f6071", Plain, std::nullopt},
        TextCase{"GuidDashMoved", FK_Guid, "0123abcd4-567-89ef-0a1b-2c3d4e5f6071", Plain, std::nullopt},
        TextCase{"GuidSignInsideAField", FK_Guid, "0123abcd-4567-89ef-0a1b-2c3d4e5f-071", Plain, std::nullopt},
        TextCase{"BoolHasNoTextEntry", FK_Bool, "1", Plain, std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// One typed duration and the milliseconds it should give.
struct TimeCase {
  std::string Typed;
  double ExpectedMs;  // negative: refused
};

class TimeTextTest : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeTextTest, ShortFormsFillTheClockFromTheRight) {
  const std::optional<TFieldValue> value = FieldValueFromText(FK_TimeDate, GetParam().Typed, {});
  if (GetParam().ExpectedMs < 0) {
    EXPECT_FALSE(value) << GetParam().Typed;
    return;
  }
  ASSERT_TRUE(value) << GetParam().Typed;
  // The value is a fraction of a day, so multiplying it by 86,400,000 milliseconds per day gives
  // milliseconds.
  EXPECT_NEAR(std::get<double>(value->Value()) * 86'400'000.0, GetParam().ExpectedMs, 1e-6) << GetParam().Typed;
}

// The parts fill seconds, then minutes, then hours, from the right: 5 is 5 s, 1:2 is 62 s, and
// 1:02:03.5 is 3600 + 120 + 3.5 = 3723.5 s. A seconds part of 75, four parts or letters are
// refused.
INSTANTIATE_TEST_SUITE_P(Durations, TimeTextTest,
                         ::testing::Values(TimeCase{"5", 5'000}, TimeCase{"1:2", 62'000},
                                           TimeCase{"1:02:03.5", 3'723'500}, TimeCase{"0:0.25", 250},
                                           TimeCase{"1:75", -1}, TimeCase{"1:2:3:4", -1}, TimeCase{"x", -1}));

}  // namespace
}  // namespace kyt::test
