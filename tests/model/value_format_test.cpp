/*
 * Tests the text and number conversions of value_format: DMX-style levels and percents,
 * universe.channel addresses, padding and alignment helpers, times counted in tenths of a second,
 * durations given as fractions of a day, and per-thousand counts. Most tests are tables of input
 * and expected output, each traced with SCOPED_TRACE so a failing row can be named. Round-trip
 * tests check that each conversion and its inverse agree over a whole range.
 */
#include "model/value_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kyt {
namespace {

// Duration cases are written in seconds and divided by this, because DurationText takes days.
constexpr double kSecondsPerDay = 86400.0;

TEST(LevelTables, LevelTextMarksBlankTinyAndFullLevels) {
  const std::vector<std::pair<int, std::string>> cases = {
      {0, "  "}, {1, "[]"}, {2, " 1"}, {13, " 5"}, {128, "50"},
      {252, "99"}, {253, "99"}, {254, " F"}, {255, " F"},
  };
  for (const auto& [level, text] : cases) {
    SCOPED_TRACE(level);
    EXPECT_EQ(LevelText(static_cast<std::uint8_t>(level)), text);
  }
}

TEST(LevelTables, LevelPercentRoundsToNearest) {
  EXPECT_EQ(LevelPercent(0), 0);
  // Rounds to nearest: 1 is 0.39% and gives 0, 2 is 0.78% and gives 1, 127 is 49.8% and gives 50.
  EXPECT_EQ(LevelPercent(1), 0);
  EXPECT_EQ(LevelPercent(2), 1);
  EXPECT_EQ(LevelPercent(127), 50);
  EXPECT_EQ(LevelPercent(128), 50);
  EXPECT_EQ(LevelPercent(255), 100);
}

TEST(LevelTables, PercentLevelRoundsTiesToEven) {
  const std::vector<std::pair<int, int>> cases = {
      {0, 0},     {1, 3},     {10, 26},   {30, 76},  {50, 128},
      {70, 178},  {90, 230},  {100, 255}, {-5, 0},   {150, 255},
  };
  for (const auto& [percent, level] : cases) {
    SCOPED_TRACE(percent);
    EXPECT_EQ(PercentLevel(percent), level);
  }
}

TEST(LevelTables, EveryPercentSurvivesTheRoundTripThroughALevel) {
  for (int percent = 0; percent <= 100; ++percent) {
    // Checks that no percent is lost, even though the two directions round differently.
    EXPECT_EQ(LevelPercent(PercentLevel(percent)), percent) << percent;
  }
}

TEST(Address, TextSplitsUniverseAndChannel) {
  EXPECT_EQ(AddressText(0, true), "---");
  EXPECT_EQ(AddressText(0, false), "");
  // Channels run 1 to 512 per universe: address 513 is universe 2, channel 1, and 32768 is 64.512.
  // Address 0 gives "---" or an empty text, depending on the flag.
  EXPECT_EQ(AddressText(1, false), "1.1");
  EXPECT_EQ(AddressText(512, false), "1.512");
  EXPECT_EQ(AddressText(513, false), "2.1");
  EXPECT_EQ(AddressText(32768, true), "64.512");
}

TEST(Address, ParseAcceptsBothSeparatorsAndPlainNumbers) {
  const std::vector<std::pair<std::string, std::optional<int>>> cases = {
      {"1.512", 512},        {"2:1", 513},       {"77", 77},          {"  3.4  ", 1028},
      {"1.2.3", 3},          {"1:2.3", 3},       {"2.1x", 513},       {"2 . 1", 513},
      {"", std::nullopt},    {"abc", std::nullopt}, {"7x", std::nullopt},
      {"x.5", std::nullopt}, {"1.", std::nullopt},  {"4194305.1", std::nullopt},
  };
  for (const auto& [text, address] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseAddress(text), address);
  }
}

TEST(Address, ParseInvertsText) {
  for (int address = 1; address <= 4 * 512; ++address) {
    // Covers the first four universes, checking each channel boundary in both directions.
    ASSERT_EQ(ParseAddress(AddressText(address, false)), address);
  }
}

TEST(TextHelpers, UpperAsciiTouchesOnlyAsciiLetters) {
  // The byte 0xE9 is outside ASCII and must pass through unchanged.
  EXPECT_EQ(UpperAscii("abc-Xyz 09\xE9"), "ABC-XYZ 09\xE9");
}

TEST(TextHelpers, CenterTextPadsOddSpaceRightAndCuts) {
  const std::vector<std::tuple<std::string, std::size_t, std::string>> cases = {
      {"ab", 5, " ab  "}, {"ab", 4, " ab "}, {"", 3, "   "},      {"~~", 2, "  "},
      {"a~b", 4, " ab "}, {"abc", 3, "abc"}, {"abcdef", 4, "abcd"}, {"ab", 0, ""},
  };
  for (const auto& [text, width, centred] : cases) {
    SCOPED_TRACE(text + " in " + std::to_string(width));
    EXPECT_EQ(CenterText(text, width), centred);
  }
}

TEST(TextHelpers, RepeatedCharacters) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(RepeatChar('-', 4), "----");
}

TEST(TextHelpers, IntRightAlignsWithinTwelveCharacters) {
  EXPECT_EQ(IntRight(5, 3), "  5");
  EXPECT_EQ(IntRight(-12, 2), "-12");
  EXPECT_EQ(IntRight(123, 0), "123");
  // Width is capped at twelve, so asking for 20 gives a 12-character text; a width too small for
  // the digits never cuts them.
  EXPECT_EQ(IntRight(7, 20), std::string(11, ' ') + "7");
  EXPECT_EQ(IntRight(INT_MIN, 12), " -2147483648");
}

TEST(TextHelpers, PercentTextIsFiveCharacters) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1000, "  %  "}, {0, " 0.0%"},  {5, " 0.5%"},      {505, "50.5%"},
      {999, "99.9%"},  {1001, " 100%"}, {1234, " 123%"}, {123456, "12345"},
  };
  for (const auto& [count, text] : cases) {
    SCOPED_TRACE(count);
    EXPECT_EQ(PercentText(count), text);
  }
}

TEST(Tenths, ParseAcceptsShortMinuteAndSecondForms) {
  const std::vector<std::pair<std::string, std::uint16_t>> cases = {
      {"", 0},      {"   ", 0},     {"5", 50},      {"10", 100},     {"99", 990},
      {"130", 900}, {"9999", 60390}, {"12s", 120},  {"1:05", 650},   {" 2 : 3 ", 1230},
      {"7.5", 75},  {".5", 5},      {"0.5", 5},     {"7.", 70},      {"6553.5", 65535},
  };
  for (const auto& [text, tenths] : cases) {
    SCOPED_TRACE("'" + text + "'");
    EXPECT_EQ(ParseTenths(text), std::optional<std::uint16_t>(tenths));
  }
}

TEST(Tenths, ParseRejectsMalformedAndOversizedTexts) {
  const std::vector<std::string> cases = {
      "12.55", "12345", ".",      ".55",    "a:05",   "1:x", "1:2:3", "1.x",
      "abc",   "-5",    "6553.6", "1093:0", "6554.",  "x.",  "1:05.5",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE("'" + text + "'");
    EXPECT_EQ(ParseTenths(text), std::nullopt);
  }
}

TEST(Tenths, TimeAndDays) {
  EXPECT_EQ(TenthsToTime(0), (TTimeParts{0, 0, 0, 0}));
  // One hour is 36000 tenths; the last part is milliseconds, so 7 tenths give 700.
  EXPECT_EQ(TenthsToTime(36000 + 2 * 600 + 3 * 10 + 7), (TTimeParts{1, 2, 3, 700}));
  EXPECT_EQ(TenthsToTime(599), (TTimeParts{0, 0, 59, 900}));
  EXPECT_DOUBLE_EQ(TenthsToDays(864000), 1.0);
  EXPECT_DOUBLE_EQ(TenthsToDays(15), 15.0 / 864000.0);
}

TEST(Tenths, ParseSecondsToDaysReadsOneDecimal) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"12.3", 123}, {" 7 ", 70}, {"1.55", 15}, {".5", 5}, {"4.x", 40}, {"x", 0}, {"", 0},
  };
  for (const auto& [text, tenths] : cases) {
    SCOPED_TRACE("'" + text + "'");
    EXPECT_DOUBLE_EQ(ParseSecondsToDays(text), TenthsToDays(tenths));
  }
}

TEST(Duration, TextBelowAndAboveOneHour) {
  const std::vector<std::pair<double, std::string>> cases = {
      {0.0, ""},
      {90.0, "01:30.00"},
      {90.5, "01:30.50"},
      {0.004, "00:00.00"},
      {3599.99, "59:59.99"},
      {3599.9996, "01:00:00"},  // rounds up to the full hour instead of wrapping
      {3600.0, "01:00:00"},
      {2 * 3600.0, "02:00:00"},
      {25 * 3600.0 + 61, "25:01:01"},
      {-90.0, "01:30.00"},
  };
  for (const auto& [seconds, text] : cases) {
    SCOPED_TRACE(seconds);
    EXPECT_EQ(DurationText(seconds / kSecondsPerDay), text);
  }
}

TEST(Duration, TextUsesTheGivenDecimalSeparator) {
  EXPECT_EQ(DurationText(90.0 / kSecondsPerDay, ','), "01:30,00");
}

TEST(Duration, NonFiniteValuesDoNotBreakTheText) {
  EXPECT_EQ(DurationText(std::nan("")), "");
  // Infinity still gives the usual eight-character width, while NaN gives an empty text and zero
  // milliseconds.
  EXPECT_EQ(DurationText(std::numeric_limits<double>::infinity()).size(), 8u);
  EXPECT_EQ(DaysToMilliseconds(std::nan("")), 0);
}

TEST(Pros1000, EveryCountReadsBackExactly) {
  for (int count = 0; count <= 1000; ++count) {
    ASSERT_EQ(DaysToPros1000(Pros1000ToDays(count)), count);
  }
  // One count is 1/864000 of a day, the same scale as TenthsToDays.
  EXPECT_DOUBLE_EQ(Pros1000ToDays(15), 15.0 / 864000.0);
  EXPECT_EQ(DaysToPros1000(std::nan("")), 0);
}

}  // namespace
}  // namespace kyt
