// Writing DMX levels into blocks: a span of 2,048 slots into an area of 64 blocks (as the protocols
// that address slots in one flat space do), and a whole universe into one block, each against a
// memcpy of the same bytes measured in the same run. The data alternates between two patterns, so
// every write copies and marks the block changed.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_runner.h"
#include "connections/connection.h"
#include "connections/register_connections.h"
#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"

namespace {

using namespace kyt;

constexpr int BlockCount = 64;
constexpr std::size_t SpanSlots = 2048;
constexpr std::int64_t SpanStart = 10 * 512 + 100;  // crosses five blocks
constexpr std::size_t UniverseSlots = TDmxBlock::SlotCount;

const char* const SpanName = "BM_WriteSpan";
const char* const SpanCopyName = "BM_MemcpySpan";
const char* const RangeName = "BM_WriteRangeUniverse";
const char* const RangeCopyName = "BM_MemcpyUniverse";

// A connection whose Out area holds BlockCount enabled blocks, block i starting at flat address 512 i.
Owned<TConnection> BuildConnection() {
  RegisterConnectionTypes();
  auto connection = MakeOwned<TConnection>();
  connection->SetName("Bench");
  connection->CreateOutArea(BlockCount, 0);
  for (int i = 0; i < BlockCount; ++i) {
    TDmxBlock& block = *connection->OutArea()->Block(i);
    block.SetUniverse(static_cast<std::uint16_t>(i * 512));
    block.SetEnabled(true);
  }
  return connection;
}

// Two patterns that differ in every slot.
std::array<std::vector<std::uint8_t>, 2> Patterns(std::size_t slots) {
  std::array<std::vector<std::uint8_t>, 2> patterns{std::vector<std::uint8_t>(slots), std::vector<std::uint8_t>(slots)};
  for (std::size_t i = 0; i < slots; ++i) {
    patterns[0][i] = static_cast<std::uint8_t>(i);
    patterns[1][i] = static_cast<std::uint8_t>(~i);
  }
  return patterns;
}

benchmark::Counter PerSlot(std::size_t slots) {
  return benchmark::Counter(static_cast<double>(slots),
                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteSpan(benchmark::State& state) {
  auto connection = BuildConnection();
  TDmxArea& area = *connection->OutArea();
  const auto patterns = Patterns(SpanSlots);
  std::size_t which = 0;
  for (auto _ : state) {
    area.WriteSpan(SpanStart, patterns[which]);
    which ^= 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(SpanSlots));
  state.counters["time_per_slot"] = PerSlot(SpanSlots);
}
BENCHMARK(BM_WriteSpan);

void BM_WriteRangeUniverse(benchmark::State& state) {
  auto connection = BuildConnection();
  TDmxBlock& block = *connection->OutArea()->Block(0);
  const auto patterns = Patterns(UniverseSlots);
  std::size_t which = 0;
  for (auto _ : state) {
    block.WriteRange(patterns[which], 0, true);
    which ^= 1;
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(UniverseSlots));
  state.counters["time_per_slot"] = PerSlot(UniverseSlots);
}
BENCHMARK(BM_WriteRangeUniverse);

void MemcpyOf(benchmark::State& state, std::size_t slots) {
  const auto patterns = Patterns(slots);
  std::vector<std::uint8_t> target(slots);
  std::size_t which = 0;
  for (auto _ : state) {
    std::memcpy(target.data(), patterns[which].data(), slots);
    which ^= 1;
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(slots));
  state.counters["time_per_slot"] = PerSlot(slots);
}

void BM_MemcpySpan(benchmark::State& state) { MemcpyOf(state, SpanSlots); }
BENCHMARK(BM_MemcpySpan);

void BM_MemcpyUniverse(benchmark::State& state) { MemcpyOf(state, UniverseSlots); }
BENCHMARK(BM_MemcpyUniverse);

// One closing line: the write against the memcpy of the same bytes, in nanoseconds per iteration.
void PrintRatio(const bench::RatioReporter& reporter, const char* what, const char* name, const char* copyName,
                std::size_t slots) {
  const auto times = reporter.Compare(name, copyName);
  if (!times) return;
  std::printf("%s (%zu slots), CPU time: %.3f ns per slot, memcpy of the same bytes %.3f ns per slot; ratio %.1f\n",
              what, slots, times->Measured / static_cast<double>(slots), times->Reference / static_cast<double>(slots),
              times->Ratio());
}

}  // namespace

int main(int argc, char** argv) {
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  std::printf("\n");
  PrintRatio(reporter, "WriteSpan across 64 blocks", SpanName, SpanCopyName, SpanSlots);
  PrintRatio(reporter, "WriteRange of a whole universe", RangeName, RangeCopyName, UniverseSlots);
  return 0;
}
