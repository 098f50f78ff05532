/*
 * Checks the pool packet codec. A packet starts with a two-byte type whose high byte must be zero,
 * then group and universe bytes, and carries a whole universe raw (type 3) or compressed (type
 * 10), or a run of slots at an offset (type 9). EncodePoolUniverse uses the compressed form only
 * when asked and when compression gives a result, and otherwise falls back to raw.
 * DecodePoolPacket turns each form into group, universe and slots, and Carried gives the slots the
 * packet actually held. Broken datagrams are decoded from exact-size heap copies, and the decoder
 * either refuses them or keeps only what lies inside the datagram.
 */
#include "ethernet_dmx/pool_packet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ethernet_dmx/universe_patterns.h"
#include "kyt/hex_diff.h"

namespace kyt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Field;
using test::Layout;

// Only the low four bits of the group pick the last octet, plus one: 0 gives .1, 15 gives .16, and
// 17 (0x11) gives .2.
TEST(PoolPacket, GroupAddressUsesTheLowFourBits) {
  EXPECT_EQ(PoolGroupAddress(0), platform::Ipv4Address(237, 1, 2, 1));
  EXPECT_EQ(PoolGroupAddress(15), platform::Ipv4Address(237, 1, 2, 16));
  EXPECT_EQ(PoolGroupAddress(17), platform::Ipv4Address(237, 1, 2, 2));
}

// The packet is a 12-byte header followed by 12 bytes of encoded tokens. Both lengths go low byte
// first, so 512 is 0x00, 0x02 and the token length is 12, 0.
TEST(PoolPacket, ZeroUniverseGoesOutAsTwentyFourByteCompressedPacket) {
  const auto packet = EncodePoolUniverse(4, 9, test::ZeroUniverse(), true);
  EXPECT_TRUE(test::BytesEqual(Layout(24, {{0, {10, 0}},        // type 10
                                           {2, {4}},            // group
                                           {3, {9}},            // universe
                                           {8, {0x00, 0x02}},   // slot count 512
                                           {10, {12, 0}},       // encoded length
                                           {12, {0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0x83, 0, 0x01, 0}}}),
                               packet));
}

// A ramp does not compress, so asking for compression still gives the raw form: a five-byte header
// with type 3, then 512 slots, 517 bytes in all. Raw is also used for zeros when compression is
// not asked for.
TEST(PoolPacket, IncompressibleOrUncompressedUniverseGoesOutRaw) {
  const test::Universe ramp = test::RampUniverse();
  Bytes expected = Layout(5, {{0, {3, 0}}, {2, {1}}, {3, {200}}});
  expected.insert(expected.end(), ramp.begin(), ramp.end());
  EXPECT_TRUE(test::BytesEqual(expected, EncodePoolUniverse(1, 200, ramp, true)));
  EXPECT_FALSE(EncodePoolCompressedUniverse(1, 200, ramp).has_value());

  const auto raw = EncodePoolUniverse(1, 200, test::ZeroUniverse(), false);
  EXPECT_EQ(raw.size(), 517u);
  EXPECT_EQ(raw[0], 3);
  EXPECT_EQ(EncodePoolRawUniverse(1, 200, 1, test::ZeroUniverse())[4], 1) << "the port index is byte 4";
}

// A run has a 10-byte header: type 9, group, universe, byte 5 set to 1, then offset and count low
// byte first (100, 20). The 20 slots follow, 30 bytes in all.
TEST(PoolPacket, SlotRunCarriesOffsetAndCount) {
  Bytes slots(20);
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<std::uint8_t>(i + 1);
  Bytes expected = Layout(10, {{0, {9, 0}}, {2, {17}}, {3, {3}}, {5, {1}}, {6, {100, 0}}, {8, {20, 0}}});
  expected.insert(expected.end(), slots.begin(), slots.end());
  const auto packet = EncodePoolSlotRun(17, 3, 100, slots);
  EXPECT_EQ(packet.size(), 30u);
  EXPECT_TRUE(test::BytesEqual(expected, packet));
}

// This covers every sample universe with both settings, including the ramp, where asking for
// compression falls back to raw. Each decodes as a whole universe with the same group, universe
// and 512 slots.
TEST(PoolPacket, EveryUniverseFormDecodesToItsSlots) {
  for (const test::Universe& slots : {test::ZeroUniverse(), test::RampUniverse(), test::StageLookUniverse()}) {
    for (const bool compressed : {false, true}) {
      const auto decoded = DecodePoolPacket(EncodePoolUniverse(7, 42, slots, compressed));
      ASSERT_TRUE(decoded);
      EXPECT_TRUE(decoded->WholeUniverse());
      EXPECT_EQ(decoded->Group, 7);
      EXPECT_EQ(decoded->Universe, 42);
      EXPECT_EQ(decoded->Slots, slots);
      EXPECT_EQ(decoded->Carried().size(), 512u);
    }
  }
}

TEST(PoolPacket, DecodesRawUniverseWithPortIndex) {
  const auto decoded = DecodePoolPacket(EncodePoolRawUniverse(2, 5, 1, test::RampUniverse()));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Type, PoolPacketType::RawUniverse);
  EXPECT_EQ(decoded->PortIndex, 1);
}

// A type-10 packet declaring length 512 (0x00, 0x02) carries its slots uncompressed after the
// 12-byte header, and the decoder reads them that way.
TEST(PoolPacket, DeclaredLengthOfFiveHundredTwelveIsRawSlots) {
  const test::Universe ramp = test::RampUniverse();
  Bytes packet = Layout(12, {{0, {10, 0}}, {2, {1}}, {3, {2}}, {8, {0, 2}}, {10, {0x00, 0x02}}});
  packet.insert(packet.end(), ramp.begin(), ramp.end());
  const auto decoded = DecodePoolPacket(packet);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Slots, ramp);
}

TEST(PoolPacket, DecodesSlotRunWithinTheUniverse) {
  const Bytes slots{1, 2, 3, 4, 5};
  auto decoded = DecodePoolPacket(EncodePoolSlotRun(0, 1, 100, slots));
  ASSERT_TRUE(decoded);
  EXPECT_FALSE(decoded->WholeUniverse());
  EXPECT_EQ(decoded->FirstSlot, 100);
  EXPECT_TRUE(test::BytesEqual(slots, decoded->Carried()));

  // A run that reaches past the end of the universe keeps the slots up to slot 512.
  decoded = DecodePoolPacket(EncodePoolSlotRun(0, 1, 510, slots));
  ASSERT_TRUE(decoded);
  EXPECT_TRUE(test::BytesEqual(Bytes{1, 2}, decoded->Carried()));
}

// Each case is a valid packet cut short or altered. Header-level damage is refused, while a run or
// compressed packet that claims more than it holds, or has its tokens cut, still decodes. The
// checks after the loop show the short run yields just its three slots, and the over-declared
// length still gives the full universe.
TEST(PoolPacket, BrokenDatagramsAreRefusedOrCutWithoutReadingPastTheirEnd) {
  const Bytes compressed = *EncodePoolCompressedUniverse(1, 2, test::StageLookUniverse());
  struct Case {
    const char* What;
    Bytes Datagram;
    bool Decodes;
  };
  Bytes raw516 = EncodePoolRawUniverse(1, 2, 0, test::RampUniverse());
  // A raw packet one byte short of 517 is refused outright rather than cut.
  raw516.pop_back();
  Bytes unknownType = compressed;
  unknownType[0] = 4;
  Bytes highTypeByte = compressed;
  highTypeByte[1] = 1;
  Bytes runTooLong = EncodePoolSlotRun(0, 1, 0, Bytes{7, 7, 7});
  runTooLong[8] = 200;  // declares 200 slots, holds 3
  Bytes declaredTooLong = compressed;
  // The declared length becomes 0x01FF, that is 511, more bytes than actually follow the header.
  declaredTooLong[10] = 0xFF;
  declaredTooLong[11] = 0x01;
  const Case cases[] = {
      {"empty", {}, false},
      {"type only", {3, 0}, false},
      {"raw universe of 516 bytes", raw516, false},
      {"unknown type", unknownType, false},
      {"type with a high byte", highTypeByte, false},
      {"compressed header cut", Bytes(compressed.begin(), compressed.begin() + 11), false},
      {"slot run header cut", Bytes(runTooLong.begin(), runTooLong.begin() + 9), false},
      {"slot run declaring more than it holds", runTooLong, true},
      {"compressed declaring more than it holds", declaredTooLong, true},
      {"compressed with its tokens cut", Bytes(compressed.begin(), compressed.end() - 3), true},
  };
  for (const Case& c : cases) {
    // A copy of exactly the datagram's size, so that the sanitizers see any read past its end.
    const auto datagram = std::make_unique<std::uint8_t[]>(c.Datagram.size());
    std::copy(c.Datagram.begin(), c.Datagram.end(), datagram.get());
    EXPECT_EQ(DecodePoolPacket(std::span(datagram.get(), c.Datagram.size())).has_value(), c.Decodes) << c.What;
  }
  EXPECT_TRUE(test::BytesEqual(Bytes{7, 7, 7}, DecodePoolPacket(runTooLong)->Carried()));
  EXPECT_EQ(DecodePoolPacket(declaredTooLong)->Slots, test::StageLookUniverse());
}

}  // namespace
}  // namespace kyt
