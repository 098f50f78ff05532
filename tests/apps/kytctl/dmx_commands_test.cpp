/*
 * Runs the dmx send and listen commands end to end over platform::FakeNetwork, checking what goes
 * on the wire, what is printed and the exit status. The fixture parses a command line, builds a
 * DmxSession over the fake network, and passes it a wait function. That function counts calls,
 * lets a test inject datagrams through onWait, and delivers whatever is pending before answering
 * the command's condition. Datagrams sent are read back from SentLog and decoded with the protocol
 * decoders to check their fields.
 */
#include "dmx_commands.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ethernet_dmx/pathport_datagram.h"
#include "ethernet_dmx/pool_packet.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "ethernet_dmx/shownet_datagram.h"
#include "platform/fake/fake_network.h"

namespace kyt::ctl {
namespace {

using platform::Ipv4Address;

// The dmx commands over the in-memory network; waiting delivers what is on the wire.
class DmxCommandsTest : public ::testing::Test {
 protected:
  // Registers the Ethernet DMX types once, before any test in the suite runs.
  static void SetUpTestSuite() { RegisterEthernetDmxTypes(); }

  // Prepends "dmx", parses, and runs the command. A line that does not parse fails the test and
  // returns -1, which matches no exit status checked here.
  int Run(std::initializer_list<std::string> words) {
    std::vector<std::string> args{"dmx"};
    args.insert(args.end(), words);
    const DmxParseResult parsed = ParseDmxCommandLine(args);
    if (!parsed.Parsed) {
      ADD_FAILURE() << parsed.Error;
      return -1;
    }
    DmxSession session{TEtherNetwork{&network, std::nullopt},
                       [this](const std::function<bool()>& condition, int) {
                         ++waits;
                         if (onWait) onWait();
                         network.DeliverPending();
                         return condition();
                       },
                       out, err};
    return RunDmxCommand(*parsed.Parsed, session);
  }

  // Every test gets a fresh network, fresh streams and a zero wait count, because gtest builds a
  // new fixture for each TEST_F.
  platform::FakeNetwork network;
  std::ostringstream out;
  std::ostringstream err;
  int waits = 0;
  std::function<void()> onWait;
};

TEST_F(DmxCommandsTest, PoolSendsWholeUniversesAndRunsAsOftenAsAsked) {
  // With --fill 0 and --repeat 3, three datagrams go to the group's multicast address.
  EXPECT_EQ(Run({"send", "--protocol", "pool", "--group", "17", "--universe", "4", "--fill", "0", "--repeat", "3"}), 0);
  const auto sent = network.SentLog();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].Destination, (platform::UdpEndpoint{Ipv4Address(237, 1, 2, 2), PoolPort}));
  // A whole universe of zeros encodes to 24 bytes instead of 512 slots. Byte 2 of the datagram
  // carries the group number, 17.
  EXPECT_EQ(sent[0].Bytes.size(), 24u) << "compressed";
  EXPECT_EQ(sent[0].Bytes[2], 17);
  // With three sends there are two waits: one between each pair of sends and none after the last.
  EXPECT_EQ(waits, 2) << "an interval between sends, none after the last";
  EXPECT_EQ(out.str(), "sent pool group 17 universe 4, 512 slots, 3 times\n");
}

TEST_F(DmxCommandsTest, PoolSendsARunOrToOneNode) {
  // With --target the datagram goes to that node on PoolPort rather than to the group. --offset 9
  // with --count 11 sends a run of slots 9 to 19, with the two levels at slots 9 and 10.
  EXPECT_EQ(Run({"send", "--protocol", "pool", "--group", "0", "--universe", "1", "--offset", "9", "--count", "11",
                 "--levels", "5,6", "--target", "127.0.1.1"}),
            0);
  ASSERT_EQ(network.SentLog().size(), 1u);
  const auto& datagram = network.SentLog()[0];
  EXPECT_EQ(datagram.Destination, (platform::UdpEndpoint{Ipv4Address(127, 0, 1, 1), PoolPort}));
  const auto packet = DecodePoolPacket(datagram.Bytes);
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->Type, PoolPacketType::SlotRun);
  EXPECT_EQ(packet->FirstSlot, 9);
  EXPECT_EQ(packet->SlotCount, 11);
  EXPECT_EQ(packet->Slots[9], 5);
  EXPECT_EQ(packet->Slots[10], 6);
}

TEST_F(DmxCommandsTest, FlatProtocolsSendTheSlotsFromTheirAddress) {
  EXPECT_EQ(Run({"send", "--protocol", "shownet", "--address", "1024", "--count", "100", "--fill", "3",
                 "--broadcast", "255.255.255.255"}),
            0);
  // Pathport gets no --broadcast and is sent to PathportGroup on PathportPort.
  EXPECT_EQ(Run({"send", "--protocol", "pathport", "--address", "1536", "--count", "100", "--fill", "4"}), 0);
  const auto sent = network.SentLog();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Destination, (platform::UdpEndpoint{Ipv4Address(255, 255, 255, 255), ShowNetDataPort}));
  const auto shownet = DecodeShowNet(sent[0].Bytes);
  ASSERT_TRUE(shownet && shownet->Entries.size() == 1);
  // The ShowNet entry starts at the given address plus one: 1024 becomes 1025. Pathport's
  // FirstSlot keeps 1536 as given.
  EXPECT_EQ(shownet->Entries[0].StartAddress, 1025);
  EXPECT_EQ(shownet->Entries[0].SlotCount, 100);
  EXPECT_EQ(sent[1].Destination, (platform::UdpEndpoint{PathportGroup, PathportPort}));
  const auto pathport = DecodePathport(sent[1].Bytes);
  ASSERT_TRUE(pathport);
  EXPECT_EQ(pathport->FirstSlot, 1536);
  EXPECT_EQ(pathport->SlotCount, 100);
}

TEST_F(DmxCommandsTest, ListenPrintsALinePerDatagramThatWroteItsUniverse) {
  std::vector<std::uint8_t> levels(512, 0);
  levels[0] = 9;
  // Each wait injects four full universes from one node into group 1: universes 3, 4, 2 and 2.
  // Only the two for universe 2 are printed.
  onWait = [&] {
    const platform::UdpEndpoint group{PoolGroupAddress(1), PoolPort};
    const Ipv4Address node(127, 0, 1, 5);
    network.Inject({{node, PoolPort}, group, EncodePoolUniverse(1, 3, std::span(levels).first<512>(), true)});
    network.Inject({{node, PoolPort}, group, EncodePoolUniverse(1, 4, std::span(levels).first<512>(), true)});
    network.Inject({{node, PoolPort}, group, EncodePoolUniverse(1, 2, std::span(levels).first<512>(), true)});
    network.Inject({{node, PoolPort}, group, EncodePoolUniverse(1, 2, std::span(levels).first<512>(), true)});
  };
  // The two printed lines are expected even though --frames 5 would allow more.
  EXPECT_EQ(Run({"listen", "--protocol", "pool", "--group", "1", "--universe", "2", "--json", "--frames", "5"}), 0);
  std::string expected = "{\"protocol\":\"pool\",\"group\":1,\"universe\":2,\"from\":\"127.0.1.5\",\"slots\":[9";
  for (int i = 1; i < 512; ++i) expected += ",0";
  expected += "]}\n";
  EXPECT_EQ(out.str(), expected + expected) << "the same universe twice is two lines; other universes none";
}

TEST_F(DmxCommandsTest, ListenStopsAtItsFrameCount) {
  // Each wait injects three identical Pathport datagrams. Only two lines may be printed because
  // --frames is 2.
  onWait = [&] {
    for (int i = 0; i < 3; ++i)
      network.Inject({{Ipv4Address(127, 0, 1, 5), PathportPort},
                      {PathportGroup, PathportPort},
                      EncodePathport(512, 4, std::vector<std::uint8_t>{1, 2, 3, 4}, 0)});
  };
  EXPECT_EQ(Run({"listen", "--protocol", "pathport", "--address", "512", "--frames", "2"}), 0);
  std::istringstream lines(out.str());
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // The first 50 characters cover the four levels sent and the first three zero slots that
    // follow them.
    EXPECT_EQ(line.substr(0, 50), "pathport address 512 from 127.0.1.5: 1 2 3 4 0 0 0");
    ++count;
  }
  EXPECT_EQ(count, 2);
}

TEST_F(DmxCommandsTest, SocketsThatCannotOpenEndWithExitThreeAndNothingSent) {
  // With the pool port refused, send ends with exit status 3 and an error naming the address and
  // port it tried to bind.
  network.RefuseBinds(PoolPort);
  EXPECT_EQ(Run({"send", "--protocol", "pool", "--group", "1", "--universe", "2", "--fill", "1"}), 3);
  EXPECT_EQ(err.str(), "kytctl: cannot open the pool sockets (0.0.0.0 port 37900)\n");
  network.RefuseBinds(ShowNetDataPort);
  EXPECT_EQ(Run({"listen", "--protocol", "shownet", "--address", "0"}), 3);
  // Neither the refused send nor the refused listen put anything on the wire.
  EXPECT_TRUE(network.SentLog().empty());
}

}  // namespace
}  // namespace kyt::ctl
