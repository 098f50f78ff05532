// The USB DMX box's "In 0" worker on the fake box: the work of one pass with four output ports
// (nine records each) against the pass period of 30 ms, goal at most 1 %; and the CPU share of a
// box with no port in use, both workers running, goal at most 0.5 % of one core.
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "bench_runner.h"
#include "connections/dmx_adapter.h"
#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "platform/fake/fake_usb_box.h"
#include "usb_dmx/register_usb_dmx.h"
#include "usb_dmx/vbox2.h"

namespace {

using namespace kyt;
using namespace std::chrono_literals;

constexpr double PassPeriodNs = 30e6;
const char* const PassName = "BM_FourOutputPortPass/iterations:100/manual_time";
const char* const IdleName = "BM_IdleBox/iterations:3/real_time";

platform::FakeUsbBox::Identity FourPortBox() { return {0x4B59, 0x0B02, 1, {0, 0x00010000}, "Bench", false}; }

Owned<TVbox2> StartedBox(platform::FakeUsbBox& fake, bool outputs) {
  RegisterUsbDmxTypes();
  Owned<TVbox2> box = MakeOwned<TVbox2>();
  box->SetPortCount(4);
  box->Attach(fake.Open());
  box->OpenAreas();
  if (outputs) {
    for (int port = 0; port < 4; ++port) {
      box->SetBlockDirection(port, bdIn);
      std::array<std::uint8_t, 512> levels{};
      levels.fill(static_cast<std::uint8_t>(port * 40 + 1));
      box->InArea()->Block(port)->WriteRange(levels, 0, false);
    }
  }
  box->Start();
  return box;
}

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Each iteration is one pass of the worker, timed by the pass itself.
void BM_FourOutputPortPass(benchmark::State& state) {
  platform::FakeUsbBox fake(FourPortBox());
  Owned<TVbox2> box = StartedBox(fake, true);
  for (auto _ : state) {
    const std::uint64_t passes = box->InPasses();
    const auto work = box->InPassWork();
    while (box->InPasses() == passes) std::this_thread::sleep_for(1ms);
    state.SetIterationTime(std::chrono::duration<double>(box->InPassWork() - work).count() /
                           static_cast<double>(box->InPasses() - passes));
  }
  state.counters["share_of_period_percent"] =
      100.0 * static_cast<double>(box->InPassWork().count()) / static_cast<double>(box->InPasses()) / PassPeriodNs;
}
BENCHMARK(BM_FourOutputPortPass)->UseManualTime()->Iterations(100)->Unit(benchmark::kMicrosecond);

// Each iteration is one second of an idle box; the counter is the whole process's CPU time in it.
void BM_IdleBox(benchmark::State& state) {
  platform::FakeUsbBox fake(FourPortBox());
  Owned<TVbox2> box = StartedBox(fake, false);
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    cpu += ProcessCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
  }
  state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_IdleBox)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void PrintShare(const bench::RatioReporter& reporter, const char* name, const char* counter, const char* what,
                double goal) {
  const auto* run = reporter.Find(name);
  if (!run) return;
  const auto found = run->counters.find(counter);
  if (found == run->counters.end()) return;
  const double share = found->second.value;
  std::printf("%s: %.3f %% (goal at most %.1f %%)%s\n", what, share, goal, share <= goal ? "" : "  ** over the goal");
}

}  // namespace

int main(int argc, char** argv) {
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  std::printf("\n");
  PrintShare(reporter, PassName, "share_of_period_percent", "One pass with four output ports, of the 30 ms period", 1.0);
  PrintShare(reporter, IdleName, "cpu_share_percent", "CPU share of an idle box, of one core", 0.5);
  return 0;
}
