/*
 * ResolveInterface is checked against a fixed list of three interface records, along with the
 * label and error texts built from them.
 */
#include "platform/interface_choice.h"

#include <gtest/gtest.h>

namespace kyt::platform {
namespace {

TEST(InterfaceChoiceTest, AnInterfaceIsNamedByItsNameOrOneOfItsAddresses) {
  // Loopback has no broadcast address. eth0 appears twice with two addresses, so looking it up by
  // name must choose between them, and the first one listed wins.
  const std::vector<InterfaceAddress> interfaces{
      {Ipv4Address(127, 0, 0, 1), Ipv4Address(255, 0, 0, 0), std::nullopt, true, "lo"},
      {Ipv4Address(192, 168, 1, 10), Ipv4Address(255, 255, 255, 0), Ipv4Address(192, 168, 1, 255), false, "eth0"},
      {Ipv4Address(192, 168, 1, 11), Ipv4Address(255, 255, 255, 0), Ipv4Address(192, 168, 1, 255), false, "eth0"},
  };
  struct Case {
    const char* text;
    std::optional<Ipv4Address> resolved;
  };
  const Case cases[] = {
      {"eth0", Ipv4Address(192, 168, 1, 10)},  // a name: its first address
      {" lo ", Ipv4Address(127, 0, 0, 1)},
      {"192.168.1.11", Ipv4Address(192, 168, 1, 11)},
      {"192.168.1.12", std::nullopt},  // an address no interface has
      {"eth1", std::nullopt},
      {"ETH0", std::nullopt},  // names are exact, as the system spells them
      {"", std::nullopt},
  };
  // " lo " resolves, so whitespace around the text is trimmed before matching, while letter case
  // is kept exact.
  for (const Case& c : cases) EXPECT_EQ(ResolveInterface(c.text, interfaces), c.resolved) << '"' << c.text << '"';
  EXPECT_EQ(InterfaceLabel(interfaces[1]), "eth0 \u2014 192.168.1.10");
  EXPECT_EQ(UnknownInterfaceText("eth9"), "no network interface is named or has the address eth9");
}

}  // namespace
}  // namespace kyt::platform
