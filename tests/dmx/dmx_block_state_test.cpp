// Enabling and disabling DMX blocks, the exclusive direction of a connection's areas, status levels,
// the test pattern, deferred requests and messages.
#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

// Each test starts from one connection named "Link" that has an In area and an Out area of four
// blocks each. Blocks at the same index in the two areas are what the exclusive-direction tests
// compare.
class DmxBlockStateTest : public ConnectionTest {
 protected:
  void SetUp() override {
    connection = Make<TTestConnection>("Link");
    connection->CreateInArea(4, 1);
    connection->CreateOutArea(4, 0);
  }

  TDmxBlock& In(std::int32_t i) { return *connection->InArea()->Block(i); }
  TDmxBlock& Out(std::int32_t i) { return *connection->OutArea()->Block(i); }

  Owned<TTestConnection> connection;
};

// The same checks run for a block that never received and for one given status 3. Disabling must
// zero all 512 slots, fire OnData exactly once, reset both times to 0, and leave only the idle bit
// among the three status bits.
TEST_F(DmxBlockStateTest, DisablingZeroesTheDataAndCallsOnDataOnce) {
  for (bool receiving : {false, true}) {
    SCOPED_TRACE(receiving ? "receiving block" : "idle block");
    // The loop runs twice inside one test, so SetUp is called again to replace the connection and
    // begin each pass from a fresh block.
    SetUp();
    TDmxBlock& block = Out(0);
    block.SetEnabled(true);
    const std::vector<std::uint8_t> levels(512, 200);
    block.WriteRange(levels, 0, true);
    if (receiving) block.UpdateStatus(3);
    int dataCalls = 0;
    block.OnData = [&](TDmxBlock&) { ++dataCalls; };
    block.SetEnabled(false);
    EXPECT_EQ(std::count(block.Data().begin(), block.Data().end(), 0), 512);
    EXPECT_EQ(dataCalls, 1);
    EXPECT_EQ(block.ChangeTime(), 0);
    EXPECT_EQ(block.UpdateTime(), 0);
    EXPECT_EQ(block.StatusWord() & (BlockReceiving | BlockReceivingHigh | BlockIdle), BlockIdle);
  }
}

// A disabled block shows level 0 and state index 4, whatever status it was given. An enabled block
// shows statuses 1 to 3 as the same level and index. The step back from 3 to 1 checks that the
// level also falls.
TEST_F(DmxBlockStateTest, LevelsAndStateIndices) {
  TDmxBlock& block = Out(0);
  const struct {
    bool Enabled;
    int State;
    int Level;
    std::int32_t StateIndex;
  } steps[] = {{false, 0, 0, 4}, {true, 1, 1, 1}, {true, 2, 2, 2}, {true, 3, 3, 3}, {true, 1, 1, 1}, {false, 0, 0, 4}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << "state " << step.State << (step.Enabled ? " enabled" : " disabled"));
    block.SetEnabled(step.Enabled);
    block.UpdateStatus(step.State);
    EXPECT_EQ(block.Level(), step.Level);
    EXPECT_EQ(block.GetStateIndex(), step.StateIndex);
  }
}

// Going from status 2 down to 1 counts as ending reception. OnData fires once and ChangeTime
// resets to 0 even though the written level stays in the data.
TEST_F(DmxBlockStateTest, StoppingToReceiveShowsTheDataAsChanged) {
  TDmxBlock& block = Out(1);
  block.SetEnabled(true);
  const std::uint8_t level = 1;
  block.WriteRange({&level, 1}, 0, false);
  block.UpdateStatus(2);
  int dataCalls = 0;
  block.OnData = [&](TDmxBlock&) { ++dataCalls; };
  block.UpdateStatus(1);
  EXPECT_EQ(dataCalls, 1);
  EXPECT_EQ(block.ChangeTime(), 0);
  EXPECT_EQ(block.Level(), 1);
}

// With exclusive direction 1, enabling a block turns off the block at the same index in the other
// area, so the last enable wins. Blocks at other indices are never touched.
TEST_F(DmxBlockStateTest, ExclusiveDirectionDisablesTheOtherAreasBlock) {
  connection->SetExclusiveDirection(1);
  In(2).SetEnabled(true);
  Out(2).SetEnabled(true);
  EXPECT_FALSE(In(2).Enabled());
  EXPECT_TRUE(Out(2).Enabled());
  In(2).SetEnabled(true);
  EXPECT_FALSE(Out(2).Enabled());
  EXPECT_TRUE(In(2).Enabled());
  // Other indices are left alone.
  Out(1).SetEnabled(true);
  EXPECT_TRUE(In(2).Enabled());
}

TEST_F(DmxBlockStateTest, WithoutExclusiveDirectionBothDirectionsMayBeEnabled) {
  In(2).SetEnabled(true);
  Out(2).SetEnabled(true);
  EXPECT_TRUE(In(2).Enabled());
  EXPECT_TRUE(Out(2).Enabled());
}

// While the handler returns false, the block stays disabled. The expected log holds, in order,
// every call the three SetEnabled calls make to the handler, each with the block's index and the
// flag it was passed.
TEST_F(DmxBlockStateTest, EnableChangeHandlerMayRefuseAndIsToldAfterwards) {
  std::vector<std::pair<std::int32_t, bool>> calls;
  bool allow = false;
  connection->OutArea()->SetEnableChangeHandler([&](TDmxBlock& block, bool asking) {
    calls.emplace_back(block.IndexInOwner(), asking);
    return allow;
  });
  Out(3).SetEnabled(true);
  EXPECT_FALSE(Out(3).Enabled());
  allow = true;
  Out(3).SetEnabled(true);
  Out(3).SetEnabled(false);
  EXPECT_EQ(calls, (std::vector<std::pair<std::int32_t, bool>>{{3, true}, {3, true}, {3, false}, {3, false}}));
}

// An edit of the Enabled field goes through the same route as SetEnabled. Exclusive direction
// therefore turns In(0) off, and the field then reads "On".
TEST_F(DmxBlockStateTest, EnabledFieldGoesThroughSetEnabled) {
  connection->SetExclusiveDirection(1);
  In(0).SetEnabled(true);
  const std::uint8_t on = 1;
  EXPECT_TRUE(EditField(&Out(0), true, FK_Bool, 0, 0, &on, BlockField_Enabled));
  EXPECT_TRUE(Out(0).Enabled());
  EXPECT_FALSE(In(0).Enabled());
  EXPECT_EQ(Out(0).GetFieldText(FK_Bool, BlockField_Enabled), "On");
}

// After the first pass, neighbouring slots differ by one; the uint8 casts make 255 wrap to 0. Each
// later pass lowers every slot by one and stamps ChangeTime with the time handed to
// TestPatternStep.
TEST_F(DmxBlockStateTest, TestPatternLowersEverySlotByOnePerPass) {
  TDmxBlock& block = Out(0);
  block.SetTestPattern(true);
  block.TestPatternStep(1.0);
  EXPECT_FALSE(block.PatternStarted());  // disabled blocks keep still
  block.SetEnabled(true);
  block.TestPatternStep(1.0);
  const TDmxBlock::Levels first = block.Data();
  for (std::size_t i = 1; i < first.size(); ++i)
    ASSERT_EQ(first[i], static_cast<std::uint8_t>(first[i - 1] + 1)) << i;  // one step per slot
  block.TestPatternStep(2.0);
  for (std::size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(block.Data()[i], static_cast<std::uint8_t>(first[i] - 1)) << i;
  EXPECT_EQ(block.ChangeTime(), 2.0);
}

// The stamp requests set the command time and the hold time to the block's current time in days.
// The clear request sets the hold time to 0. The fake clock is moved first so that a stamp can be
// told apart from a time left unset.
TEST_F(DmxBlockStateTest, DeferredRequestsStampTheirTimes) {
  TDmxBlock& block = In(0);
  clock.Advance(5'000);
  block.HandleDeferred(BlockStampCommandTime, 0);
  block.HandleDeferred(BlockStampHoldTime, 0);
  EXPECT_DOUBLE_EQ(block.CommandTime(), block.NowDays());
  EXPECT_DOUBLE_EQ(block.HoldTime(), block.NowDays());
  block.HandleDeferred(BlockClearHoldTime, 0);
  EXPECT_EQ(block.HoldTime(), 0);
  // They arrive as deferred-call messages.
  clock.Advance(1'000);
  // The request code travels shifted left by 16 in the message's third field. Dispatching the
  // message has the same effect as calling HandleDeferred directly.
  TObjectMessage deferred{vnDeferred, 0, static_cast<std::intptr_t>(BlockStampCommandTime) << 16};
  block.Dispatch(deferred);
  EXPECT_DOUBLE_EQ(block.CommandTime(), block.NowDays());
}

// Only an offline message that carries vmSetOfflineCode clears the receiving bits; code 5 leaves
// the level at 3. The no-relay bit set through the area survives the offline message.
TEST_F(DmxBlockStateTest, OfflineMessageClearsTheReceivingBits) {
  connection->OutArea()->SetNoRelay(1);
  TDmxBlock& block = Out(0);
  block.SetEnabled(true);
  block.UpdateStatus(3);
  TObjectMessage other{vmSetOffline, 5};
  block.Dispatch(other);
  EXPECT_EQ(block.Level(), 3);
  TObjectMessage offline{vmSetOffline, vmSetOfflineCode};
  block.Dispatch(offline);
  EXPECT_EQ(block.StatusWord() & (BlockReceiving | BlockReceivingHigh), 0u);
  EXPECT_NE(block.StatusWord() & BlockNoRelay, 0u);
}

// SetNoRelay and SetSourceFilter on an area reach all four of its blocks, and clearing no-relay
// clears every block again. InBlockCount counts In blocks only, so it gives 4 against 0. Index 4
// lies past the last block (0..3) and reads as not enabled.
TEST_F(DmxBlockStateTest, AreaOptionsReachEveryBlock) {
  connection->OutArea()->SetNoRelay(1);
  connection->InArea()->SetSourceFilter(0);
  for (std::int32_t i = 0; i < 4; ++i) {
    EXPECT_NE(Out(i).StatusWord() & BlockNoRelay, 0u);
    EXPECT_EQ(In(i).SourceFilter(), 0);
  }
  connection->OutArea()->SetNoRelay(0);
  EXPECT_EQ(Out(3).StatusWord() & BlockNoRelay, 0u);
  EXPECT_EQ(connection->InArea()->InBlockCount(), 4);
  EXPECT_EQ(connection->OutArea()->InBlockCount(), 0);
  EXPECT_FALSE(connection->OutArea()->BlockEnabled(4));
}

// The no-relay mark only matters while the In area's source filter is 1. An area without an In
// area refuses every source.
TEST_F(DmxBlockStateTest, AcceptsSourceByFilterAndNoRelayMark) {
  connection->OutArea()->SetNoRelay(1);
  TDmxBlock& marked = Out(0);
  Owned<TTestConnection> other = Make<TTestConnection>("Other");
  other->CreateOutArea(1, 0);
  TDmxBlock& unmarked = *other->OutArea()->Block(0);

  EXPECT_FALSE(connection->AcceptsSource(nullptr, &In(0)));
  // Filter 1: the no-relay mark counts.
  EXPECT_FALSE(connection->AcceptsSource(&marked, &In(0)));
  EXPECT_TRUE(connection->AcceptsSource(&unmarked, &In(0)));
  EXPECT_FALSE(connection->AcceptsSource(&marked, nullptr));
  EXPECT_TRUE(connection->AcceptsSource(&unmarked, nullptr));
  // Filter 0: anything goes.
  connection->InArea()->SetSourceFilter(0);
  EXPECT_TRUE(connection->AcceptsSource(&marked, &In(0)));
  EXPECT_TRUE(connection->AcceptsSource(&marked, nullptr));
  EXPECT_FALSE(other->AcceptsSource(&unmarked, nullptr));  // no In area
}

// The buffer is made on the first call, holds 512 zero bytes, and is returned as the same storage
// afterwards, so writes into it are kept. It belongs to one block only.
TEST_F(DmxBlockStateTest, AuxiliaryBufferIsMadeZeroFilledOnFirstUseAndKept) {
  TDmxBlock& block = Out(0);
  EXPECT_FALSE(block.HasAuxiliaryBuffer());
  std::span<std::uint8_t> buffer = block.AuxiliaryBuffer();
  ASSERT_EQ(buffer.size(), 512u);
  EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), 512);
  buffer[511] = 9;
  EXPECT_EQ(block.AuxiliaryBuffer().data(), buffer.data());
  EXPECT_EQ(block.AuxiliaryBuffer()[511], 9);
  EXPECT_FALSE(Out(1).HasAuxiliaryBuffer());
}

}  // namespace
}  // namespace kyt::test
