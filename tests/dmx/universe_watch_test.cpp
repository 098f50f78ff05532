// What a universe monitor keeps of a block between looks: the write rate over a sliding window, the
// minute of level history, and the levels with the slots each look changed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "dmx/level_history.h"
#include "dmx/refresh_rate_meter.h"
#include "dmx/universe_watch.h"

namespace kyt {
namespace {

// ---- rate meter ----

// Writes arriving every `periodMs` from `startMs` up to `untilMs`, looked at every `lookMs` until
// `endMs`; the meter's reading at the end.
struct ArrivalPattern {
  const char* Name;
  double PeriodMs;  // 0: no writes
  std::int64_t UntilMs;
  std::int64_t LookMs;
  std::int64_t EndMs;
  std::uint32_t FirstCount;
  double Expected;
  double Tolerance;
};

double RateAfter(const ArrivalPattern& pattern) {
  TRefreshRateMeter meter;
  std::uint32_t count = pattern.FirstCount;
  double nextWrite = pattern.PeriodMs;
  for (std::int64_t now = 0; now <= pattern.EndMs; now += pattern.LookMs) {
    while (pattern.PeriodMs > 0 && nextWrite <= static_cast<double>(now) &&
           nextWrite <= static_cast<double>(pattern.UntilMs)) {
      ++count;
      nextWrite += pattern.PeriodMs;
    }
    meter.Sample(now, count);
  }
  return meter.UpdatesPerSecond();
}

TEST(RefreshRateMeterTest, ReadsTheRateOfTheLastWindowForEachArrivalPattern) {
  const ArrivalPattern patterns[] = {
      // name, period, until, look, end, first count, expected, tolerance
      {"44 Hz looked at 60 Hz", 1000.0 / 44, 100'000, 16, 10'000, 0, 44.0, 1.0},
      {"44 Hz looked at 30 Hz", 1000.0 / 44, 100'000, 33, 10'000, 0, 44.0, 1.0},
      {"1 Hz", 1000, 100'000, 33, 10'000, 0, 1.0, 0.5},
      {"200 Hz, faster than the display", 5, 100'000, 16, 10'000, 0, 200.0, 2.0},
      {"nothing written", 0, 0, 33, 5'000, 0, 0.0, 0.0},
      {"stopped three seconds ago", 1000.0 / 44, 7'000, 33, 10'000, 0, 0.0, 0.0},
      {"counter wraps meanwhile", 10, 100'000, 33, 5'000, 0xFFFF'FF00u, 100.0, 2.0},
      {"half a second after the first look", 10, 100'000, 33, 500, 0, 100.0, 7.0},
  };
  for (const ArrivalPattern& pattern : patterns) {
    SCOPED_TRACE(pattern.Name);
    EXPECT_NEAR(RateAfter(pattern), pattern.Expected, pattern.Tolerance);
  }
}

TEST(RefreshRateMeterTest, ReadsZeroUntilTwoLooksLieApart) {
  TRefreshRateMeter meter;
  EXPECT_EQ(meter.UpdatesPerSecond(), 0.0);
  meter.Sample(100, 5);
  EXPECT_EQ(meter.UpdatesPerSecond(), 0.0);
  meter.Sample(100, 9);
  EXPECT_EQ(meter.UpdatesPerSecond(), 0.0);
  meter.Sample(600, 14);
  EXPECT_DOUBLE_EQ(meter.UpdatesPerSecond(), 18.0);  // 9 writes in half a second
}

// ---- level history ----

std::array<std::uint8_t, TLevelHistory::Slots> Levels(std::uint8_t level) {
  std::array<std::uint8_t, TLevelHistory::Slots> levels{};
  levels.fill(level);
  return levels;
}

TEST(LevelHistoryTest, EachBucketKeepsTheRangeSeenInIt) {
  TLevelHistory history;
  const std::int64_t start = 60'000;
  history.Record(start, Levels(100));
  history.Record(start + 50, Levels(20));  // same quarter second
  history.Record(start + 120, Levels(70));
  history.Record(start + 250, Levels(5));  // the next one
  const std::vector<TLevelRange> ranges = history.SlotHistory(7, start + 250);
  ASSERT_EQ(ranges.size(), TLevelHistory::BucketCount);
  EXPECT_EQ(ranges[TLevelHistory::BucketCount - 2], (TLevelRange{true, 20, 100}));
  EXPECT_EQ(ranges.back(), (TLevelRange{true, 5, 5}));
  EXPECT_FALSE(ranges[TLevelHistory::BucketCount - 3].Known);
  EXPECT_TRUE(history.HasRecordAt(start + 499));
  EXPECT_FALSE(history.HasRecordAt(start + 500));
}

TEST(LevelHistoryTest, RecordsOlderThanAMinuteGiveWayToNewOnes) {
  TLevelHistory history;
  history.Record(1'000, Levels(9));
  // Still inside the minute, as the oldest bucket.
  EXPECT_EQ(history.SlotHistory(0, 1'000 + 59'999).front(), (TLevelRange{true, 9, 9}));
  // A minute later the same ring position holds the new quarter second, not a mix of both.
  history.Record(61'000, Levels(200));
  const std::vector<TLevelRange> ranges = history.SlotHistory(0, 61'000);
  EXPECT_EQ(ranges.back(), (TLevelRange{true, 200, 200}));
  EXPECT_EQ(std::count_if(ranges.begin(), ranges.end(), [](const TLevelRange& r) { return r.Known; }), 1);
}

TEST(LevelHistoryTest, SlotsAreKeptApartAndAnUnknownSlotHasNoHistory) {
  TLevelHistory history;
  auto levels = Levels(0);
  levels[511] = 255;
  history.Record(0, levels);
  EXPECT_EQ(history.SlotHistory(511, 0).back(), (TLevelRange{true, 255, 255}));
  EXPECT_EQ(history.SlotHistory(510, 0).back(), (TLevelRange{true, 0, 0}));
  EXPECT_FALSE(history.SlotHistory(512, 0).back().Known);
}

// ---- the watch ----

TEST(UniverseWatchTest, ALookReportsTheSlotsChangedSinceTheLastOne) {
  TDmxBlock block;
  block.SetEnabled(true);
  TUniverseWatch watch;
  EXPECT_TRUE(watch.Look(block, 0));
  EXPECT_TRUE(watch.Changed().all());  // the first look shows everything

  const std::vector<std::uint8_t> levels = {10, 20, 30};
  block.WriteRange(levels, 100, true);
  block.WriteRange(levels, 200, true);  // two writes between looks
  EXPECT_TRUE(watch.Look(block, 20));
  EXPECT_EQ(watch.Changed().count(), 6u);
  EXPECT_TRUE(watch.Changed()[100] && watch.Changed()[202]);
  EXPECT_EQ(watch.Levels()[201], 20);

  block.WriteRange(levels, 100, true);  // the same levels again
  EXPECT_FALSE(watch.Look(block, 40));
  EXPECT_TRUE(watch.Changed().none());
}

TEST(UniverseWatchTest, HistoryCoversSteadyLevelsAndEveryChange) {
  TDmxBlock block;
  block.SetEnabled(true);
  TUniverseWatch watch;
  const std::uint8_t high = 250;
  const std::uint8_t low = 3;
  watch.Look(block, 0);
  block.WriteRange({&high, 1}, 0, true);
  watch.Look(block, 30);
  block.WriteRange({&low, 1}, 0, true);
  watch.Look(block, 60);
  // Nothing changes for a second: every quarter second is still recorded.
  for (std::int64_t now = 90; now <= 1'300; now += 30) watch.Look(block, now);
  const std::vector<TLevelRange> ranges = watch.History().SlotHistory(0, 1'300);
  const std::size_t last = TLevelHistory::BucketCount - 1;
  EXPECT_EQ(ranges[last - 5], (TLevelRange{true, 0, 250}));
  for (std::size_t i = last - 4; i <= last; ++i) EXPECT_EQ(ranges[i], (TLevelRange{true, 3, 3})) << i;
}

}  // namespace
}  // namespace kyt
