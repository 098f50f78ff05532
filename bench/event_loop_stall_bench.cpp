// The event loop of the real window while 5,000 simulated nodes (kytsim, 2,500 of each model)
// reply once a second over loopback: the worst stall, i.e. the longest gap between the ticks of a
// 1 ms timer, first while the nodes are discovered (5,000 rows inserted) and then in steady state.
// Reference, measured in the same run: the same window on the same network with no nodes.
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone
// (`make bench` runs it through tools/netns-run); elsewhere it refuses.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "platform/qt/qt_udp_socket.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr int NodeCount = 5000;
constexpr std::chrono::milliseconds TickInterval{1};
constexpr std::chrono::milliseconds SteadyWindow{10'000};
constexpr std::chrono::milliseconds LongestDiscovery{60'000};
constexpr std::chrono::milliseconds LongestSimulatorStart{60'000};

bool OnlyLoopbackHere() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
    if (!(interface.flags() & QNetworkInterface::IsLoopBack)) return false;
  return true;
}

// The gaps between the ticks of a 1 ms timer while it runs.
class StallMeter {
 public:
  StallMeter() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(TickInterval);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      const Clock::time_point now = Clock::now();
      gaps_.push_back(MsBetween(last_, now));
      last_ = now;
    });
  }
  void Start() {
    gaps_.clear();
    last_ = Clock::now();
    timer_.start();
  }
  std::vector<double> Stop() {
    timer_.stop();
    return gaps_;
  }

 private:
  QTimer timer_;
  Clock::time_point last_;
  std::vector<double> gaps_;
};

// Runs the event loop until the condition holds or the time is up; false when it is up.
bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds longest) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!condition()) {
    if (elapsed.elapsed() > longest.count()) return false;
    RunEventLoopFor(std::chrono::milliseconds(20));
  }
  return true;
}

int AliveNodes(TKytBoxes& boxes) {
  int alive = 0;
  for (int i = 0; i < boxes.SubCount(); ++i)
    if (auto* node = dynamic_cast<TCustomKytBox*>(boxes.SubAt(i)); node && node->Alive()) ++alive;
  return alive;
}

void ReportGaps(benchmark::State& state, const std::string& prefix, const std::vector<double>& gaps) {
  state.counters[prefix + "worst_ms"] = Quantile(gaps, 1.0);
  state.counters[prefix + "p99_ms"] = Quantile(gaps, 0.99);
  state.counters[prefix + "median_ms"] = Quantile(gaps, 0.5);
}

struct Figures {
  double Worst = 0;
  double P99 = 0;
  bool Measured = false;
};
Figures reference;
Figures discovery;
Figures steady;
int aliveAtEnd = 0;

Figures Summary(const std::vector<double>& gaps) { return {Quantile(gaps, 1.0), Quantile(gaps, 0.99), true}; }

void BM_EventLoopWithoutNodes(benchmark::State& state) {
  platform::QtUdpSocketFactory sockets;
  WindowRig rig(sockets);
  StallMeter meter;
  for (auto _ : state) {
    meter.Start();
    RunEventLoopFor(SteadyWindow);
    const std::vector<double> gaps = meter.Stop();
    reference = Summary(gaps);
    ReportGaps(state, "", gaps);
    state.SetIterationTime(std::chrono::duration<double>(SteadyWindow).count());
  }
}

void BM_EventLoopWith5000Nodes(benchmark::State& state) {
  platform::QtUdpSocketFactory sockets;
  WindowRig rig(sockets);
  TKytBoxes& boxes = rig.Window().Boxes();
  QProcess simulator;
  simulator.setProgram(QCoreApplication::applicationDirPath() + "/kytsim");
  simulator.setArguments({"--kyt2", QString::number(NodeCount / 2), "--kyt8", QString::number(NodeCount / 2)});
  StallMeter meter;
  for (auto _ : state) {
    simulator.start();
    QByteArray output;  // the node list, then "ready" once every socket is open
    const bool ready = RunUntil(
        [&] {
          output += simulator.readAllStandardOutput();
          return output.contains("\nready\n");
        },
        LongestSimulatorStart);
    if (!ready) {
      state.SkipWithError("kytsim did not start");
      break;
    }
    meter.Start();
    const bool discovered = RunUntil([&] { return boxes.SubCount() >= NodeCount; }, LongestDiscovery);
    const std::vector<double> discoveryGaps = meter.Stop();
    if (!discovered) {
      state.SkipWithError("not every node appeared");
      break;
    }
    discovery = Summary(discoveryGaps);
    ReportGaps(state, "discovery_", discoveryGaps);

    meter.Start();
    RunEventLoopFor(SteadyWindow);
    const std::vector<double> steadyGaps = meter.Stop();
    steady = Summary(steadyGaps);
    ReportGaps(state, "", steadyGaps);
    aliveAtEnd = AliveNodes(boxes);
    state.counters["alive_nodes"] = aliveAtEnd;
    state.SetIterationTime(std::chrono::duration<double>(SteadyWindow).count());
  }
  simulator.terminate();
  simulator.waitForFinished();
}

BENCHMARK(BM_EventLoopWithoutNodes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_EventLoopWith5000Nodes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  using namespace kyt::bench;
  PrepareApplication();
  QApplication application(argc, argv);
  if (!OnlyLoopbackHere()) {
    std::fprintf(stderr,
                 "bench_event_loop_stall: this network has more than loopback; run it inside a private network "
                 "namespace (tools/netns-run, or make bench)\n");
    return 125;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nEvent loop, gaps between the ticks of a %lld ms timer:\n", static_cast<long long>(TickInterval.count()));
  if (reference.Measured)
    std::printf("  no nodes (reference):              worst %7.1f ms, 99%% %5.1f ms\n", reference.Worst, reference.P99);
  if (discovery.Measured)
    std::printf("  %d nodes appearing (discovery):  worst %7.1f ms, 99%% %5.1f ms\n", NodeCount, discovery.Worst,
                discovery.P99);
  if (steady.Measured) {
    std::printf("  %d nodes replying once a second: worst %7.1f ms, 99%% %5.1f ms; %d of %d nodes alive at the end\n",
                NodeCount, steady.Worst, steady.P99, aliveAtEnd, NodeCount);
    if (reference.Measured && reference.Worst > 0)
      std::printf("  ratio of the worst stalls, 5,000 nodes against none: %.1f\n", steady.Worst / reference.Worst);
  }
  return 0;
}
