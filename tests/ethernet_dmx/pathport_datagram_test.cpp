/*
 * Checks the Pathport datagram codec. EncodePathport builds a fixed 544-byte format-1 datagram
 * from a flat address, a slot count, the slots and a counter. DecodePathport reads format 0 and
 * format 1 datagrams back into first slot, slot count and a view of the slots. Expected bytes are
 * built with Layout, which places the listed byte groups at their offsets in a buffer of the given
 * size. The last test decodes from heap buffers of exactly the datagram's size, so any read past
 * the end leaves the allocation.
 */
#include "ethernet_dmx/pathport_datagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ethernet_dmx/universe_patterns.h"
#include "kyt/hex_diff.h"

namespace kyt {
namespace {

using Bytes = std::vector<std::uint8_t>;
using test::Layout;

// The header is 32 bytes and the 512 ramp slots follow it, giving 544. Flat address 1536 is
// 0x0600, so bytes 30-31 read 0x06, 0x00. Counter 1 gives bytes 4-5 of 0x00, 0x01.
TEST(PathportDatagram, BlockGoesOutAsFiveHundredFortyFourBytesOfFormatOne) {
  const test::Universe ramp = test::RampUniverse();
  Bytes expected = Layout(32, {{0, {0xED, 0x01, 0x02, 0x00}},
                               {4, {0x00, 0x01}},               // counter, big-endian
                               {16, {239, 255, 237, 1}},        // destination group
                               {20, {0x01, 0x00, 0x02, 0x08, 0x01, 0x01}},
                               {26, {0x02, 0x00}},              // 512 slots
                               {30, {0x06, 0x00}}});            // first flat address 1536
  expected.insert(expected.end(), ramp.begin(), ramp.end());
  EXPECT_TRUE(test::BytesEqual(expected, EncodePathport(1536, 512, ramp, 1)));
}

// Slots start at byte 32. With a count of 3, byte 34 holds ramp slot 2 and byte 35 stays zero.
// With a count of 600 the datagram is still 544 bytes, and its last byte is the 512th slot.
TEST(PathportDatagram, CopiesAtMostTheSlotCountAndFiveHundredTwelveSlots) {
  const test::Universe ramp = test::RampUniverse();
  const Bytes fewer = EncodePathport(0, 3, ramp, 0);
  ASSERT_EQ(fewer.size(), 544u);
  EXPECT_EQ(fewer[34], 2);
  EXPECT_EQ(fewer[35], 0) << "slots past the count stay zero";
  const Bytes more = EncodePathport(0, 600, std::vector<std::uint8_t>(600, 9), 0);
  ASSERT_EQ(more.size(), 544u);
  EXPECT_EQ(more[543], 9);
}

// A received datagram of format 0 or 1 holding `slots`.
Bytes Received(std::uint8_t format, std::uint16_t first, std::uint16_t count, const Bytes& slots) {
  // Offsets differ by format: kind at 20 or 12, count at 26 or 22, first address at 30 or 26, and
  // a header of 32 or 28 bytes. Both numbers are written high byte first.
  const bool one = format == 1;
  const std::size_t kind = one ? 20 : 12, countAt = one ? 26 : 22, firstAt = one ? 30 : 26;
  Bytes datagram = Layout(one ? 32 : 28, {{0, {0xED, format}},
                                          {kind, {0x01, 0x00}},
                                          {countAt, {static_cast<std::uint8_t>(count >> 8), static_cast<std::uint8_t>(count)}},
                                          {firstAt, {static_cast<std::uint8_t>(first >> 8), static_cast<std::uint8_t>(first)}}});
  datagram.insert(datagram.end(), slots.begin(), slots.end());
  return datagram;
}

TEST(PathportDatagram, ReadsBothReceiveFormats) {
  const Bytes slots(100, 44);
  for (const std::uint8_t format : {0, 1}) {
    const Bytes datagram = Received(format, 512, 100, slots);  // the decoded slots are a view into it
    const auto decoded = DecodePathport(datagram);
    ASSERT_TRUE(decoded) << int(format);
    EXPECT_EQ(decoded->FirstSlot, 512);
    EXPECT_EQ(decoded->SlotCount, 100);
    EXPECT_TRUE(test::BytesEqual(slots, decoded->Slots));
  }
  // A datagram from this encoder decodes too, keeping its flat address and all 512 slots.
  const Bytes encoded = EncodePathport(1536, 512, test::StageLookUniverse(), 0);
  const auto sent = DecodePathport(encoded);
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent->FirstSlot, 1536);
  EXPECT_TRUE(test::BytesEqual(test::StageLookUniverse(), sent->Slots));
}

// Each truncated or altered datagram is either refused or decoded to only the slots it really
// holds. A datagram under 24 bytes or ending inside its first address is refused. A full header
// with no slots decodes to none, and one byte short of the counted four decodes to three. A format
// other than 0 or 1, or another kind, is refused.
TEST(PathportDatagram, FieldsBeyondTheDatagramAreNeverRead) {
  struct Case {
    const char* What;
    Bytes Datagram;
    bool Decodes;
    std::size_t Slots;
  };
  Bytes otherFormat = Received(1, 0, 4, {1, 2, 3, 4});
  otherFormat[1] = 2;
  Bytes otherKind = Received(1, 0, 4, {1, 2, 3, 4});
  // Turns the format-1 kind field from 0x01, 0x00 into 0x01, 0x01.
  otherKind[21] = 1;
  const Bytes format1 = Received(1, 0, 4, {1, 2, 3, 4});
  const Bytes format0 = Received(0, 0, 4, {1, 2, 3, 4});
  const Case cases[] = {
      {"shorter than 24 bytes", Bytes(format1.begin(), format1.begin() + 23), false, 0},
      {"format 1 ending inside its first address", Bytes(format1.begin(), format1.begin() + 31), false, 0},
      {"format 1 ending before its slots", Bytes(format1.begin(), format1.begin() + 32), true, 0},
      {"fewer slots than counted", Bytes(format1.begin(), format1.end() - 1), true, 3},
      {"format 2", otherFormat, false, 0},
      {"not DMX data", otherKind, false, 0},
      {"format 0 ending inside its first address", Bytes(format0.begin(), format0.begin() + 27), false, 0},
  };
  for (const Case& c : cases) {
    const auto datagram = std::make_unique<std::uint8_t[]>(c.Datagram.size());
    std::copy(c.Datagram.begin(), c.Datagram.end(), datagram.get());
    const auto decoded = DecodePathport(std::span(datagram.get(), c.Datagram.size()));
    ASSERT_EQ(decoded.has_value(), c.Decodes) << c.What;
    if (decoded) {
      EXPECT_EQ(decoded->Slots.size(), c.Slots) << c.What;
    }
  }
}

}  // namespace
}  // namespace kyt
