/*
 * Checks the Pathport protocol object on the fake network. It has 64 output blocks and sends
 * nothing until opened. Each block goes out as a 544-byte datagram to the Pathport group, with a
 * counter that rises per datagram. Received format-1 slots are written into the block whose
 * universe matches their flat address, and the socket is released when the object is destroyed.
 */
#include "ethernet_dmx/pathport_net.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ethernet_dmx/ether_test_support.h"
#include "ethernet_dmx/universe_patterns.h"

namespace kyt {
namespace {

using test::Bytes;

constexpr platform::UdpEndpoint GroupEndpoint{PathportGroup, PathportPort};

// A format-1 datagram holding the slots from the flat address.
Bytes FormatOne(std::uint16_t first, const Bytes& slots) {
  Bytes datagram(32 + slots.size(), 0);
  datagram[0] = 0xED;
  datagram[1] = 1;
  datagram[20] = 0x01;
  datagram[26] = static_cast<std::uint8_t>(slots.size() >> 8);
  datagram[27] = static_cast<std::uint8_t>(slots.size());
  datagram[30] = static_cast<std::uint8_t>(first >> 8);
  datagram[31] = static_cast<std::uint8_t>(first);
  std::copy(slots.begin(), slots.end(), datagram.begin() + 32);
  return datagram;
}

class PathportTest : public test::EtherProtocolTest {
 protected:
  TDmxArea& Out() { return *pathport->OutArea(); }
  Owned<TPathPortNet> pathport = Make<TPathPortNet>();
};

TEST_F(PathportTest, SendsNothingBeforeOpenThenCountsItsDatagrams) {
  EXPECT_EQ(pathport->GetName(), "Pathport Network");
  EXPECT_EQ(Out().BlockCount(), 64);
  // Block 3 sits on universe 1536, so each datagram's flat address bytes 30-31 read 0x06, 0x00.
  Block(Out(), 3, 0, 1536);
  pathport->SendBlock(Out(), 3, 0);
  EXPECT_TRUE(TakeSent().empty());
  pathport->Open();
  pathport->SendBlock(Out(), 3, 0);
  // The third argument differs from the first send, yet both datagrams still go to the group.
  pathport->SendBlock(Out(), 3, platform::Ipv4Address(10, 0, 0, 7).ToUint32());
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  for (const auto& datagram : sent) {
    EXPECT_EQ(datagram.Destination, GroupEndpoint) << "every datagram goes to the group";
    ASSERT_EQ(datagram.Bytes.size(), 544u);
    EXPECT_EQ(datagram.Bytes[30], 0x06);
    EXPECT_EQ(datagram.Bytes[31], 0x00);
  }
  // Byte 5 is the counter's low byte: 0 for the first datagram sent after opening, 1 for the next.
  EXPECT_EQ(sent[0].Bytes[5], 0);
  EXPECT_EQ(sent[1].Bytes[5], 1);
}

TEST_F(PathportTest, ReceivedSlotsLandInTheBlockAtTheirFlatAddress) {
  pathport->Open();
  // The datagram's flat address 512 matches this block's universe. Its 100 slots fill Data()[0] to
  // [99], slot 100 stays zero, and hearing it marks the protocol enabled.
  TDmxBlock& block = Block(Out(), 1, 0, 512);
  Hear(FormatOne(512, Bytes(100, 77)), GroupEndpoint);
  EXPECT_EQ(block.Data()[0], 77);
  EXPECT_EQ(block.Data()[99], 77);
  EXPECT_EQ(block.Data()[100], 0);
  EXPECT_TRUE(pathport->IsEnabled());
}

TEST_F(PathportTest, OtherFormatsStillMarkItDetectedButShortDatagramsDoNot) {
  pathport->Open();
  Hear(Bytes(23, 0), GroupEndpoint);
  EXPECT_FALSE(pathport->IsEnabled());
  Bytes otherFormat = FormatOne(0, Bytes(4, 1));
  otherFormat[1] = 7;
  Hear(otherFormat, GroupEndpoint);
  EXPECT_TRUE(pathport->IsEnabled());
}

TEST_F(PathportTest, TheSocketGoesWithTheObject) {
  pathport->Open();
  ASSERT_EQ(network.SocketsBoundTo({platform::Ipv4Address::Any(), PathportPort}).size(), 1u);
  pathport.reset();
  EXPECT_TRUE(network.SocketsBoundTo({platform::Ipv4Address::Any(), PathportPort}).empty());
  Hear(FormatOne(0, Bytes(4, 1)), GroupEndpoint);  // nobody left to call back
}

TEST_F(PathportTest, RefusedPortShowsInTheName) {
  // With the bind refused, Open leaves the protocol closed and the failure is added to its name.
  network.RefuseBinds(PathportPort);
  pathport->Open();
  EXPECT_FALSE(pathport->IsOpen());
  EXPECT_EQ(pathport->GetName(), "Pathport Network, initialization failed");
}

}  // namespace
}  // namespace kyt
