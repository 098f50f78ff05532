/*
 * Runs TShowNet against the simulated network of EtherProtocolTest. Opening binds the status and
 * data ports, and heard datagrams are decoded into the blocks of its output area. SendBlock
 * encodes one block to broadcast or to one host, and TShownetOutput keeps the broadcast address it
 * sends to. The fixture opens the protocol and maps block i to flat address 512 × i, so an entry's
 * start address minus one picks the block and the slot.
 */
#include "ethernet_dmx/shownet.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ethernet_dmx/ether_test_support.h"
#include "ethernet_dmx/shownet_output.h"
#include "ethernet_dmx/universe_patterns.h"

namespace kyt {
namespace {

using test::Bytes;
using test::PeerIp;

constexpr platform::UdpEndpoint Broadcast{platform::Ipv4Address(255, 255, 255, 255), ShowNetDataPort};

// A datagram from the peer with one entry; the address field names the sender as given.
Bytes Entry(std::uint16_t start, std::uint16_t count, const Bytes& data, platform::Ipv4Address field = {}) {
  // The data indexes run from 11 to 11 + the data size, and the data starts at byte 47. The
  // default address field is the zero address.
  Bytes datagram(47 + data.size(), 0);
  datagram[0] = 0x80;
  datagram[1] = 0x8F;
  const auto octets = field.Octets();
  std::copy(octets.begin(), octets.end(), datagram.begin() + 2);
  datagram[6] = static_cast<std::uint8_t>(start);
  datagram[7] = static_cast<std::uint8_t>(start >> 8);
  datagram[14] = static_cast<std::uint8_t>(count);
  datagram[15] = static_cast<std::uint8_t>(count >> 8);
  datagram[22] = 11;
  const auto end = static_cast<std::uint16_t>(11 + data.size());
  datagram[24] = static_cast<std::uint8_t>(end);
  datagram[25] = static_cast<std::uint8_t>(end >> 8);
  std::copy(data.begin(), data.end(), datagram.begin() + 47);
  return datagram;
}

class ShowNetTest : public test::EtherProtocolTest {
 protected:
  ShowNetTest() {
    shownet->Open();
    for (std::int32_t i = 0; i < Out().BlockCount(); ++i) Block(Out(), i, 0, static_cast<std::uint16_t>(512 * i));
  }
  TDmxArea& Out() { return *shownet->OutArea(); }

  Owned<TShowNet> shownet = Make<TShowNet>();
};

TEST_F(ShowNetTest, OpensTheStatusAndDataPorts) {
  EXPECT_EQ(shownet->GetName(), "Strand Shownet");
  EXPECT_EQ(network.SocketsBoundTo({platform::Ipv4Address::Any(), ShowNetStatusPort}).size(), 1u);
  EXPECT_EQ(network.SocketsBoundTo({platform::Ipv4Address::Any(), ShowNetDataPort}).size(), 1u);
}

// Eight runs of 127 and one of 8 make 1024 slots of 5, exactly filling blocks 0 and 1, and block 2
// stays dark.
TEST_F(ShowNetTest, AnEntryOfTenTwentyFourSlotsFillsTwoBlocks) {
  Hear(Entry(1, 1024, {0x80 | 127, 5, 0x80 | 127, 5, 0x80 | 127, 5, 0x80 | 127, 5, 0x80 | 127, 5, 0x80 | 127, 5,
                       0x80 | 127, 5, 0x80 | 127, 5, 0x80 | 8, 5}),
       Broadcast);
  EXPECT_EQ(Out().Block(0)->Data()[0], 5);
  EXPECT_EQ(Out().Block(1)->Data()[511], 5);
  EXPECT_EQ(Out().Block(2)->Data()[0], 0);
  EXPECT_TRUE(shownet->IsEnabled());
  EXPECT_TRUE(shownet->Online());
}

TEST_F(ShowNetTest, EntryShorterThanItsCountLeavesNoStaleSlotsFromAnEarlierDatagram) {
  // Four runs of 127 and one of 4 fill all 512 slots of block 0 with 9.
  Hear(Entry(1, 512, {0x80 | 127, 9, 0x80 | 127, 9, 0x80 | 127, 9, 0x80 | 127, 9, 0x84, 9}), Broadcast);
  ASSERT_EQ(Out().Block(0)->Data()[400], 9);
  // Ten slots at address 1001: block 1 must get ten slots, not 512 with the 9s left in the work buffer.
  Hear(Entry(1001, 512, {0x80 | 10, 3}), Broadcast);
  // Flat address 1000 is block 1, slot 488, so levels 488 to 497 get 3 and their neighbours stay
  // 0.
  const auto& levels = Out().Block(1)->Data();
  EXPECT_EQ(levels[487], 0);
  EXPECT_EQ(levels[488], 3);
  EXPECT_EQ(levels[497], 3);
  EXPECT_EQ(levels[498], 0);
}

TEST_F(ShowNetTest, EntryWithStartAddressZeroIsSkipped) {
  Hear(Entry(0, 512, {0x80 | 100, 7}), Broadcast);
  EXPECT_EQ(Out().Block(0)->Data()[0], 0);
  EXPECT_TRUE(shownet->IsEnabled()) << "the datagram itself still counts";
}

TEST_F(ShowNetTest, StrictHeaderCheckTakesOnlyDatagramsThatNameTheirSender) {
  Hear(Entry(1, 1, {0x01, 4}, platform::Ipv4Address(1, 2, 3, 4)), Broadcast);
  EXPECT_EQ(Out().Block(0)->Data()[0], 4) << "the simple check takes any address field";
  shownet->SetSimpleHeaderCheck(false);
  Hear(Entry(1, 1, {0x01, 5}, platform::Ipv4Address(1, 2, 3, 4)), Broadcast);
  EXPECT_EQ(Out().Block(0)->Data()[0], 4);
  Hear(Entry(1, 1, {0x01, 6}, PeerIp), Broadcast);
  EXPECT_EQ(Out().Block(0)->Data()[0], 6);
  Hear(Entry(1, 1, {0x01, 7}, platform::Ipv4Address(0, 9, 10, 0)), Broadcast);
  EXPECT_EQ(Out().Block(0)->Data()[0], 7) << "halves exchanged";
}

// A destination of 0 sends to broadcast, a host's address sends to that host, and block 99 sends
// nothing. Block 2 at flat address 1024 goes out as start address 1025, and the counter rises by
// one for each datagram sent.
TEST_F(ShowNetTest, SendsBlocksByBroadcastWithARisingCounter) {
  TakeSent();
  Block(Out(), 2, 0, 1024);
  shownet->SendBlock(Out(), 2, 0);
  shownet->SendBlock(Out(), 2, platform::Ipv4Address(10, 0, 0, 7).ToUint32());
  shownet->SendBlock(Out(), 99, 0);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].Destination, Broadcast);
  EXPECT_EQ(sent[1].Destination, (platform::UdpEndpoint{platform::Ipv4Address(10, 0, 0, 7), ShowNetDataPort}));
  const auto first = DecodeShowNet(sent[0].Bytes);
  const auto second = DecodeShowNet(sent[1].Bytes);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->Entries.at(0).StartAddress, 1025);
  EXPECT_EQ(first->Counter, 0);
  EXPECT_EQ(second->Counter, 1);
}

// 32255 is the highest accepted end, and 1536 is 3 × 512.
TEST_F(ShowNetTest, UniversesAreFlatAddressesUpTo32255) {
  std::int32_t lowest = -1, highest = -1, other = -1;
  EXPECT_TRUE(shownet->UniverseRange(1, 32255, lowest, highest, other));
  EXPECT_FALSE(shownet->UniverseRange(1, 32256, lowest, highest, other));
  EXPECT_EQ(highest, 32255);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(shownet->UniverseAddress(1, 3), 1536);
}

TEST_F(ShowNetTest, DefaultBroadcastAddressFollowsTheInterfaceNetmask) {
  network.SetHostAddress(platform::Ipv4Address(192, 168, 1, 20));
  network.SetHostNetmask(platform::Ipv4Address(255, 255, 252, 0));
  auto output = MakeOwned<TShownetOutput>();
  output->SetInputObject(Make<TShowNet>().release(), true);
  output->UseDefaultOutputIp();
  EXPECT_EQ(output->OutputIp(), platform::Ipv4Address(192, 168, 3, 255));
}

// The octet 2555 cannot be part of an address, so that edit fails and the field keeps the earlier
// text. Sending with a node's address still goes to the configured broadcast address.
TEST_F(ShowNetTest, OutputSendsToItsBroadcastAddressAndRefusesTextThatIsNoAddress) {
  auto output = MakeOwned<TShownetOutput>();
  output->SetInputObject(Make<TShowNet>().release(), true);
  output->CreateInArea(16, 1);
  const std::string address = "10.255.255.255";
  EXPECT_TRUE(EditField(output.get(), true, FK_Text, 0, 0, &address, ShownetOutputField_BroadcastIp));
  const std::string typo = "10.255.255.2555";
  EXPECT_FALSE(EditField(output.get(), true, FK_Text, 0, 0, &typo, ShownetOutputField_BroadcastIp));
  EXPECT_EQ(output->GetFieldText(FK_Text, ShownetOutputField_BroadcastIp), "10.255.255.255");
  TakeSent();
  output->SendBlock(*output->InArea(), 0, platform::Ipv4Address(10, 0, 0, 7).ToUint32());
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Destination, (platform::UdpEndpoint{platform::Ipv4Address(10, 255, 255, 255), ShowNetDataPort}));
}

}  // namespace
}  // namespace kyt
