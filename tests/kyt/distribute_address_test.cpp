// The addresses a DMX In port may send its universe to by unicast.
#include <gtest/gtest.h>

#include "kyt/distribute_address.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

TEST(UnicastTargetTest, OnlyHostAddressesAreAccepted) {
  const struct {
    Ipv4Address address;
    bool accepted;
  } cases[] = {
      {{192, 168, 0, 20}, true},  {{203, 0, 113, 5}, true},   {{10, 0, 0, 1}, true},
      {{172, 31, 255, 254}, true}, {{223, 255, 255, 254}, true}, {{1, 0, 0, 0}, true},
      {{0, 0, 0, 0}, false},      {{0, 1, 2, 3}, false},      {{127, 0, 0, 1}, false},
      {{127, 255, 0, 9}, false},  {{224, 0, 0, 1}, false},    {{239, 1, 1, 1}, false},
      {{240, 0, 0, 1}, false},    {{254, 1, 1, 1}, false},    {{255, 255, 255, 255}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.ToString());
    // An empty refusal text means the address is accepted. On a mismatch the refusal text is
    // streamed so the failure shows the reason given.
    EXPECT_EQ(UnicastTargetRefusal(c.address).empty(), c.accepted) << UnicastTargetRefusal(c.address);
  }
}

// Each refusal starts with the dotted address, then names the kind of address that cannot be a
// unicast target.
TEST(UnicastTargetTest, TheRefusalSaysWhy) {
  EXPECT_EQ(UnicastTargetRefusal({127, 0, 0, 1}), "127.0.0.1 is this computer's loopback address");
  EXPECT_EQ(UnicastTargetRefusal({255, 255, 255, 255}), "255.255.255.255 is the broadcast address");
  EXPECT_EQ(UnicastTargetRefusal({0, 1, 2, 3}), "0.1.2.3 names this network, not a host");
}

}  // namespace
}  // namespace kyt::test
