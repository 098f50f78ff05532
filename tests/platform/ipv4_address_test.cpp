/*
 * Ipv4Address is tested for parsing, formatting and classification. Parse accepts only four
 * dot-separated decimal parts, each 0 to 255 and at most three digits long, with no spaces, signs,
 * prefixes or suffixes.
 */
#include "platform/ipv4_address.h"

#include <gtest/gtest.h>

namespace kyt::platform {
namespace {

TEST(Ipv4Address, ParsesDottedDecimal) {
  EXPECT_EQ(Ipv4Address::Parse("10.0.0.7"), Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(Ipv4Address::Parse("255.255.255.255"), Ipv4Address(0xFFFFFFFFu));
  EXPECT_EQ(Ipv4Address::Parse("0.0.0.0"), Ipv4Address::Any());
  // Leading zeros are read as decimal, so "010" is 10.
  EXPECT_EQ(Ipv4Address::Parse("010.000.001.009"), Ipv4Address(10, 0, 1, 9));  // decimal, not octal
}

TEST(Ipv4Address, RefusesWhatDoesNotParse) {
  // "0010" is refused for having four digits, and "167772167" for being a single number with no
  // dots.
  for (const char* text : {"", "10.0.0", "10.0.0.7.1", "10.0.0.256", "999.0.0.1", "10..0.7", "10.0.0.", ".10.0.0.7",
                           " 10.0.0.7", "10.0.0.7 ", "10.0.0.-7", "10.0.0.+7", "0x0A.0.0.7", "1000.0.0.7", "0010.0.0.7",
                           "10,0,0,7", "localhost", "167772167", "10.0.0.7/24"}) {
    EXPECT_EQ(Ipv4Address::Parse(text), std::nullopt) << text;
  }
}

TEST(Ipv4Address, FormatsAndClassifies) {
  const Ipv4Address address(192, 168, 1, 20);
  EXPECT_EQ(address.ToString(), "192.168.1.20");
  EXPECT_EQ(address.ToUint32(), 0xC0A80114u);
  EXPECT_EQ(address.Octets(), (std::array<std::uint8_t, 4>{192, 168, 1, 20}));
  // Loopback covers all of 127/8, not just 127.0.0.1. Multicast ends at 239, so 237 counts and 240
  // does not.
  EXPECT_TRUE(Ipv4Address(127, 0, 1, 5).IsLoopback());
  EXPECT_FALSE(Ipv4Address(128, 0, 0, 1).IsLoopback());
  EXPECT_TRUE(Ipv4Address(237, 1, 1, 1).IsMulticast());
  EXPECT_FALSE(Ipv4Address(240, 0, 0, 1).IsMulticast());
  EXPECT_TRUE(Ipv4Address::Any().IsAny());
}

}  // namespace
}  // namespace kyt::platform
