// The box's commands and replies byte by byte, and the faults of outside input they must survive.
#include <gtest/gtest.h>

#include "usb_dmx/box_wire.h"

namespace kyt::test {
namespace {

using namespace box_wire;

// Byte-level tests for the box's wire format. The command builders are compared byte by byte with
// known layouts. ParseReply is fed hand-made identity and MIDI replies. ApplyInputBatch and
// OutOfStep get input records built by InputRecord. Commands and records share RecordSize, and
// each command's second byte counts the bytes that follow it.
Universe Ramp() {
  Universe slots{};
  // i*7+1, cut to a byte, makes neighbouring slots differ, so a record copied from the wrong
  // offset fails the comparison.
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return slots;
}

TEST(BoxWireTest, DmxOutIsNineRecordsFromSlot0In59SlotStepsTheLastCarrying40) {
  const Universe slots = Ramp();
  DmxOutRecordsBuffer out{};
  DmxOutCommand(2, slots, out);
  // 512 slots split into 59-slot records need nine records: 8×59 = 472, leaving 40 for the last.
  // At 64 bytes each, the nine records make 576 bytes.
  ASSERT_EQ(out.size(), 576u);
  for (std::size_t r = 0; r < DmxOutRecords; ++r) {
    const std::uint8_t* record = out.data() + r * RecordSize;
    const std::size_t first = r * 59;
    const std::size_t count = r == 8 ? 40 : 59;
    SCOPED_TRACE(r);
    EXPECT_EQ(record[0], cmdDmxOut);
    // The length byte is count + 3: the slots plus the port byte and the two-byte start slot that
    // come before them.
    EXPECT_EQ(record[1], count + 3);
    EXPECT_EQ(record[2], 2);
    // The start slot is little-endian in bytes 3 and 4.
    EXPECT_EQ(record[3] | record[4] << 8, static_cast<int>(first));
    EXPECT_TRUE(std::equal(record + 5, record + 5 + count, slots.begin() + static_cast<std::ptrdiff_t>(first)));
  }
  // The last record starts at 8×59 = 472.
  EXPECT_EQ(out[8 * RecordSize + 3] | out[8 * RecordSize + 4] << 8, 472);
}

// Each row sets one port's four settings by position and checks its record. The first setting
// gives Used 1 and Output 1, and the second gives Used 1 and Output 0. The third sets flag bit 1.
// The fourth, on the second or fourth port only, clears flag bit 0, which is otherwise set.
TEST(BoxWireTest, PortConfigurationFlagsTable) {
  const struct {
    TPortSetting Port;
    std::size_t Index;
    std::uint8_t Used, Output, Flags;
  } rows[] = {
      {{false, false, false, false}, 0, 0, 0, 0x01},
      {{true, false, false, false}, 0, 1, 1, 0x01},
      {{false, true, true, false}, 0, 1, 0, 0x03},
      {{false, false, false, true}, 1, 0, 0, 0x00},  // port 2 bypassed
      {{false, false, true, true}, 3, 0, 0, 0x02},   // port 4 bypassed, terminated
      {{false, false, false, true}, 2, 0, 0, 0x01},  // port 3 has no bypass of its own
  };
  for (const auto& row : rows) {
    std::vector<TPortSetting> ports(4);
    ports[row.Index] = row.Port;
    const auto command = PortConfigurationCommand(ports);
    ASSERT_TRUE(command);
    ASSERT_EQ(command->size(), 4 * RecordSize);
    const std::uint8_t* record = command->data() + row.Index * RecordSize;
    SCOPED_TRACE(row.Index);
    EXPECT_EQ(record[0], cmdPortConfiguration);
    EXPECT_EQ(record[1], 4);
    EXPECT_EQ(record[2], row.Index);
    EXPECT_EQ(record[3], row.Used);
    EXPECT_EQ(record[4], row.Output);
    EXPECT_EQ(record[5], row.Flags);
  }
  // When the first two settings are both set on one port, the builder returns nothing at all, not
  // a command with that port left out.
  std::vector<TPortSetting> both(2);
  both[1] = {true, true, false, false};
  EXPECT_FALSE(PortConfigurationCommand(both));
}

TEST(BoxWireTest, ShortCommands) {
  EXPECT_EQ(HelloCommand(), (std::vector<std::uint8_t>{2, 0}));
  EXPECT_EQ(StatusQueryCommand(), (std::vector<std::uint8_t>{1, 0}));
  EXPECT_EQ(MidiPollCommand(), (std::vector<std::uint8_t>{8, 0}));
  // InputRequestCommand's argument lands in byte 2. The other bytes are fixed.
  EXPECT_EQ(InputRequestCommand(3), (std::vector<std::uint8_t>{5, 5, 3, 0, 0, 0, 2}));
  EXPECT_EQ(MidiOutCommand(std::vector<std::uint8_t>{0x90, 60, 100}),
            (std::vector<std::uint8_t>{7, 4, 3, 0x90, 60, 100}));
}

// Byte 1 is 46 (48 − 2). Byte 3 is the name length counting the zero: "Left" gives 5, and the name
// starts at byte 4.
TEST(BoxWireTest, SetNameIs48BytesWithALengthCountingTheZeroAndCutsLongNames) {
  const auto command = SetNameCommand("Left");
  ASSERT_EQ(command.size(), 48u);
  EXPECT_EQ((std::vector<std::uint8_t>(command.begin(), command.begin() + 9)),
            (std::vector<std::uint8_t>{10, 46, 0, 5, 'L', 'e', 'f', 't', 0}));
  const auto cut = SetNameCommand(std::string(60, 'x'));
  ASSERT_EQ(cut.size(), 48u);
  // 60 characters are cut to 43, so the length byte is 44. The name fills bytes 4 to 46, and byte
  // 47 is the zero.
  EXPECT_EQ(cut[3], 44);
  EXPECT_EQ(cut[47], 0);
}

TEST(BoxWireTest, IdentityRepliesAreReadAtTheirOffsets) {
  std::vector<std::uint8_t> reply(64, 0);
  // Type 9 marks an identity reply. The manufacturer is read little-endian from bytes 5–6
  // (0x4B59), the product from bytes 7–8 (0x0B02) and the revision from byte 9.
  reply[0] = 9;
  reply[5] = 0x59, reply[6] = 0x4B;
  reply[7] = 0x02, reply[8] = 0x0B;
  reply[9] = 3;
  // The first serial word is little-endian in bytes 13–16, so 0x44 and 0x11 give 0x11000044.
  reply[13] = 0x44, reply[16] = 0x11;
  reply[19] = 0x07;  // box number 7 in the upper half of the second serial word
  const std::string name = "Stage";
  std::copy(name.begin(), name.end(), reply.begin() + 23);
  const TReply parsed = ParseReply(reply);
  ASSERT_EQ(parsed.Type, TReply::Kind::Identity);
  EXPECT_EQ(parsed.Identity.ManufacturerId, 0x4B59);
  EXPECT_EQ(parsed.Identity.ProductId, 0x0B02);
  EXPECT_EQ(parsed.Identity.Revision, 3);
  EXPECT_EQ(parsed.Identity.Serial[0], 0x11000044u);
  EXPECT_EQ(parsed.Identity.BoxNumber(), 7);
  EXPECT_EQ(parsed.Identity.Name, "Stage");

  // A name without a zero ends with the reply.
  std::fill(reply.begin() + 23, reply.end(), 'n');
  // The name starts at byte 23 of 64, so without a zero it takes the 41 bytes to the end.
  EXPECT_EQ(ParseReply(reply).Identity.Name, std::string(41, 'n'));
}

TEST(BoxWireTest, AMidiCountLargerThanTheReplyReadsOnlyWhatTheReplyHolds) {
  const struct {
    std::size_t Length;
    std::uint8_t Count;
    std::size_t Expected;
  } rows[] = {{64, 3, 3}, {64, 200, 61}, {10, 9, 7}, {3, 5, 0}, {2, 5, 0}};
  for (const auto& row : rows) {
    std::vector<std::uint8_t> reply(row.Length, 0x42);
    reply[0] = 8;
    if (row.Length > 2) reply[2] = row.Count;
    const TReply parsed = ParseReply(reply);
    SCOPED_TRACE(row.Length);
    EXPECT_EQ(parsed.Midi.size(), row.Expected);
  }
}

// Lays out the port, the level, the little-endian first slot and the count in bytes 0–4. It fills
// the rest of the record with value, which serves as the slot data.
std::vector<std::uint8_t> InputRecord(std::uint8_t port, std::uint8_t level, std::uint16_t first, std::uint8_t count,
                                      std::uint8_t value) {
  std::vector<std::uint8_t> record(RecordSize, value);
  record[0] = port;
  record[1] = level;
  record[2] = static_cast<std::uint8_t>(first);
  record[3] = static_cast<std::uint8_t>(first >> 8);
  record[4] = count;
  return record;
}

TEST(BoxWireTest, InputRecordsNearTheEndOfTheUniverseStopAtSlot512) {
  std::vector<std::uint8_t> batch;
  // Port 0 at slot 500 has room for only 12 of its 59 slots. The records at 512 and 513 and the
  // one with count 0 add nothing, and port 4 is outside the ports the slots hold.
  for (const auto& record : {InputRecord(0, 3, 500, 59, 0xAA), InputRecord(1, 9, 512, 59, 0xBB),
                             InputRecord(4, 20, 0, 59, 0xCC), InputRecord(2, 1, 513, 10, 0xDD),
                             InputRecord(3, 2, 0, 0, 0xEE)})
    batch.insert(batch.end(), record.begin(), record.end());
  // Guards on both sides of the slots show any write past the universe.
  struct Guarded {
    std::array<std::uint8_t, 64> Before{};
    InputSlots Slots{};
    std::array<std::uint8_t, 64> After{};
  } guarded{};
  EXPECT_EQ(ApplyInputBatch(batch, guarded.Slots), 20);
  EXPECT_EQ(std::count(guarded.Slots[0].begin() + 500, guarded.Slots[0].end(), 0xAA), 12);
  EXPECT_EQ(std::count(guarded.Slots[1].begin(), guarded.Slots[1].end(), 0xBB), 0);
  EXPECT_EQ(std::count(guarded.Slots[2].begin(), guarded.Slots[2].end(), 0xDD), 0);
  EXPECT_EQ(std::count(guarded.Slots[3].begin(), guarded.Slots[3].end(), 0xEE), 0);
  // The guard after the slots must still be all zero, so no record wrote past the last port's
  // universe.
  EXPECT_EQ(std::count(guarded.After.begin(), guarded.After.end(), 0), 64);
}

TEST(BoxWireTest, ABatchIsOutOfStepWhenItsFirstRecordStartsPastSlot0) {
  EXPECT_FALSE(OutOfStep(InputRecord(0, 0, 0, 59, 1)));
  EXPECT_TRUE(OutOfStep(InputRecord(0, 0, 59, 59, 1)));
  // A record that starts past slot 0 but carries no slots is not out of step.
  EXPECT_FALSE(OutOfStep(InputRecord(0, 0, 59, 0, 1)));
}

}  // namespace
}  // namespace kyt::test
