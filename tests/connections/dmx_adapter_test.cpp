// The DMX adapter base: caption, state index, block directions and the service step on ticks.
#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

// Tests the DMX adapter base through a test adapter named "Box": its caption and state index, the
// state picture set on ticks from both areas' activity, block directions shared between the In and
// Out areas, and the attachment's lifetime. Each test sets areas and flags, sends ticks through
// Dispatch, then reads the results, with time taken from the fixture's manual clock.
class DmxAdapterTest : public ConnectionTest {
 protected:
  void SetUp() override { adapter = Make<TTestAdapter>("Box"); }

  // Sends one owner tick through Dispatch, the path on which the adapter updates its picture,
  // timeout and test patterns.
  void Tick() {
    TObjectMessage tick{vmOwnerTick};
    adapter->Dispatch(tick);
  }

  Owned<TTestAdapter> adapter;
};

// While not enabled, the index is 4 whatever picture is set; once enabled, the set picture 30
// becomes the index.
TEST_F(DmxAdapterTest, CaptionAndStateIndexTellWhetherTheDeviceWasDetected) {
  adapter->SetStateImage(30);
  EXPECT_EQ(adapter->GetCaption(), "Box, Not detected");
  EXPECT_EQ(adapter->GetStateIndex(), 4);
  adapter->SetEnabled(true);
  EXPECT_EQ(adapter->GetCaption(), "Box, Detected!");
  EXPECT_EQ(adapter->GetStateIndex(), 30);
}

// With no picture set, the index rises by one for each of enabled, online and receiving.
TEST_F(DmxAdapterTest, StateIndexWithoutAPictureFollowsPresence) {
  adapter->SetEnabled(true);
  EXPECT_EQ(adapter->GetStateIndex(), 1);
  adapter->SetOnline(true);
  EXPECT_EQ(adapter->GetStateIndex(), 2);
  adapter->SetReceiving(true);
  EXPECT_EQ(adapter->GetStateIndex(), 3);
}

TEST_F(DmxAdapterTest, FirstTickWithoutAreasShowsPicture24) {
  Tick();
  EXPECT_EQ(adapter->StateImage(), 24);
}

TEST_F(DmxAdapterTest, StatePictureFollowsTheActivityOfBothAreas) {
  adapter->CreateInArea(2, 1);
  adapter->CreateOutArea(2, 0);
  adapter->SetBlockDirection(0, bdOut);  // Out block 0 enabled: Out level 1, In block 0 idle
  adapter->InArea()->Block(1)->SetEnabled(true);
  adapter->InArea()->Block(1)->UpdateStatus(2);  // In receiving: level 2
  Tick();
  EXPECT_EQ(adapter->StateImage(), AdapterStatePicture(2, 3));
  EXPECT_EQ(adapter->StateImage(), 41);
}

// Values out of range fall back to 24: Out 5 and In -1 both give it, as does (0, 0).
TEST_F(DmxAdapterTest, StatePictureTable) {
  const struct {
    int Out, In;
    std::uint8_t Picture;
  } spots[] = {{0, 0, 24}, {0, 4, 47}, {1, 1, 25}, {2, 0, 44}, {3, 3, 28},
               {4, 0, 39}, {4, 4, 37}, {5, 0, 24}, {0, -1, 24}};
  for (const auto& spot : spots)
    EXPECT_EQ(AdapterStatePicture(spot.Out, spot.In), spot.Picture) << spot.Out << "," << spot.In;
}

// 6'000 ms pass after SetTimeout(5): the tick still takes the adapter offline, but with the
// service step off the picture stays 5 and the pattern never starts.
TEST_F(DmxAdapterTest, ServiceOffKeepsTheTimeoutButSkipsTheServiceStep) {
  adapter->CreateOutArea(1, 0);
  adapter->OutArea()->Block(0)->SetEnabled(true);
  adapter->OutArea()->Block(0)->SetTestPattern(true);
  adapter->SetStateImage(5);
  adapter->SetTimeout(5);
  adapter->SetOnline(true);
  adapter->SetServiceOff(true);
  clock.Advance(6'000);
  Tick();
  EXPECT_FALSE(adapter->Online());
  EXPECT_EQ(adapter->StateImage(), 5);
  EXPECT_FALSE(adapter->OutArea()->Block(0)->PatternStarted());
}

// Only the block that asked for a pattern gets one, and each tick lowers its byte by one, so 200
// becomes 199.
TEST_F(DmxAdapterTest, TicksRunTheTestPatternOfOutBlocks) {
  adapter->CreateOutArea(2, 0);
  TDmxBlock& patterned = *adapter->OutArea()->Block(0);
  patterned.SetEnabled(true);
  patterned.SetTestPattern(true);
  TDmxBlock& plain = *adapter->OutArea()->Block(1);
  plain.SetEnabled(true);
  Tick();
  EXPECT_TRUE(patterned.PatternStarted());
  EXPECT_EQ(plain.Data()[10], 0);
  // The ramp moves down by one per pass.
  const std::uint8_t before = patterned.Data()[10];
  Tick();
  EXPECT_EQ(patterned.Data()[10], static_cast<std::uint8_t>(before - 1));
}

// Switching block 1 to Out disables In block 1, and None disables Out block 1 as well.
TEST_F(DmxAdapterTest, BlockDirections) {
  adapter->CreateInArea(2, 1);
  adapter->CreateOutArea(4, 0);
  adapter->SetBlockDirection(1, bdIn);
  EXPECT_EQ(adapter->BlockDirection(1), bdIn);
  adapter->SetBlockDirection(1, bdOut);
  EXPECT_EQ(adapter->BlockDirection(1), bdOut);
  EXPECT_FALSE(adapter->InArea()->BlockEnabled(1));
  adapter->SetBlockDirection(1, bdNone);
  EXPECT_EQ(adapter->BlockDirection(1), bdNone);
  EXPECT_FALSE(adapter->OutArea()->BlockEnabled(1));
}

// The In area has only blocks 0 and 1, so In on block 3 can only disable Out block 3, and the
// direction then reads None.
TEST_F(DmxAdapterTest, DirectionInForABlockTheInAreaLacksOnlyDisablesTheOutBlock) {
  adapter->CreateInArea(2, 1);
  adapter->CreateOutArea(4, 0);
  adapter->SetBlockDirection(3, bdOut);
  adapter->SetBlockDirection(3, bdIn);
  EXPECT_FALSE(adapter->OutArea()->BlockEnabled(3));
  EXPECT_EQ(adapter->BlockDirection(3), bdNone);
}

// Destroying the adapter runs the attachment's destroy callback.
TEST_F(DmxAdapterTest, AttachmentGoesWithTheAdapter) {
  bool destroyed = false;
  auto* attachment = Create<TProbe>();
  attachment->OnDestroy = [&](TProbe&) { destroyed = true; };
  adapter->SetAttachment(attachment);
  adapter.reset();
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace kyt::test
