#include "pool_simulator.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ethernet_dmx/pool_packet.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "sim_options.h"

namespace kyt::sim {
namespace {

using platform::UdpEndpoint;

constexpr Ipv4Address kNode1{127, 0, 1, 1};
constexpr Ipv4Address kNode2{127, 0, 1, 2};

// Two KYT2-10 nodes: port 1 a DMX Out on pool group 3 universe 7, port 2 a DMX In on group 3
// universe 8; the host (127.0.0.1) listens to group 3 as the utility's pool does.
class PoolSimulatorTest : public ::testing::Test {
 protected:
  // An empty levels list gives the moving ramp; given levels fill the first slots and the rest
  // stay 0.
  void Start(std::vector<std::uint8_t> levels = {}) {
    SimOptions options;
    options.Kyt2_10 = 2;
    options.Ports = {{0, 1, 2, 3, 7}, {1, 2, 2, 3, 8}};
    nodes = BuildNodeConfigs(options);
    // One SimulatedNode per config; the simulator is built over this vector.
    for (NodeConfig& config : nodes) simulated.emplace_back(config);
    PoolSimulator::Settings settings;
    settings.Levels = std::move(levels);
    settings.Log = &log;
    pool = std::make_unique<PoolSimulator>(simulated, settings, network, timers, clock);
    std::string error;
    ASSERT_TRUE(pool->Start(error)) << error;

    utility = network.CreateUdpSocket();
    // Binding to any address on the pool port and joining group 3 lets the host hear packets from
    // the DMX In ports.
    ASSERT_TRUE(utility->Bind(Ipv4Address::Any(), PoolPort));
    ASSERT_TRUE(utility->JoinMulticastGroup(PoolGroupAddress(3)));
    utility->SetDatagramReadyHandler([this] {
      platform::UdpSocket::ReceiveBuffer buffer;
      while (const auto received = utility->Receive(buffer))
        if (const auto packet = DecodePoolPacket(std::span(buffer.data(), received->Length)))
          heard.push_back({received->Source, *packet});
    });
    network.DeliverPending();
  }

  void Send(UdpEndpoint to, const std::vector<std::uint8_t>& datagram) {
    // The datagram appears to come from the host's pool port.
    network.Inject({{Ipv4Address(127, 0, 0, 1), PoolPort}, to, datagram});
    network.DeliverPending();
  }

  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(log.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  struct Heard {
    UdpEndpoint Source;
    PoolPacket Packet;
  };

  platform::ManualClock clock{5'000};
  platform::FakeTimerQueue timers{clock};
  platform::FakeNetwork network;
  std::vector<NodeConfig> nodes;
  std::vector<SimulatedNode> simulated;
  std::ostringstream log;
  std::unique_ptr<PoolSimulator> pool;
  std::unique_ptr<platform::UdpSocket> utility;
  std::vector<Heard> heard;
};

TEST_F(PoolSimulatorTest, DmxInPortsSendRawUniversesWithTheirPortIndexEveryInterval) {
  Start({10, 20});
  ASSERT_EQ(heard.size(), 2u) << "both nodes at the start";
  EXPECT_EQ(heard[0].Source, (UdpEndpoint{kNode1, PoolPort}));
  EXPECT_EQ(heard[1].Source, (UdpEndpoint{kNode2, PoolPort}));
  const PoolPacket& packet = heard[0].Packet;
  EXPECT_EQ(packet.Type, PoolPacketType::RawUniverse);
  EXPECT_EQ(packet.Group, 3);
  EXPECT_EQ(packet.Universe, 8);
  // PortIndex counts from 0, so port 2 is index 1.
  EXPECT_EQ(packet.PortIndex, 1);
  EXPECT_EQ(packet.Slots[0], 10);
  EXPECT_EQ(packet.Slots[1], 20);
  // Slots past the given levels are 0.
  EXPECT_EQ(packet.Slots[2], 0);
  // After 25 ms each node's DMX In port has sent once more, so two more packets arrive.
  timers.Advance(25);
  network.DeliverPending();
  EXPECT_EQ(heard.size(), 4u);
  EXPECT_TRUE(LogLines().empty()) << "nobody sent to universe 7";
}

TEST_F(PoolSimulatorTest, WithoutLevelsTheRampMovesEveryFrame) {
  Start();
  ASSERT_FALSE(heard.empty());
  // The ramp rises by one per frame and by one per slot, wrapping at 256: if slot 0 is 250 in the
  // first frame, the next frame has 251 in slot 0 and 252 in slot 1.
  const std::uint8_t first = heard.front().Packet.Slots[0];
  timers.Advance(25);
  network.DeliverPending();
  EXPECT_EQ(heard.back().Packet.Slots[0], static_cast<std::uint8_t>(first + 1));
  EXPECT_EQ(heard.back().Packet.Slots[1], static_cast<std::uint8_t>(first + 2));
}

TEST_F(PoolSimulatorTest, DmxOutPortsLogTheirUniverseFromTheGroupAndWhatIsSentToTheirNode) {
  Start({1});
  std::array<std::uint8_t, 512> slots{};
  slots[0] = 77;
  // Universe 7 on group 3 reaches the DMX Out ports of both nodes; universe 9 matches no port and
  // logs nothing.
  Send({PoolGroupAddress(3), PoolPort}, EncodePoolUniverse(3, 7, slots, true));
  Send({PoolGroupAddress(3), PoolPort}, EncodePoolUniverse(3, 9, slots, true));
  // A slot run sent by unicast to node 2 only.
  Send({kNode2, PoolPort}, EncodePoolSlotRun(3, 7, 9, std::vector<std::uint8_t>{5, 6}));
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 3u) << log.str();
  // Both nodes' DMX Out ports are on group 3 universe 7, in either order; universe 9 reaches nobody.
  std::set<std::string> nodes;
  for (const std::string& line : {lines[0], lines[1]}) {
    const std::size_t at = line.find("\"node\":\"");
    ASSERT_NE(at, std::string::npos) << line;
    // 8 skips "node":" and 17 is the length of a MAC written with colons.
    nodes.insert(line.substr(at + 8, 17));
    EXPECT_NE(line.find("\"to\":\"237.1.2.4:37900\""), std::string::npos) << line;
    // Encoding with the last flag true shows in the log as type 10, with offset 0 and all 512
    // slots.
    EXPECT_NE(line.find("\"port\":1,\"type\":10,\"group\":3,\"universe\":7,\"offset\":0,\"count\":512,\"slots\":[77,0"),
              std::string::npos)
        << line;
  }
  EXPECT_EQ(nodes, (std::set<std::string>{"02:4B:59:10:00:01", "02:4B:59:10:00:02"}));
  // The slot run is logged with node 2's MAC, type 9, offset 9 and its two slots.
  EXPECT_NE(lines[2].find("\"to\":\"127.0.1.2:37900\",\"node\":\"02:4B:59:10:00:02\",\"port\":1,\"type\":9,"
                          "\"group\":3,\"universe\":7,\"offset\":9,\"count\":2,\"slots\":[5,6]}"),
            std::string::npos)
      << lines[2];
}

}  // namespace
}  // namespace kyt::sim
