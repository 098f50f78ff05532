/*
 * Checks the ShowNet datagram codec. EncodeShowNetBlock puts one block's slots, run-length encoded
 * or raw, behind a 47-byte header as entry 0. DecodeShowNet reads the header into a sender, a
 * counter and entries whose data are views into the datagram, so the datagram must outlive them.
 * DecodeShowNetEntry expands one entry into slots, bounded by both its slot count and its decoded
 * data. The helpers build expected and received datagrams byte by byte at fixed header offsets.
 */
#include "ethernet_dmx/shownet_datagram.h"

#include <gtest/gtest.h>

#include <vector>

#include "ethernet_dmx/universe_patterns.h"
#include "kyt/hex_diff.h"

namespace kyt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Layout;

// These are the run-length tokens of an all-zero universe: four runs of 127, a run of 3 and a last
// one-slot literal.
const Bytes ZeroTokens{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0x83, 0, 0x01, 0};

// The header of a datagram as this system sends it, for entry 0 with e bytes of data.
Bytes SentHeader(std::uint16_t startAddress, std::size_t e, std::uint16_t counter) {
  // The data indexes run from 11 to 11 + e. The slot count at offset 14 is 512, written
  // little-endian, while the counter at offset 32 is written high byte first.
  const auto end = static_cast<std::uint16_t>(11 + e);
  return Layout(47, {{0, {0x80, 0x8F}},
                     {6, {static_cast<std::uint8_t>(startAddress), static_cast<std::uint8_t>(startAddress >> 8)}},
                     {14, {0x00, 0x02}},
                     {22, {11, 0}},
                     {24, {static_cast<std::uint8_t>(end), static_cast<std::uint8_t>(end >> 8)}},
                     {32, {static_cast<std::uint8_t>(counter >> 8), static_cast<std::uint8_t>(counter)}},
                     {34, {0, 0, 0, 8}},
                     {38, {'V', 'o', 'r', 'n', 'N', 'e', 't', 0, 0}}});
}

// Flat address 1024 goes out as start address 1025, and counter 0x0102 appears as the bytes 1, 2.
TEST(ShowNetDatagram, BlockGoesOutAsEntryZeroAtItsFlatAddressPlusOne) {
  Bytes expected = SentHeader(1025, ZeroTokens.size(), 0x0102);
  expected.insert(expected.end(), ZeroTokens.begin(), ZeroTokens.end());
  EXPECT_TRUE(test::BytesEqual(expected, EncodeShowNetBlock(1024, test::ZeroUniverse(), 0x0102)));
}

// The ramp's tokens would take 517 bytes, more than its 512 slots, so the 512 raw levels are sent
// instead.
TEST(ShowNetDatagram, IncompressibleBlockCarriesRawSlots) {
  const test::Universe ramp = test::RampUniverse();
  Bytes expected = SentHeader(1, 512, 0);
  expected.insert(expected.end(), ramp.begin(), ramp.end());
  EXPECT_TRUE(test::BytesEqual(expected, EncodeShowNetBlock(0, ramp, 0)));
}

// Twenty 9s encode as a run of 19 and a one-slot literal. The 600 slots are cut to 512, whose high
// count byte is 2.
TEST(ShowNetDatagram, FewerSlotsGoOutWithTheirOwnCount) {
  const Bytes slots(20, 9);
  const Bytes datagram = EncodeShowNetBlock(99, slots, 0);
  EXPECT_EQ(datagram[14], 20);
  EXPECT_EQ(datagram[15], 0);
  EXPECT_TRUE(test::BytesEqual(Bytes{0x80 | 19, 9, 0x01, 9}, std::span(datagram).subspan(47)));
  EXPECT_EQ(EncodeShowNetBlock(0, Bytes(600, 1), 0)[15], 2) << "at most 512 slots";
}

// Flat address 511 gives start address 512. The output buffer is larger than a universe and filled
// with 0xEE, which shows that decoding stops after slot 511.
TEST(ShowNetDatagram, SentBlocksDecodeToTheirSlots) {
  for (const test::Universe& slots : {test::ZeroUniverse(), test::RampUniverse(), test::StageLookUniverse()}) {
    const Bytes datagram = EncodeShowNetBlock(511, slots, 3);
    const auto decoded = DecodeShowNet(datagram);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Counter, 3);
    ASSERT_EQ(decoded->Entries.size(), 1u);
    EXPECT_EQ(decoded->Entries[0].StartAddress, 512);
    std::vector<std::uint8_t> out(ShowNetMaxEntrySlots, 0xEE);
    EXPECT_EQ(DecodeShowNetEntry(decoded->Entries[0], out), 512u);
    EXPECT_TRUE(std::equal(slots.begin(), slots.end(), out.begin()));
    EXPECT_EQ(out[512], 0xEE);
  }
}

// A received datagram with up to four entries; each entry's tokens follow one another.
Bytes Received(std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, Bytes>> entries) {
  Bytes datagram = Layout(47, {{0, {0x80, 0x8F}}, {2, {10, 0, 0, 9}}});
  std::uint16_t index = 11;
  std::size_t i = 0;
  for (const auto& [start, count, data] : entries) {
    datagram[6 + 2 * i] = static_cast<std::uint8_t>(start);
    datagram[7 + 2 * i] = static_cast<std::uint8_t>(start >> 8);
    datagram[14 + 2 * i] = static_cast<std::uint8_t>(count);
    datagram[15 + 2 * i] = static_cast<std::uint8_t>(count >> 8);
    datagram[22 + 2 * i] = static_cast<std::uint8_t>(index);
    datagram[23 + 2 * i] = static_cast<std::uint8_t>(index >> 8);
    index = static_cast<std::uint16_t>(index + data.size());
    datagram[24 + 2 * i] = static_cast<std::uint8_t>(index);
    datagram[25 + 2 * i] = static_cast<std::uint8_t>(index >> 8);
    datagram.insert(datagram.end(), data.begin(), data.end());
    ++i;
  }
  return datagram;
}

// The middle entry has start address 0 and is dropped, so the third entry becomes entry 1.
TEST(ShowNetDatagram, DecodesEntriesAndSkipsThoseWithoutStartAddress) {
  const Bytes datagram = Received({{1, 1024, {0x80 | 100, 7}}, {0, 512, {0x01, 9}}, {600, 2, {0x02, 1, 2}}});
  const auto decoded = DecodeShowNet(datagram);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Sender, platform::Ipv4Address(10, 0, 0, 9));
  ASSERT_EQ(decoded->Entries.size(), 2u);
  EXPECT_EQ(decoded->Entries[0].StartAddress, 1);
  EXPECT_EQ(decoded->Entries[0].SlotCount, 1024);
  EXPECT_EQ(decoded->Entries[1].StartAddress, 600);
  EXPECT_TRUE(test::BytesEqual(Bytes{0x02, 1, 2}, decoded->Entries[1].Data));
}

// The count asks for 1024 slots but the run gives only 100, and nothing past slot 99 is touched.
TEST(ShowNetDatagram, EntryHoldsNoMoreSlotsThanItsDataDecodesTo) {
  const Bytes datagram = Received({{1, 1024, {0x80 | 100, 7}}});
  const auto decoded = DecodeShowNet(datagram);
  ASSERT_TRUE(decoded);
  std::vector<std::uint8_t> out(ShowNetMaxEntrySlots, 0xEE);
  EXPECT_EQ(DecodeShowNetEntry(decoded->Entries[0], out), 100u);
  EXPECT_EQ(out[99], 7);
  EXPECT_EQ(out[100], 0xEE);
}

TEST(ShowNetDatagram, EntryWritesNoMoreThanItsSlotCount) {
  const Bytes datagram = Received({{1, 3, {0x80 | 100, 7}}});  // the entries are views into it
  const auto decoded = DecodeShowNet(datagram);
  ASSERT_TRUE(decoded);
  std::vector<std::uint8_t> out(ShowNetMaxEntrySlots, 0xEE);
  EXPECT_EQ(DecodeShowNetEntry(decoded->Entries[0], out), 3u);
  EXPECT_EQ(out[3], 0xEE);
}

// Byte 24 is both entry 0's end and entry 1's start, so setting it to 2 reverses entry 0 only. In
// pastEnd, entry 0's end index becomes 255, far beyond its four data bytes.
TEST(ShowNetDatagram, EntriesWithBrokenDataIndexesAreDropped) {
  Bytes backwards = Received({{1, 512, {0x82, 5, 0x01, 5}}, {513, 512, {0x81, 6}}});
  backwards[24] = 2;  // entry 0 would end before it begins
  backwards[25] = 0;
  Bytes pastEnd = Received({{1, 512, {0x82, 5, 0x01, 5}}});
  pastEnd[24] = 0xFF;
  const auto fromBackwards = DecodeShowNet(backwards);
  ASSERT_TRUE(fromBackwards);
  ASSERT_EQ(fromBackwards->Entries.size(), 1u) << "entry 0 ends before it begins";
  EXPECT_EQ(fromBackwards->Entries[0].StartAddress, 513);
  const auto fromPastEnd = DecodeShowNet(pastEnd);
  ASSERT_TRUE(fromPastEnd);
  EXPECT_TRUE(fromPastEnd->Entries.empty());
}

TEST(ShowNetDatagram, ShorterThanFortyEightBytesIsNotTaken) {
  Bytes datagram = Received({{1, 1, {0x01}}});  // 48 bytes
  ASSERT_EQ(datagram.size(), 48u);
  EXPECT_TRUE(DecodeShowNet(datagram));
  datagram.pop_back();
  EXPECT_FALSE(DecodeShowNet(datagram));
}

TEST(ShowNetDatagram, StrictSenderCheckTakesTheAddressOrItsSwappedHalves) {
  const platform::Ipv4Address sender(10, 0, 0, 9);
  EXPECT_TRUE(ShowNetSenderMatches(platform::Ipv4Address(10, 0, 0, 9), sender));
  EXPECT_TRUE(ShowNetSenderMatches(platform::Ipv4Address(0, 9, 10, 0), sender));
  EXPECT_FALSE(ShowNetSenderMatches(platform::Ipv4Address(9, 0, 0, 10), sender));
  EXPECT_FALSE(ShowNetSenderMatches(platform::Ipv4Address(), sender));
}

}  // namespace
}  // namespace kyt
