/*
 * ParseInt32 is tested from a table: each IntegerCase pairs a text with the expected value or
 * nullopt, and the single parameterised test checks every case, printing the text on failure. The
 * cases show that surrounding whitespace and one sign are accepted, that hexadecimal after 0x or
 * 0X is read as a 32-bit pattern, and that partial or out-of-range text is refused.
 */
#include "platform/integer_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace kyt::platform {
namespace {

struct IntegerCase {
  std::string_view text;
  std::optional<std::int32_t> expected;
};

class ParseInt32Test : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(ParseInt32Test, ReadsOnlyWholeIntegers) {
  EXPECT_EQ(ParseInt32(GetParam().text), GetParam().expected) << "text: \"" << GetParam().text
                                                              << "\"";
}

// Decimal must fit in -2147483648..2147483647, while hexadecimal is taken as a 32-bit
// two's-complement pattern: 0xFFFFFFFF gives -1 and 0x80000000 gives INT32_MIN, but 0x100000000
// needs 33 bits and is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseInt32Test,
    ::testing::Values(IntegerCase{"0", 0}, IntegerCase{"512", 512}, IntegerCase{"-7", -7},
                      IntegerCase{"+7", 7}, IntegerCase{" 42\t", 42},
                      IntegerCase{"2147483647", 2147483647},
                      IntegerCase{"-2147483648", INT32_MIN}, IntegerCase{"0x1F", 31},
                      IntegerCase{"0XfF", 255}, IntegerCase{"0xFFFFFFFF", -1},
                      IntegerCase{"0x80000000", INT32_MIN},
                      // Not integers, or not 32-bit ones: the callers' defaults apply.
                      IntegerCase{"", std::nullopt}, IntegerCase{"   ", std::nullopt},
                      IntegerCase{"abc", std::nullopt}, IntegerCase{"12abc", std::nullopt},
                      IntegerCase{"1 2", std::nullopt}, IntegerCase{"1.5", std::nullopt},
                      IntegerCase{"-", std::nullopt}, IntegerCase{"+-1", std::nullopt},
                      IntegerCase{"--1", std::nullopt}, IntegerCase{"2147483648", std::nullopt},
                      IntegerCase{"-2147483649", std::nullopt},
                      IntegerCase{"99999999999999999999", std::nullopt},
                      IntegerCase{"0x", std::nullopt}, IntegerCase{"0x100000000", std::nullopt},
                      IntegerCase{"0x-1", std::nullopt}, IntegerCase{"0xG", std::nullopt},
                      IntegerCase{"true", std::nullopt}));

}  // namespace
}  // namespace kyt::platform
