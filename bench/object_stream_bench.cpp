// Object streams: writing a tree of 10,000 named objects and reading it back, per object, against
// a plain memory copy of the same stream bytes measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "model/object_stream.h"
#include "model/register_model.h"
#include "model/vorn_object.h"

namespace {

using namespace kyt;

constexpr int ObjectCount = 10000;
const char* const RoundTripName = "BM_WriteAndReadTree";
const char* const CopyName = "BM_MemcpyStreamBytes";

// A root with ObjectCount named children.
Owned<TVornObject> BuildTree() {
  RegisterModelTypes();
  auto root = MakeOwned<TVornObject>();
  root->SetName("root");
  root->EnsureSubObjects();
  for (int i = 0; i < ObjectCount; ++i) {
    auto* child = Create<TVornObject>();
    child->SetName("Object " + std::to_string(i));
    root->AttachSub(child, -1);
  }
  return root;
}

std::vector<std::uint8_t> StreamBytes(TVornObject& root) {
  TSWriter writer;
  writer.Put(&root);
  return writer.TakeBytes();
}

// Reports the time per object: a rate of objects per second, inverted.
benchmark::Counter PerObject() {
  return benchmark::Counter(ObjectCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_WriteAndReadTree(benchmark::State& state) {
  auto root = BuildTree();
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = StreamBytes(*root);
    TSReader reader(bytes);
    Owned<TSobject> copy = reader.Get();
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();  // freeing the copy is not part of the stream work
    copy.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * ObjectCount);
  state.counters["time_per_object"] = PerObject();
}
BENCHMARK(BM_WriteAndReadTree)->Unit(benchmark::kMicrosecond);

void BM_MemcpyStreamBytes(benchmark::State& state) {
  auto root = BuildTree();
  const std::vector<std::uint8_t> bytes = StreamBytes(*root);
  std::vector<std::uint8_t> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * ObjectCount);
  state.counters["time_per_object"] = PerObject();
}
BENCHMARK(BM_MemcpyStreamBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;

  // Both times are in microseconds per iteration.
  if (const auto times = reporter.Compare(RoundTripName, CopyName)) {
    std::printf("\n%d objects, CPU time: stream write + read %.1f ns per object, memcpy of the same bytes %.2f ns "
                "per object; ratio %.0f\n",
                ObjectCount, times->Measured * 1000.0 / ObjectCount, times->Reference * 1000.0 / ObjectCount,
                times->Ratio());
  }
  return 0;
}
