// The one rule for blanks and whole numbers that every parser of the program shares.
#include "platform/text_reading.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kyt::platform {
namespace {

// Bytes up to and including space are trimmed, so "\x01" goes. "\x7f" and bytes above it stay,
// which leaves multi-byte UTF-8 text whole.
TEST(TextReading, TrimBlanksTakesSpacesAndControlCharactersOffBothEnds) {
  const struct {
    std::string_view Text;
    std::string_view Trimmed;
  } cases[] = {
      {"", ""}, {"   ", ""}, {" a b ", "a b"}, {"\t\r\nname\n", "name"}, {"\x01x\x7f", "x\x7f"}, {"\xc3\xa9 ", "\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimBlanks(c.Text), c.Trimmed) << "\"" << c.Text << "\"";
}

// WholeNumber returns nullopt unless the entire text is a number. One leading '+' is allowed, but
// '-' is allowed only for signed types. Blanks, a hex prefix and fractions are all refused. A
// value outside the target type fails: 65536 fits int64 but not uint16.
TEST(TextReading, WholeNumberReadsTheWholeTextOrNothing) {
  const struct {
    std::string_view Text;
    std::optional<std::int64_t> Signed;
    std::optional<std::uint16_t> Unsigned;
  } cases[] = {
      {"0", 0, 0},
      {"65535", 65535, 65535},
      {"65536", 65536, std::nullopt},
      {"+7", 7, 7},
      {"-7", -7, std::nullopt},
      {"+-7", std::nullopt, std::nullopt},
      {"--7", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"+", std::nullopt, std::nullopt},
      {" 7", std::nullopt, std::nullopt},  // blanks are the caller's to trim
      {"7 ", std::nullopt, std::nullopt},
      {"7s", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, std::nullopt},
      {"99999999999999999999", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WholeNumber<std::int64_t>(c.Text), c.Signed) << "\"" << c.Text << "\"";
    EXPECT_EQ(WholeNumber<std::uint16_t>(c.Text), c.Unsigned) << "\"" << c.Text << "\"";
  }
  // With base 16, letters are read in either case, so "fF" gives 255, but a sign is refused.
  EXPECT_EQ(WholeNumber<std::uint32_t>("fF", 16), 255u);
  EXPECT_EQ(WholeNumber<std::uint32_t>("+f", 16), std::nullopt);  // a sign only on decimal numbers
}

// Each comma-separated item must be a decimal number from 0 to 255 with no blanks. Empty text,
// empty items, 256, negative numbers and letters all give a false result.
TEST(TextReading, ByteListReadsCommaSeparatedBytes) {
  EXPECT_EQ(ByteList("0,255,7"), (std::vector<std::uint8_t>{0, 255, 7}));
  EXPECT_EQ(ByteList("9"), (std::vector<std::uint8_t>{9}));
  for (const char* bad : {"", "1,", ",1", "1,,2", "256", "1, 2", "-1", "x"}) EXPECT_FALSE(ByteList(bad)) << bad;
}

}  // namespace
}  // namespace kyt::platform
