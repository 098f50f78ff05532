// The event loop of the real window while 5,000 simulated nodes (kytsim, 2,500 of each model)
// reply once a second over loopback: the worst stall, i.e. the longest gap between the ticks of a
// 1 ms timer, first while the nodes are discovered (5,000 rows inserted) and then in steady state.
// Reference, measured in the same run: the same window on the same network with no nodes.
// Beside the stalls it counts the replies the kernel dropped because the program's receive buffer
// was full, and the nodes still alive at the end: a short stall means little if replies are lost.
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone
// (`make bench` runs it through tools/netns-run); elsewhere it refuses.
#include <benchmark/benchmark.h>

#include <sys/prctl.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkInterface>
#include <QProcess>
#include <QTimer>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "platform/qt/qt_udp_socket.h"
#include "bench_runner.h"
#include "stall_meter.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr int NodeCount = 5000;
constexpr std::chrono::milliseconds TickInterval = StallMeter::TickInterval;
constexpr std::chrono::milliseconds SteadyWindow{10'000};
constexpr std::chrono::milliseconds LongestDiscovery{60'000};
constexpr std::chrono::milliseconds LongestSimulatorStart{60'000};

bool OnlyLoopbackHere() {
  for (const QNetworkInterface& interface : QNetworkInterface::allInterfaces())
    if (!(interface.flags() & QNetworkInterface::IsLoopBack)) return false;
  return true;
}

// Datagrams the kernel dropped on this process's UDP sockets so far (the last column of
// /proc/net/udp, for the sockets among this process's open files).
std::uint64_t UdpDropsOfThisProcess() {
  std::set<QByteArray> inodes;
  const QDir fds("/proc/self/fd");
  for (const QString& fd : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
    const QString target = QFile::symLinkTarget(fds.filePath(fd));
    if (target.contains("socket:[")) inodes.insert(target.section('[', 1).section(']', 0, 0).toLatin1());
  }
  QFile table("/proc/net/udp");
  if (!table.open(QIODevice::ReadOnly)) return 0;
  std::uint64_t drops = 0;
  for (const QByteArray& line : table.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    constexpr int InodeField = 9;
    if (fields.size() > InodeField + 3 && inodes.count(fields[InodeField])) drops += fields.last().toULongLong();
  }
  return drops;
}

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
  std::uint64_t Drops = 0;  // replies dropped by the kernel meanwhile
  bool Measured = false;
};
Figures reference;
Figures discovery;
Figures steady;
int aliveAtEnd = 0;

Figures Summary(const std::vector<double>& gaps, std::uint64_t drops) {
  return {Quantile(gaps, 1.0), Quantile(gaps, 0.99), drops, true};
}

void BM_EventLoopWithoutNodes(benchmark::State& state) {
  platform::QtUdpSocketFactory sockets;
  WindowRig rig(sockets);
  StallMeter meter;
  for (auto _ : state) {
    const std::uint64_t dropsBefore = UdpDropsOfThisProcess();
    meter.Start();
    RunEventLoopFor(SteadyWindow);
    const std::vector<double> gaps = meter.Stop();
    reference = Summary(gaps, UdpDropsOfThisProcess() - dropsBefore);
    ReportGaps(state, "", gaps);
    state.SetIterationTime(std::chrono::duration<double>(SteadyWindow).count());
  }
}

void BM_EventLoopWith5000Nodes(benchmark::State& state) {
  platform::QtUdpSocketFactory sockets;
  WindowRig rig(sockets);
  TKytBoxes& boxes = rig.Window().Boxes();
  boxes.SetMaxDiscoveredNodes(NodeCount);
  QProcess simulator;
  simulator.setProgram(QCoreApplication::applicationDirPath() + "/kytsim");
  simulator.setArguments({"--kyt2", QString::number(NodeCount / 2), "--kyt8", QString::number(NodeCount / 2)});
  // The load must not outlive the benchmark, also when the benchmark is killed.
  simulator.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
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
    const std::uint64_t dropsAtStart = UdpDropsOfThisProcess();
    meter.Start();
    const bool discovered = RunUntil([&] { return boxes.SubCount() >= NodeCount; }, LongestDiscovery);
    const std::vector<double> discoveryGaps = meter.Stop();
    if (!discovered) {
      state.SkipWithError("not every node appeared");
      break;
    }
    const std::uint64_t dropsAfterDiscovery = UdpDropsOfThisProcess();
    discovery = Summary(discoveryGaps, dropsAfterDiscovery - dropsAtStart);
    ReportGaps(state, "discovery_", discoveryGaps);

    meter.Start();
    RunEventLoopFor(SteadyWindow);
    const std::vector<double> steadyGaps = meter.Stop();
    steady = Summary(steadyGaps, UdpDropsOfThisProcess() - dropsAfterDiscovery);
    ReportGaps(state, "", steadyGaps);
    state.counters["dropped_replies"] = static_cast<double>(steady.Drops);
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
  const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
  if (!OnlyLoopbackHere()) {
    std::fprintf(stderr,
                 "bench_event_loop_stall: this network has more than loopback; run it inside a private network "
                 "namespace (tools/netns-run, or make bench)\n");
    return 125;
  }
  if (!RunBenchmarks(argc, argv)) return 1;

  std::printf("\nEvent loop, gaps between the ticks of a %lld ms timer, and replies the kernel dropped:\n",
              static_cast<long long>(TickInterval.count()));
  const long long seconds = static_cast<long long>(SteadyWindow.count() / 1000);
  auto line = [](const std::string& label, const Figures& figures) {
    std::printf("  %-44s worst %6.1f ms, 99%% %5.1f ms", label.c_str(), figures.Worst, figures.P99);
  };
  if (reference.Measured) {
    line("no nodes (reference, " + std::to_string(seconds) + " s):", reference);
    std::printf("\n");
  }
  if (discovery.Measured) {
    line(std::to_string(NodeCount) + " nodes appearing (discovery):", discovery);
    std::printf("; %llu replies dropped\n", static_cast<unsigned long long>(discovery.Drops));
  }
  if (steady.Measured) {
    line(std::to_string(NodeCount) + " nodes replying once a second (" + std::to_string(seconds) + " s):", steady);
    std::printf("; %llu of about %lld replies dropped; %d of %d nodes alive at the end\n",
                static_cast<unsigned long long>(steady.Drops), NodeCount * seconds, aliveAtEnd, NodeCount);
    if (reference.Measured && reference.Worst > 0)
      std::printf("  ratio of the worst stalls, %d nodes against none: %.1f\n", NodeCount, steady.Worst / reference.Worst);
  }
  return 0;
}
