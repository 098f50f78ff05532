// Writing levels into DMX blocks: whole universes, ranges and spans across the blocks of an area.
#include <numeric>

#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

// Three enabled Out blocks share one OnData counter, and `block` points at the first of them.
class DmxBlockWriteTest : public ConnectionTest {
 protected:
  void SetUp() override {
    // The counter is reset here because some tests call SetUp again inside a loop.
    dataCalls = 0;
    connection = Make<TTestConnection>("Link");
    connection->CreateOutArea(3, 0);
    area = connection->OutArea();
    for (std::int32_t i = 0; i < area->BlockCount(); ++i) {
      area->Block(i)->SetEnabled(true);
      area->Block(i)->OnData = [this](TDmxBlock&) { ++dataCalls; };
    }
    block = area->Block(0);
  }

  static std::size_t CountSlots(const TDmxBlock& b, std::uint8_t level) {
    return static_cast<std::size_t>(std::count(b.Data().begin(), b.Data().end(), level));
  }

  int dataCalls = 0;
  Owned<TTestConnection> connection;
  TDmxArea* area = nullptr;
  TDmxBlock* block = nullptr;
};

// WriteRange clips at the end of the 512 slots. Offset 500 with 100 levels writes slots 500..511,
// which is 12 slots. Offsets of 512 or more, negative offsets and empty input write nothing.
// OnData fires once only when at least one slot changed.
TEST_F(DmxBlockWriteTest, WriteRangeClipsAtTheEndOfTheUniverse) {
  const struct {
    std::int32_t Offset;
    std::size_t Count;
    std::size_t Written;
  } cases[] = {
      {0, 512, 512}, {500, 100, 12}, {511, 1, 1}, {0, 600, 512}, {512, 5, 0}, {513, 5, 0}, {-1, 5, 0}, {3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "offset " << c.Offset << " count " << c.Count);
    SetUp();
    const std::vector<std::uint8_t> levels(c.Count, 0xAA);
    block->WriteRange(levels, c.Offset, false);
    EXPECT_EQ(CountSlots(*block, 0xAA), c.Written);
    if (c.Written > 0) {
      EXPECT_EQ(block->Data()[std::max(c.Offset, 0)], 0xAA);
    }
    EXPECT_EQ(dataCalls, c.Written > 0 ? 1 : 0);
  }
}

// A write that changes data stamps ChangeTime and UpdateTime with the current day time and raises
// the BlockDataChanged pending bit.
TEST_F(DmxBlockWriteTest, ChangedDataStampsBothTimesAndRaisesTheDataBit) {
  clock.Advance(2'000);
  const std::uint8_t level = 9;
  block->WriteRange({&level, 1}, 4, false);
  EXPECT_DOUBLE_EQ(block->ChangeTime(), block->NowDays());
  EXPECT_DOUBLE_EQ(block->UpdateTime(), block->NowDays());
  EXPECT_TRUE(block->HasPendingData(BlockDataChanged));
}

// Rewriting identical levels without the refresh flag leaves UpdateTime alone. With the flag it
// moves UpdateTime to now while ChangeTime stays. Neither write fires OnData.
TEST_F(DmxBlockWriteTest, IdenticalDataOnlyRefreshesUpdateTime) {
  const std::vector<std::uint8_t> levels(10, 7);
  block->WriteRange(levels, 0, false);
  const double changed = block->ChangeTime();
  dataCalls = 0;
  clock.Advance(1'000);
  block->WriteRange(levels, 0, false);
  EXPECT_DOUBLE_EQ(block->UpdateTime(), changed);  // no refresh asked
  block->WriteRange(levels, 0, true);
  EXPECT_DOUBLE_EQ(block->UpdateTime(), block->NowDays());
  EXPECT_DOUBLE_EQ(block->ChangeTime(), changed);
  EXPECT_EQ(dataCalls, 0);
  EXPECT_EQ(block->WriteCount(), 3u) << "every write counts, changed or not";
}

// A disabled block takes no data by either route. Its slots stay zero, WriteFrom leaves the offset
// where it was, and neither OnData nor WriteCount moves.
TEST_F(DmxBlockWriteTest, DisabledBlocksIgnoreWrites) {
  block->SetEnabled(false);
  dataCalls = 0;
  const std::vector<std::uint8_t> levels(512, 3);
  block->WriteRange(levels, 0, true);
  std::size_t offset = 0;
  block->WriteFrom(levels, offset, levels.size());
  EXPECT_EQ(CountSlots(*block, 0), 512u);
  EXPECT_EQ(offset, 0u);
  EXPECT_EQ(dataCalls, 0);
  EXPECT_EQ(block->WriteCount(), 0u);
}

// WriteFrom copies min(512, end − offset) bytes starting at the offset and advances the offset by
// that many. From 10 it copies 512 bytes and reaches 522, with slot 511 holding 521 mod 256. The
// next block gets 600 − 522 = 78 bytes, so slot 77 holds byte 599 and slot 78 stays 0.
TEST_F(DmxBlockWriteTest, WriteFromTakesAtMostOneUniverseAndAdvances) {
  std::vector<std::uint8_t> buffer(1100);
  std::iota(buffer.begin(), buffer.end(), 0);
  std::size_t offset = 10;
  block->WriteFrom(buffer, offset, buffer.size());
  EXPECT_EQ(offset, 522u);
  EXPECT_EQ(block->Data()[0], 10);
  EXPECT_EQ(block->Data()[511], static_cast<std::uint8_t>(521));
  // A shorter rest fills the first slots only.
  area->Block(1)->WriteFrom(buffer, offset, 600);
  EXPECT_EQ(offset, 600u);
  EXPECT_EQ(area->Block(1)->Data()[77], static_cast<std::uint8_t>(599));
  EXPECT_EQ(area->Block(1)->Data()[78], 0);
  // Nothing left: nothing happens.
  area->Block(2)->WriteFrom(buffer, offset, 600);
  EXPECT_EQ(offset, 600u);
}

// The end of 700 lies past the 100-byte buffer. The offset still advances by a full 512 to 562,
// yet no byte is copied. The block stays zero and OnData stays silent, and only UpdateTime is
// refreshed, as for unchanged data.
TEST_F(DmxBlockWriteTest, WriteFromARangeOutsideTheBufferCountsAsEqualData) {
  const std::vector<std::uint8_t> buffer(100, 5);
  std::size_t offset = 50;
  clock.Advance(3'000);
  block->WriteFrom(buffer, offset, 700);
  EXPECT_EQ(offset, 562u);
  EXPECT_EQ(CountSlots(*block, 0), 512u);
  EXPECT_EQ(dataCalls, 0);
  EXPECT_DOUBLE_EQ(block->UpdateTime(), block->NowDays());
}

// The 800 levels written at flat address 300 cover flat 300..1099. Block 0 takes levels[0..211]
// into slots 300..511, and block 1 takes levels[100..611]. Block 2 overlaps flat 1024..1099 but is
// disabled, so it is skipped.
TEST_F(DmxBlockWriteTest, WriteSpanFeedsEveryOverlappingEnabledBlock) {
  // Flat addresses: block 0 holds 0..511, block 1 holds 400..911, block 2 holds 1024..1535 (disabled).
  area->Block(1)->SetUniverse(400);
  area->Block(2)->SetUniverse(1024);
  area->Block(2)->SetEnabled(false);
  std::vector<std::uint8_t> levels(800);
  // Taking i % 251 + 1 keeps every level non-zero, so written slots always differ from the zero
  // start.
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<std::uint8_t>(i % 251 + 1);
  area->WriteSpan(300, levels);

  const TDmxBlock& b0 = *area->Block(0);
  EXPECT_EQ(b0.Data()[299], 0);
  EXPECT_EQ(b0.Data()[300], levels[0]);
  EXPECT_EQ(b0.Data()[511], levels[211]);
  const TDmxBlock& b1 = *area->Block(1);
  EXPECT_EQ(b1.Data()[0], levels[100]);   // flat 400
  EXPECT_EQ(b1.Data()[511], levels[611]);  // flat 911
  EXPECT_EQ(CountSlots(*area->Block(2), 0), 512u);
}

// The span covers flat 0..9. The block at 10 begins just past its end and the block at 2000 lies
// far away, so only the block at 0 gets the 10 slots. The empty span afterwards writes nothing,
// and dataCalls stays at 1.
TEST_F(DmxBlockWriteTest, WriteSpanSkipsBlocksOutsideTheSpan) {
  area->Block(0)->SetUniverse(2000);
  area->Block(1)->SetUniverse(10);
  area->Block(2)->SetUniverse(0);
  const std::vector<std::uint8_t> levels(10, 0x55);
  area->WriteSpan(0, levels);  // flat 0..9
  EXPECT_EQ(CountSlots(*area->Block(0), 0x55), 0u);
  EXPECT_EQ(CountSlots(*area->Block(1), 0x55), 0u);
  EXPECT_EQ(CountSlots(*area->Block(2), 0x55), 10u);
  area->WriteSpan(5, {});
  EXPECT_EQ(dataCalls, 1);
}

// Only blocks that the span actually writes record its sender. A later write with no sender clears
// the sender again rather than keeping the old one.
TEST_F(DmxBlockWriteTest, WriteSpanNotesItsSenderOnTheBlocksItWrites) {
  EXPECT_FALSE(block->LastSender().has_value());
  area->Block(0)->SetUniverse(0);
  area->Block(1)->SetUniverse(2000);
  const platform::Ipv4Address sender(10, 0, 0, 7);
  const std::vector<std::uint8_t> levels(10, 0x55);
  area->WriteSpan(0, levels, sender);
  EXPECT_EQ(area->Block(0)->LastSender(), sender);
  EXPECT_FALSE(area->Block(1)->LastSender().has_value());
  // A writer that does not know the sender says so.
  area->WriteSpan(0, levels);
  EXPECT_FALSE(area->Block(0)->LastSender().has_value());
}

}  // namespace
}  // namespace kyt::test
