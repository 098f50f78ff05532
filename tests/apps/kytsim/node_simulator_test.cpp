/*
 * Drives NodeSimulator over a fake network, fake timer queue and manual clock, with a socket on
 * the node group that stands for the utility. StartSimulator builds node configs from SimOptions,
 * forces a 1000 ms interval, starts the simulator, then opens the utility socket and delivers the
 * first reply. Time moves only through Run, which advances the timers and delivers pending
 * datagrams in 10 ms steps, and through UtilitySends, which delivers a command and the answers to
 * it. Replies are kept in arrival order, and LastHeardFrom searches them from the newest.
 */
#include "node_simulator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "sim_options.h"

namespace kyt::sim {
namespace {

using platform::FakeNetwork;
using platform::UdpEndpoint;

constexpr UdpEndpoint kGroup{kKytNodeGroup, kKytCommandPort};

// A simulator over the fake network, with a program on the host (127.0.0.1) that listens to
// the node group as the utility does.
class NodeSimulatorTest : public ::testing::Test {
 protected:
  void StartSimulator(SimOptions options) {
    // The caller's interval is overwritten, so every test counts time against 1000 ms.
    options.IntervalMs = 1000;
    NodeSimulator::Settings settings;
    settings.IntervalMs = options.IntervalMs;
    // The log goes to an ostringstream, which the tests read back with log.str().
    settings.Log = &log;
    simulator = std::make_unique<NodeSimulator>(BuildNodeConfigs(options), settings, network, timers, clock);
    std::string error;
    ASSERT_TRUE(simulator->Start(error)) << error;

    utility = network.CreateUdpSocket();
    // The utility binds to any address on the command port and joins the node group, so it hears
    // group replies; unicast answers reach it because it sends from this same socket.
    ASSERT_TRUE(utility->Bind(Ipv4Address::Any(), kKytCommandPort));
    ASSERT_TRUE(utility->JoinMulticastGroup(kKytNodeGroup));
    utility->SetDatagramReadyHandler([this] {
      platform::UdpSocket::ReceiveBuffer buffer;
      while (const auto received = utility->Receive(buffer)) {
        if (auto reply = DecodeStatusReply(std::span(buffer.data(), received->Length))) {
          replies.push_back({received->Source, std::move(*reply)});
        }
      }
    });
    network.DeliverPending();  // the first node's first reply, sent at the start
  }

  SimOptions TwoNodes() {
    SimOptions options;
    options.Kyt2_10 = 1;
    options.Kyt8 = 1;
    return options;
  }

  // Moves time on in 10 ms steps, delivering what is sent on the way.
  void Run(std::int64_t ms) {
    constexpr std::int64_t kStepMs = 10;
    // Runs ms / 10 steps, rounded up: Run(990) is 99 steps and ends at 990 ms, while Run(995)
    // would end at 1000 ms.
    for (std::int64_t step = 0; step < ms; step += kStepMs) {
      timers.Advance(kStepMs);
      network.DeliverPending();
    }
  }

  void UtilitySends(const KytCommand& command, UdpEndpoint to) {
    utility->SendTo(EncodeCommand(command), to);
    network.DeliverPending();
    network.DeliverPending();  // what the nodes answered at once
  }

  struct Heard {
    UdpEndpoint source;
    KytStatusReply reply;
  };

  // Searches from the newest reply. The pointer points into replies and is no longer valid once
  // replies is cleared or grows.
  const Heard* LastHeardFrom(const MacAddress& mac) const {
    for (auto it = replies.rbegin(); it != replies.rend(); ++it) {
      if (it->reply.Mac == mac) return &*it;
    }
    return nullptr;
  }

  FakeNetwork network;
  platform::ManualClock clock;
  platform::FakeTimerQueue timers{clock};
  std::ostringstream log;
  std::unique_ptr<NodeSimulator> simulator;
  std::unique_ptr<platform::UdpSocket> utility;
  std::vector<Heard> replies;
};

const MacAddress kFirstMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};
const MacAddress kSecondMac{0x02, 0x4B, 0x59, 0x80, 0x00, 0x02};

TEST_F(NodeSimulatorTest, OpensAGroupSocketAndOneSocketPerNodeAddress) {
  StartSimulator(TwoNodes());
  const auto group = network.SocketsBoundTo(kGroup);
  ASSERT_EQ(group.size(), 1u);
  // Exactly one group socket, and it has joined the node group.
  EXPECT_EQ(group[0].Groups.count(kKytNodeGroup), 1u);
  for (const Ipv4Address address : {Ipv4Address(127, 0, 1, 1), Ipv4Address(127, 0, 1, 2)}) {
    const auto node = network.SocketsBoundTo({address, kKytCommandPort});
    ASSERT_EQ(node.size(), 1u) << address.ToString();
    // Each node address has exactly one socket, with its multicast TTL set to kKytMulticastTtl.
    EXPECT_EQ(node[0].MulticastTtl, kKytMulticastTtl);
  }
}

TEST_F(NodeSimulatorTest, EveryNodeSendsOncePerIntervalSpreadOverIt) {
  SimOptions options;
  options.Kyt2_10 = 2;
  options.Kyt8 = 1;
  options.Uninitialized = 1;
  StartSimulator(options);
  Run(990);  // the nodes are due at 0, 250, 500 and 750 ms
  const auto& sent = network.SentLog();
  ASSERT_EQ(sent.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i].Source, (UdpEndpoint{Ipv4Address(127, 0, 1, static_cast<std::uint8_t>(i + 1)), kKytCommandPort}));
    EXPECT_EQ(sent[i].Destination, kGroup);
  }
  EXPECT_EQ(sent[3].Destination, (UdpEndpoint{kKytAnnouncementGroup, kKytAnnouncementPort}));

  network.ClearSentLog();
  // From 990 to 1490 ms the nodes due at 1000 and 1250 send. Running on to 1990 ms adds those due
  // at 1500 and 1750, four in all.
  Run(500);
  EXPECT_EQ(network.SentLog().size(), 2u) << "half an interval, half the nodes";
  Run(500);
  EXPECT_EQ(network.SentLog().size(), 4u);
}

TEST_F(NodeSimulatorTest, AnswersAUnicastPollToThePoller) {
  StartSimulator(TwoNodes());
  // Clears the start-up reply so that only the poll's answer counts.
  replies.clear();
  UtilitySends(KytPoll{}, {Ipv4Address(127, 0, 1, 2), kKytCommandPort});
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].source.Address, Ipv4Address(127, 0, 1, 2));
  EXPECT_EQ(replies[0].reply.Mac, kSecondMac);
}

TEST_F(NodeSimulatorTest, GroupCommandChangesOnlyTheAddressedNode) {
  StartSimulator(TwoNodes());
  UtilitySends(KytSetNameCommand{kSecondMac, "Stage left"}, kGroup);
  Run(1000);
  ASSERT_NE(LastHeardFrom(kSecondMac), nullptr);
  EXPECT_EQ(LastHeardFrom(kSecondMac)->reply.Name, "Stage left");
  // The other node keeps its default name "Sim 1".
  EXPECT_EQ(LastHeardFrom(kFirstMac)->reply.Name, "Sim 1");
}

TEST_F(NodeSimulatorTest, SetIpMovesTheNodeToItsNewLoopbackAddressAfterTheRestart) {
  StartSimulator(TwoNodes());
  const Ipv4Address moved(127, 0, 9, 9);
  UtilitySends(KytSetIpCommand{kFirstMac, moved, Ipv4Address(255, 0, 0, 0), 2}, kGroup);
  Run(NodeSimulator::kLongestTickMs);  // the old socket goes on the next tick
  EXPECT_EQ(network.SocketsBoundTo({moved, kKytCommandPort}).size(), 1u);
  EXPECT_TRUE(network.SocketsBoundTo({Ipv4Address(127, 0, 1, 1), kKytCommandPort}).empty());

  replies.clear();
  // Runs to 10 ms before the restart time, counted from the command, so the node should still be
  // silent.
  Run(SimulatedNode::kRestartMs - NodeSimulator::kLongestTickMs - 10);
  EXPECT_EQ(LastHeardFrom(kFirstMac), nullptr) << "silent while restarting";
  // A full interval after the restart, the node has sent again, from its new address and reporting
  // it.
  Run(1000);
  const Heard* heard = LastHeardFrom(kFirstMac);
  ASSERT_NE(heard, nullptr);
  EXPECT_EQ(heard->reply.NodeIp, moved);
  EXPECT_EQ(heard->source.Address, moved);

  replies.clear();
  // A unicast poll to the new address is answered from that address.
  UtilitySends(KytPoll{}, {moved, kKytCommandPort});
  ASSERT_EQ(replies.size(), 1u);
  EXPECT_EQ(replies[0].source.Address, moved);
}

TEST_F(NodeSimulatorTest, LogsWhatItReceivesButNotItsOwnMulticast) {
  StartSimulator(TwoNodes());
  Run(2000);
  // Two seconds of the nodes' own multicast leave the log empty.
  EXPECT_EQ(log.str(), "");
  UtilitySends(KytIdentifyCommand{kFirstMac}, kGroup);
  UtilitySends(KytPoll{}, {Ipv4Address(127, 0, 1, 1), kKytCommandPort});
  const std::string lines = log.str();
  EXPECT_NE(lines.find(R"("to":"237.1.1.1:37895","length":8,"type":5,"mac":"02:4B:59:10:00:01")"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find(R"("to":"127.0.1.1:37895","length":4,"type":0)"), std::string::npos) << lines;
  // Exactly two lines, one for each datagram received.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 2);
}

TEST_F(NodeSimulatorTest, StartFailsWithAReasonWhenThePortIsTaken) {
  // Binds to the command port are refused, so the group socket cannot open.
  network.RefuseBinds(kKytCommandPort);
  NodeSimulator simulator(BuildNodeConfigs(TwoNodes()), {}, network, timers, clock);
  std::string error;
  // Start returns false and fills the error string, which names the node group.
  EXPECT_FALSE(simulator.Start(error));
  EXPECT_NE(error.find("node group"), std::string::npos) << error;
}

}  // namespace
}  // namespace kyt::sim
