// The per-sender budget of new nodes: a burst, then a steady refill, and a bounded table.
#include "kyt/sender_budget.h"

#include <gtest/gtest.h>

namespace kyt::test {
namespace {

using platform::Ipv4Address;

constexpr Ipv4Address Sender{10, 0, 0, 7};

int SpendAll(SenderBudget& budget, Ipv4Address sender, std::int64_t nowMs) {
  int spent = 0;
  while (budget.TrySpend(sender, nowMs)) ++spent;
  return spent;
}

TEST(SenderBudgetTest, ABurstThenEightAMinute) {
  SenderBudget budget;
  EXPECT_EQ(SpendAll(budget, Sender, 0), 16);
  EXPECT_EQ(SpendAll(budget, Sender, 7'499), 0);
  EXPECT_EQ(SpendAll(budget, Sender, 7'500), 1);
  EXPECT_EQ(SpendAll(budget, Sender, 67'500), 8);
  EXPECT_EQ(SpendAll(budget, Sender, 24 * 3'600'000), 16);  // never more than the burst
  EXPECT_EQ(SpendAll(budget, Ipv4Address(10, 0, 0, 8), 24 * 3'600'000), 16);
}

TEST(SenderBudgetTest, TheTableForgetsTheSenderUnheardLongest) {
  SenderBudget budget({.Burst = 2, .RefillPerMinute = 1, .Senders = 3});
  const Ipv4Address a{10, 0, 0, 1}, b{10, 0, 0, 2}, c{10, 0, 0, 3}, d{10, 0, 0, 4};
  SpendAll(budget, a, 0);
  SpendAll(budget, b, 0);
  EXPECT_FALSE(budget.TrySpend(a, 0));  // a is now the one heard last
  budget.TrySpend(c, 0);
  budget.TrySpend(d, 0);  // the table is full: b goes
  EXPECT_FALSE(budget.TrySpend(a, 0));
  EXPECT_EQ(SpendAll(budget, b, 0), 2);

  for (std::uint32_t n = 0; n < 1000; ++n) budget.TrySpend(Ipv4Address(Ipv4Address(172, 16, 0, 0).ToUint32() + n), 0);
  EXPECT_EQ(budget.SenderCount(), 3u);
}

}  // namespace
}  // namespace kyt::test
