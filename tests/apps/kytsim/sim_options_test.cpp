/*
 * Exercises the simulator's command-line parsing and the node list built from it. ParseSimOptions
 * returns either a filled SimOptions or an error message in a variant, and the tests check both
 * outcomes. Parsed or hand-built options then go to BuildNodeConfigs, whose per-node models, MAC
 * addresses, addresses, names and port presets are checked. No test shares state with another.
 */
#include "sim_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kyt::sim {
namespace {

// Lets a test pass a braced list of literals. The variant holds SimOptions on success and the
// error text otherwise.
std::variant<SimOptions, std::string> Parse(std::vector<std::string_view> arguments) {
  return ParseSimOptions(arguments);
}

TEST(SimOptions, ReadsEveryOption) {
  const auto parsed = Parse({"--kyt2", "2", "--kyt2-100", "1", "--kyt8", "3", "--uninit", "1", "--base-ip", "127.0.5.1",
                             "--firmware", "1.0.5.0", "--name", "Rack #", "--port", "2:2:9:1:300", "--interval", "250",
                             "--interface", "127.0.0.1", "--log", "/tmp/x.jsonl", "--duration", "5",
                             "--dmx-levels", "1,2,255", "--dmx-interval", "40", "--commands", "ignore"});
  // On failure the streamed error string shows why the parser refused the line.
  ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed)) << std::get<std::string>(parsed);
  const auto& options = std::get<SimOptions>(parsed);
  // The four model counts add up: 2 + 1 + 3 + 1 = 7 nodes.
  EXPECT_EQ(options.NodeCount(), 7);
  EXPECT_EQ(options.Kyt8, 3);
  EXPECT_EQ(options.BaseIp, Ipv4Address(127, 0, 5, 1));
  EXPECT_EQ(options.Firmware, 0x01000500u);
  EXPECT_EQ(options.NameTemplate, "Rack #");
  ASSERT_EQ(options.Ports.size(), 1u);
  // The port spec "2:2:9:1:300" gives index 1, protocol 9 and universe 300. So its leading field
  // is a one-based port number stored zero-based, which fits the refusal of port 0 and port 9
  // below.
  EXPECT_EQ(options.Ports[0].PortIndex, 1);
  EXPECT_EQ(options.Ports[0].Protocol, 9);
  EXPECT_EQ(options.Ports[0].Universe, 300);
  EXPECT_EQ(options.IntervalMs, 250);
  EXPECT_EQ(options.Interface, "127.0.0.1");
  EXPECT_EQ(options.LogFile, "/tmp/x.jsonl");
  // "--duration 5" is taken in seconds and kept in milliseconds.
  EXPECT_EQ(options.DurationMs, 5000);
  EXPECT_EQ(options.DmxLevels, (std::vector<std::uint8_t>{1, 2, 255}));
  EXPECT_EQ(options.DmxIntervalMs, 40);
  EXPECT_TRUE(options.IgnoreCommands);
  // The parsed ignore setting is carried into the built node configs, checked here on the first
  // node.
  EXPECT_TRUE(BuildNodeConfigs(options)[0].IgnoresCommands);
}

TEST(SimOptions, HelpNeedsNoNodes) {
  const auto parsed = Parse({"--help"});
  // "--help" alone parses, although an empty line without any node count is refused below.
  ASSERT_TRUE(std::holds_alternative<SimOptions>(parsed));
  EXPECT_TRUE(std::get<SimOptions>(parsed).Help);
  EXPECT_NE(SimUsage().find("--kyt2-100"), std::string::npos);
}

TEST(SimOptions, RefusesBadCommandLines) {
  const std::vector<std::vector<std::string_view>> refused{
      {},
      {"--kyt2", "0"},
      {"--kyt2"},
      {"--kyt2", "-1"},
      {"--kyt2", "two"},
      {"--kyt2", "70000"},
      {"--kyt2", "40000", "--kyt8", "40000"},
      {"--kyt2", "1", "--base-ip", "10.0.0.1"},
      {"--kyt2", "1", "--base-ip", "127.0.0.256"},
      {"--kyt2", "2", "--base-ip", "127.255.255.255"},  // the second node would leave 127/8
      {"--kyt2", "1", "--port", "9:1:4:0:0"},
      {"--kyt2", "1", "--port", "0:1:4:0:0"},
      {"--kyt2", "1", "--port", "1:1:4:0"},
      {"--kyt2", "1", "--port", "1:1:4:0:70000"},
      {"--kyt2", "1", "--interval", "0"},
      {"--kyt2", "1", "--interface", ""},
      {"--kyt2", "1", "--firmware", "1.5"},
      {"--kyt2", "1", "--bogus", "1"},
      {"--kyt2", "1", "--dmx-levels", "1,256"},
      {"--kyt2", "1", "--dmx-levels", ""},
      {"--kyt2", "1", "--dmx-interval", "0"},
      {"--kyt2", "1", "--commands", "drop"},
  };
  for (const auto& arguments : refused) {
    std::string joined;
    // The joined arguments name the failing row in the test output.
    for (auto argument : arguments) joined += std::string(argument) + " ";
    EXPECT_TRUE(std::holds_alternative<std::string>(Parse(arguments))) << joined;
  }
}

// Nodes come out in model order: Kyt2_10, Kyt2_10_100, Kyt8, then uninitialised.
TEST(SimOptions, BuildsNumberedNodesWithModelMacsAndConsecutiveAddresses) {
  SimOptions options;
  options.Kyt2_10 = 1;
  options.Kyt2_10_100 = 1;
  options.Kyt8 = 1;
  options.Uninitialized = 1;
  options.BaseIp = Ipv4Address(127, 0, 1, 254);
  options.NameTemplate = "N#-#";
  options.Ports = {PortPreset{7, 2, 2, 3, 4}};
  const auto nodes = BuildNodeConfigs(options);
  ASSERT_EQ(nodes.size(), 4u);

  EXPECT_EQ(nodes[0].Model, KytModel::Kyt2_10);
  // The fourth MAC byte depends on the model, and the last byte is the one-based node number: 0x01
  // for the first node, 0x03 for the third.
  EXPECT_EQ(nodes[0].Mac, (MacAddress{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01}));
  EXPECT_EQ(TwoPortModelFromMac(nodes[0].Mac), KytModel::Kyt2_10);
  EXPECT_EQ(TwoPortModelFromMac(nodes[1].Mac), KytModel::Kyt2_10_100);
  EXPECT_EQ(nodes[2].Mac, (MacAddress{0x02, 0x4B, 0x59, 0x80, 0x00, 0x03}));
  EXPECT_EQ(nodes[3].Model, KytModel::Uninitialized);
  // The uninitialised node already carries a MAC that reads as the model it turns into once it is
  // configured.
  EXPECT_EQ(TwoPortModelFromMac(nodes[3].Mac), KytModel::Kyt2_10_100) << "it becomes one when configured";

  EXPECT_EQ(nodes[1].Address, Ipv4Address(127, 0, 1, 255));
  EXPECT_EQ(nodes[2].Address, Ipv4Address(127, 0, 2, 0));
  // Every '#' in the template becomes the node number, so "N#-#" for node 3 gives "N3-3".
  EXPECT_EQ(nodes[2].Name, "N3-3");

  ASSERT_EQ(nodes[0].Ports.size(), 2u);
  // Without a preset, the second port has protocol 4 and universe 1.
  EXPECT_EQ(nodes[0].Ports[1].Protocol, 4);
  EXPECT_EQ(nodes[0].Ports[1].Universe, 1);
  // The preset for index 7 lands only on the eight-port node. Two-port nodes have no such port.
  ASSERT_EQ(nodes[2].Ports.size(), 8u);
  EXPECT_EQ(nodes[2].Ports[7].Mode, 2);
  EXPECT_EQ(nodes[2].Ports[7].Protocol, 2);
  EXPECT_EQ(nodes[2].Ports[7].Subnet, 3);
  EXPECT_EQ(nodes[2].Ports[7].Universe, 4);
}

}  // namespace
}  // namespace kyt::sim
