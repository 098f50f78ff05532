/*
 * Checks NaturalCompare on pairs in both orders. Digit runs compare by value, even past 64 bits;
 * letters compare without case; equal values are then ordered so "007" precedes "7" and "Stage"
 * precedes "stage".
 */
#include "ui/browser/natural_order.h"

#include <gtest/gtest.h>

namespace kyt::test {
namespace {

TEST(NaturalOrderTest, NumbersCompareAsNumbersAndLettersWithoutCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  };
  const Case cases[] = {
      {"10.0.0.9", "10.0.0.10", -1}, {"192.168.1.2", "10.0.0.1", 1}, {"Node 2", "node 10", -1},
      {"KYT2-10", "KYT8", -1},       {"abc", "ABD", -1},              {"a", "a1", -1},
      {"", "0", -1},                 {"007", "7", -1},                 {"Stage", "stage", -1},
      {"x", "x", 0},                 {"1.5.4.0", "1.10.0.0", -1},     {"99999999999999999999", "100000000000000000000", -1},
  };
  for (const Case& c : cases) {
    const int forward = NaturalCompare(c.a, c.b);
    const int backward = NaturalCompare(c.b, c.a);
    // (f > 0) - (f < 0) maps any int result to -1, 0 or 1.
    EXPECT_EQ((forward > 0) - (forward < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ((backward > 0) - (backward < 0), -c.sign) << c.b << " vs " << c.a;
  }
}

}  // namespace
}  // namespace kyt::test
