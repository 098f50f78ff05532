// Universe monitors under load: the real window (offscreen, on Qt's timers) with the pool's 16
// blocks written with random levels every 22 ms (45 Hz, a little above DMX's 44), and 16 monitors
// open, one per block. Each iteration is one second of the event loop; the counter is the whole
// process's CPU time in it as a share of one core. Goal: at most 10 % with 16 monitors.
//
// Reference, measured in the same run: the same window and writes with no monitor open, so the
// difference is what the monitors cost.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>
#include <array>
#include <cstdio>
#include <ctime>

#include "bench_runner.h"
#include "dmx/dmx_area.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "ethernet_dmx/ether_output_protocol.h"
#include "platform/fake/fake_network.h"
#include "ui/monitor/universe_monitors.h"
#include "ui/windows/object_windows.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr int Monitors = 16;
constexpr int WritePeriodMs = 22;
constexpr double GoalPercent = 10;
const char* const WithMonitors = "BM_WritesWatched/16/iterations:3/real_time";
const char* const WithoutMonitors = "BM_WritesWatched/0/iterations:3/real_time";

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Random levels from a cheap generator, so that making them costs next to nothing.
class RandomLevels {
 public:
  const TDmxBlock::Levels& Next() {
    for (std::size_t i = 0; i < levels_.size(); i += 8) {
      state_ ^= state_ << 13;
      state_ ^= state_ >> 7;
      state_ ^= state_ << 17;
      for (std::size_t b = 0; b < 8; ++b) levels_[i + b] = static_cast<std::uint8_t>(state_ >> (8 * b));
    }
    return levels_;
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15u;
  TDmxBlock::Levels levels_{};
};

struct MonitoredWindow {
  MonitoredWindow() : rig(network) {
    area = rig.Window().Outputs().Wrapper(0)->DataArea();
    for (int i = 0; i < area->BlockCount(); ++i) area->Block(i)->SetEnabled(true);
    writer.setTimerType(Qt::PreciseTimer);
    writer.setInterval(WritePeriodMs);
    QObject::connect(&writer, &QTimer::timeout, [this] {
      for (int i = 0; i < area->BlockCount(); ++i) {
        TDmxBlock& block = *area->Block(i);
        block.NoteSender(platform::Ipv4Address(10, 0, 0, static_cast<std::uint8_t>(i + 1)));
        block.WriteRange(random.Next(), 0, true);
      }
    });
    writer.start();
  }

  platform::FakeNetwork network;
  WindowRig rig;
  TDmxArea* area = nullptr;
  RandomLevels random;
  QTimer writer;
};

std::unique_ptr<MonitoredWindow> monitored;

void BM_WritesWatched(benchmark::State& state) {
  if (!monitored) monitored = std::make_unique<MonitoredWindow>();
  TObjectWindows& windows = monitored->rig.Window().EditorWindows();
  const int count = static_cast<int>(state.range(0));
  for (int i = 0; i < count && i < monitored->area->BlockCount(); ++i) windows.ShowContent(*monitored->area->Block(i));
  RunEventLoopFor(std::chrono::milliseconds(500));  // the monitors are laid out and painted once
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = Clock::now();
    RunEventLoopFor(std::chrono::seconds(1));
    cpu += ProcessCpuSeconds() - cpuBefore;
    wall += std::chrono::duration<double>(Clock::now() - wallBefore).count();
  }
  state.counters["cpu_share_percent"] = 100.0 * cpu / wall;
  state.counters["monitors"] = static_cast<double>(windows.Monitors().OpenCount());
}
// Without monitors first, so that the reference sees none left open.
BENCHMARK(BM_WritesWatched)->Arg(0)->Arg(Monitors)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

double Share(const RatioReporter& reporter, const char* name) {
  const auto* run = reporter.Find(name);
  if (!run) return -1;
  const auto found = run->counters.find("cpu_share_percent");
  return found == run->counters.end() ? -1 : found->second.value;
}

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  using namespace kyt::bench;
  const auto app = StartApplication(argc, argv);
  RatioReporter reporter;
  const bool ran = RunBenchmarks(argc, argv, &reporter);
  monitored.reset();
  if (!ran) return 1;
  const double watched = Share(reporter, WithMonitors);
  const double reference = Share(reporter, WithoutMonitors);
  if (watched < 0 || reference < 0) return 0;
  std::printf("\nCPU share, 16 blocks written at 45 Hz: %.1f %% of a core with %d monitors open, %.1f %% without "
              "(the monitors: %.1f %%)\n",
              watched, Monitors, reference, watched - reference);
  std::printf("With %d monitors: %.1f %% (goal at most %.0f %%): %s\n", Monitors, watched, GoalPercent,
              watched <= GoalPercent ? "met" : "NOT met");
  return 0;
}
