/*
 * Drives one SimulatedNode built from a NodeConfig. Tests feed encoded commands to HandleDatagram
 * and decode the replies that HandleDatagram or PeriodicDatagram return, which come back empty
 * when the node stays silent. Time is passed to every call as a millisecond count, so restart
 * behaviour is tested by stepping that argument past kRestartMs. The helpers build a standard
 * config and a poll, and turn an optional datagram into a decoded status reply. A parameterised
 * suite records, for each command, which reply field it changes and whether it marks settings as
 * unsaved.
 */
#include "simulated_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kyt::sim {
namespace {

constexpr MacAddress kMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};
// Differs from kMac only in the last byte, so commands addressed to it must not touch the node
// under test.
constexpr MacAddress kOtherMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x02};
constexpr Ipv4Address kAddress{127, 0, 1, 1};

NodeConfig Config(KytModel model) {
  NodeConfig config;
  config.Model = model;
  config.Mac = kMac;
  config.Address = kAddress;
  config.Name = "Sim 1";
  config.Firmware = 0x01050400;
  // Kyt8 gets eight port records and every other model two. Only port 0 differs from the defaults,
  // so changed ports stand out in comparisons.
  config.Ports.resize(model == KytModel::Kyt8 ? 8 : 2);
  config.Ports[0].Protocol = 4;
  config.Ports[0].Mode = 1;
  return config;
}

// A missing or undecodable datagram is recorded as a failure and yields a default reply, so the
// caller keeps running without touching an empty optional.
KytStatusReply Decoded(const std::optional<std::vector<std::uint8_t>>& datagram) {
  EXPECT_TRUE(datagram);
  if (!datagram) return {};
  const auto reply = DecodeStatusReply(*datagram);
  EXPECT_TRUE(reply);
  return reply.value_or(KytStatusReply{});
}

// Copies the reply's ports into a vector so they compare directly with the vectors the tests
// build.
std::vector<TKytPortRecord> PortsOf(const KytStatusReply& reply) { return {reply.Ports.begin(), reply.Ports.end()}; }

std::vector<std::uint8_t> Poll() { return EncodeCommand(KytPoll{}); }

TEST(SimulatedNode, ReportsItsModelsReply) {
  const SimulatedNode twoPort(Config(KytModel::Kyt2_10));
  const auto reply = Decoded(twoPort.PeriodicDatagram(0));
  EXPECT_EQ(reply.Type, KytMessageType::TwoPortStatus);
  EXPECT_EQ(reply.Mac, kMac);
  EXPECT_EQ(reply.Name, "Sim 1");
  EXPECT_EQ(reply.NodeIp, kAddress);
  EXPECT_EQ(reply.Ports.size(), 2u);
  EXPECT_EQ(reply.Ports[0].Protocol, 4);
  // A configured node sends its periodic status to the node group on the command port.
  EXPECT_EQ(twoPort.PeriodicDestination(), (platform::UdpEndpoint{kKytNodeGroup, kKytCommandPort}));

  const SimulatedNode eightPort(Config(KytModel::Kyt8));
  EXPECT_EQ(Decoded(eightPort.PeriodicDatagram(0)).Type, KytMessageType::EightPortStatus);
}

TEST(SimulatedNode, AnswersAPollWithItsStatus) {
  SimulatedNode node(Config(KytModel::Kyt2_10_100));
  // A poll is answered straight away through HandleDatagram's return value.
  EXPECT_EQ(Decoded(node.HandleDatagram(Poll(), 0)).Mac, kMac);
}

TEST(SimulatedNode, AppliesPortSettingsVerbatimAndShowsSavePending) {
  SimulatedNode node(Config(KytModel::Kyt2_10));
  std::vector<TKytPortRecord> ports(2);
  ports[1].Protocol = 9;
  ports[1].Universe = 300;
  // An unused byte is set to show that port records are stored byte for byte, not field by field.
  ports[1].Unused15[7] = 0x5A;
  // A settings command gets no reply of its own.
  EXPECT_FALSE(node.HandleDatagram(EncodeCommand(KytPortSettingsCommand{kMac, ports}), 0));
  const auto reply = Decoded(node.PeriodicDatagram(0));
  EXPECT_EQ(PortsOf(reply), ports);
  EXPECT_EQ(reply.SavePending, 1);
}

TEST(SimulatedNode, IgnoresCommandsForOtherNodesAndOfTheWrongModel) {
  SimulatedNode node(Config(KytModel::Kyt2_10));
  // Three inputs the node must drop: a command for another MAC, eight port records for a two-port
  // node, and a single byte that does not decode.
  node.HandleDatagram(EncodeCommand(KytSetNameCommand{kOtherMac, "elsewhere"}), 0);
  node.HandleDatagram(EncodeCommand(KytPortSettingsCommand{kMac, std::vector<TKytPortRecord>(8)}), 0);
  node.HandleDatagram(std::vector<std::uint8_t>{0x01}, 0);
  const auto reply = Decoded(node.PeriodicDatagram(0));
  EXPECT_EQ(reply.Name, "Sim 1");
  EXPECT_EQ(PortsOf(reply), Config(KytModel::Kyt2_10).Ports);
  EXPECT_EQ(reply.SavePending, 0);
}

TEST(SimulatedNode, ANodeThatIgnoresCommandsStillAnswersPolls) {
  NodeConfig config = Config(KytModel::Kyt2_10);
  // Makes the node drop commands while still answering polls.
  config.IgnoresCommands = true;
  SimulatedNode node(config);
  node.HandleDatagram(EncodeCommand(KytSetNameCommand{kMac, "renamed"}), 0);
  EXPECT_EQ(Decoded(node.HandleDatagram(Poll(), 0)).Name, "Sim 1");
}

// Which commands change what the node reports, and which of them count as unsaved settings.
struct CommandCase {
  // Test name suffix, taken by the name generator below.
  const char* Name;
  KytCommand Command;
  // Checks the reply field that the command should have changed.
  std::function<void(const KytStatusReply&)> Check;
  // Whether the command leaves settings marked as unsaved in the reply.
  bool SavePending;
};

class SimulatedNodeCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(SimulatedNodeCommandTest, ChangesTheReply) {
  // Each case starts from a fresh two-port node.
  SimulatedNode node(Config(KytModel::Kyt2_10));
  node.HandleDatagram(EncodeCommand(GetParam().Command), 0);
  const auto reply = Decoded(node.PeriodicDatagram(0));
  GetParam().Check(reply);
  EXPECT_EQ(reply.SavePending, GetParam().SavePending ? 1 : 0);
}

// Setting the name or the web-admin flag marks settings as unsaved. Switching the LEDs or
// identifying does not, and identifying leaves the name alone.
INSTANTIATE_TEST_SUITE_P(
    Commands, SimulatedNodeCommandTest,
    ::testing::Values(
        CommandCase{"Name", KytSetNameCommand{kMac, "Stage left"},
                    [](const auto& r) { EXPECT_EQ(r.Name, "Stage left"); }, true},
        CommandCase{"WebAdminDisabled", KytSetWebAdminCommand{kMac, true},
                    [](const auto& r) { EXPECT_EQ(r.WebAdminDisabled, 1); }, true},
        CommandCase{"LedsOn", KytSetLedsCommand{kMac, true}, [](const auto& r) { EXPECT_NE(r.LedState, 0); }, false},
        CommandCase{"Identify", KytIdentifyCommand{kMac}, [](const auto& r) { EXPECT_EQ(r.Name, "Sim 1"); }, false}),
    [](const auto& info) { return std::string(info.param.Name); });

// Set-IP sent at 1000 ms keeps the node silent until 1000 + kRestartMs. Just before that it sends
// no status, answers no poll, and drops a rename. Once back, the reply carries the new address,
// mask and DHCP mode, and SavePending is 0, because set-IP stores the earlier pending rename as
// well.
TEST(SimulatedNode, SetIpRestartsSilentlyThenReportsTheNewLoopbackAddress) {
  SimulatedNode node(Config(KytModel::Kyt2_10));
  node.HandleDatagram(EncodeCommand(KytSetNameCommand{kMac, "renamed"}), 0);
  const Ipv4Address moved(127, 0, 2, 9);
  node.HandleDatagram(EncodeCommand(KytSetIpCommand{kMac, moved, Ipv4Address(255, 0, 0, 0), 3}), 1000);

  const std::int64_t back = 1000 + SimulatedNode::kRestartMs;
  EXPECT_FALSE(node.PeriodicDatagram(back - 1));
  EXPECT_FALSE(node.HandleDatagram(Poll(), back - 1));
  node.HandleDatagram(EncodeCommand(KytSetNameCommand{kMac, "while restarting"}), back - 1);

  // The source address follows the move because the new address is in 127/8.
  EXPECT_EQ(node.SourceAddress(), moved);
  const auto reply = Decoded(node.PeriodicDatagram(back));
  EXPECT_EQ(reply.NodeIp, moved);
  EXPECT_EQ(reply.Mask, Ipv4Address(255, 0, 0, 0));
  EXPECT_EQ(reply.DhcpMode, 3);
  EXPECT_EQ(reply.Name, "renamed");
  EXPECT_EQ(reply.SavePending, 0) << "set-IP stores the settings";
}

TEST(SimulatedNode, SetIpToANonLoopbackAddressKeepsTheSourceAddress) {
  SimulatedNode node(Config(KytModel::Kyt8));
  const KytSetIpCommand setIp{kMac, Ipv4Address(10, 0, 0, 7), Ipv4Address(255, 255, 255, 0), 0};
  node.HandleDatagram(EncodeCommand(setIp), 0);
  // A non-loopback target leaves the source address unchanged, while the reported NodeIp still
  // moves once the restart time has passed.
  EXPECT_EQ(node.SourceAddress(), kAddress);
  EXPECT_EQ(Decoded(node.PeriodicDatagram(SimulatedNode::kRestartMs)).NodeIp, Ipv4Address(10, 0, 0, 7));
}

TEST(SimulatedNode, UninitialisedNodeAnnouncesUntilGivenAnAddress) {
  SimulatedNode node(Config(KytModel::Uninitialized));
  // An unconfigured node sends announcements to the announcement group and port rather than
  // status.
  EXPECT_EQ(node.PeriodicDestination(), (platform::UdpEndpoint{kKytAnnouncementGroup, kKytAnnouncementPort}));
  const auto announcement = DecodeAnnouncement(*node.PeriodicDatagram(0));
  ASSERT_TRUE(announcement);
  EXPECT_EQ(*announcement, (KytAnnouncement{kMac, "Sim 1"}));
  // Until it has an address, it answers no poll and ignores renames.
  EXPECT_FALSE(node.HandleDatagram(Poll(), 0));
  node.HandleDatagram(EncodeCommand(KytSetNameCommand{kMac, "ignored"}), 0);

  node.HandleDatagram(EncodeCommand(KytSetIpCommand{kMac, Ipv4Address(127, 0, 3, 1), Ipv4Address(255, 0, 0, 0), 0}), 0);
  // Set-IP turns the node into a Kyt2_10_100, switches its periodic destination, and keeps the
  // configured name.
  EXPECT_EQ(node.Model(), KytModel::Kyt2_10_100);
  EXPECT_EQ(node.PeriodicDestination(), (platform::UdpEndpoint{kKytNodeGroup, kKytCommandPort}));
  const auto reply = Decoded(node.PeriodicDatagram(SimulatedNode::kRestartMs));
  EXPECT_EQ(reply.Type, KytMessageType::TwoPortStatus);
  EXPECT_EQ(reply.Name, "Sim 1");
}

}  // namespace
}  // namespace kyt::sim
