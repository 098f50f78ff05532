// The status list under load: 1,000 real-time objects, 10 listeners watching each (10,000 pairs),
// 100,000 status-bit changes between two flushes. Prints the cost of the changes, the cost of the
// flush and the number of deliveries, which must equal the number of pairs with pending bits, not
// the number of changes. Reference: the same changes with no status list installed, i.e. what
// setting the bits costs by itself.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "bench_runner.h"
#include "model/real_time.h"
#include "model/status_sink.h"
#include "notify/status_list.h"

namespace kyt {
namespace {

constexpr int ObjectCount = 1000;
constexpr int ListenerCount = 10;
constexpr int ChangeCount = 100'000;
// Listener k watches status bit k; changes touch bits 0..11, so bits 10 and 11 are watched by nobody.
constexpr int ChangedBits = 12;

class CountingListener : public TListener {
 public:
  void HandleNotification(const TListenerMessage&) override { ++Deliveries; }
  std::int64_t Deliveries = 0;
};

struct Change {
  int Object;
  int Bit;
};

class StatusLoad {
 public:
  StatusLoad() : list_(closing_), listeners_(ListenerCount) {
    for (int i = 0; i < ObjectCount; ++i) objects_.push_back(MakeOwned<TRealTime>());
    for (auto& object : objects_)
      for (int k = 0; k < ListenerCount; ++k)
        list_.Watch(object.get(), &listeners_[static_cast<std::size_t>(k)], std::uint32_t{1} << k, 0);
    std::mt19937 random(2024);
    // Busy objects and quiet ones, as on a real network: the cube skews the choice towards low
    // indices, so many objects see only a few changes and leave some of their pairs untouched.
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::uniform_int_distribution<int> anyBit(0, ChangedBits - 1);
    for (int i = 0; i < ChangeCount; ++i) {
      const double u = unit(random);
      changes_.push_back({static_cast<int>(ObjectCount * u * u * u), anyBit(random)});
    }
  }
  ~StatusLoad() { SetStatusSink(nullptr); }

  // Every change flips its bit, so each one is a real change that is reported.
  void ApplyChanges(bool throughStatusList) {
    SetStatusSink(throughStatusList ? &list_ : nullptr);
    for (const Change& c : changes_) {
      TRealTime& object = *objects_[static_cast<std::size_t>(c.Object)];
      const std::uint32_t bit = std::uint32_t{1} << c.Bit;
      object.SetStatusBits(bit, (object.StatusWord() & bit) == 0);
    }
  }

  // The pairs whose listener's bit was changed at least once: what one flush must deliver.
  std::int64_t PairsWithPendingBits() const {
    std::vector<std::uint32_t> changed(ObjectCount, 0);
    for (const Change& c : changes_) changed[static_cast<std::size_t>(c.Object)] |= std::uint32_t{1} << c.Bit;
    std::int64_t pairs = 0;
    for (std::uint32_t bits : changed)
      for (int k = 0; k < ListenerCount; ++k) pairs += (bits >> k) & 1;
    return pairs;
  }

  std::int64_t Deliveries() const {
    std::int64_t total = 0;
    for (const auto& l : listeners_) total += l.Deliveries;
    return total;
  }
  void ResetDeliveries() {
    for (auto& l : listeners_) l.Deliveries = 0;
  }

  TStatuslist& List() { return list_; }

 private:
  TAppClosing closing_;
  TStatuslist list_;
  std::vector<CountingListener> listeners_;
  std::vector<Owned<TRealTime>> objects_;
  std::vector<Change> changes_;
};

StatusLoad& Load() {
  static StatusLoad load;
  return load;
}

void BM_ChangesThroughStatusList(benchmark::State& state) {
  StatusLoad& load = Load();
  for (auto _ : state) {
    load.ApplyChanges(true);
    state.PauseTiming();
    load.List().Flush();
    state.ResumeTiming();
  }
  state.counters["changes"] = ChangeCount;
}

void BM_ChangesWithoutStatusList(benchmark::State& state) {
  StatusLoad& load = Load();
  for (auto _ : state) load.ApplyChanges(false);
  state.counters["changes"] = ChangeCount;
}

void BM_Flush(benchmark::State& state) {
  StatusLoad& load = Load();
  std::int64_t deliveries = 0;
  for (auto _ : state) {
    state.PauseTiming();
    load.ApplyChanges(true);
    load.ResetDeliveries();
    state.ResumeTiming();
    load.List().Flush();
    deliveries = load.Deliveries();
  }
  const std::int64_t pending = load.PairsWithPendingBits();
  state.counters["deliveries"] = static_cast<double>(deliveries);
  state.counters["pending_pairs"] = static_cast<double>(pending);
  state.counters["pairs"] = static_cast<double>(load.List().Count());
  if (deliveries != pending) state.SkipWithError("deliveries differ from the pairs with pending bits");
}

BENCHMARK(BM_ChangesThroughStatusList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangesWithoutStatusList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Flush)->Unit(benchmark::kMillisecond);

// The figures side by side, with the ratio against the reference; times in milliseconds.
void PrintSummary(const bench::RatioReporter& reporter) {
  const auto changes = reporter.Compare("BM_ChangesThroughStatusList", "BM_ChangesWithoutStatusList");
  const benchmark::BenchmarkReporter::Run* flush = reporter.Find("BM_Flush");
  if (!changes || !flush) return;
  std::printf("\n%d bit changes through the status list: %.3f ms (%.1f ns per change)\n", ChangeCount,
              changes->Measured, changes->Measured * 1e6 / ChangeCount);
  std::printf("reference, the same changes without a status list: %.3f ms; ratio %.1f\n", changes->Reference,
              changes->Ratio());
  std::printf("flush: %.3f ms for %.0f pairs; deliveries %.0f, pairs with pending bits %.0f, changes %d\n",
              flush->GetAdjustedCPUTime(), flush->counters.at("pairs").value, flush->counters.at("deliveries").value,
              flush->counters.at("pending_pairs").value, ChangeCount);
}

}  // namespace
}  // namespace kyt

int main(int argc, char** argv) {
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  kyt::PrintSummary(reporter);
  return 0;
}
