// The real window beside 20,000 simulated nodes replying once a second over loopback, from two
// kytsim processes (10,000 KYT2-10 and 10,000 KYT8: a process holds one socket a node, and the
// namespace allows 20,000 open files a process):
// - how long until every node is listed, counted from the simulators' "ready" (their nodes start
//   replying then, spread over one second);
// - the event loop's worst stall, i.e. the longest gap between the ticks of a 1 ms timer, while the
//   nodes appear and then in steady state;
// - the window's CPU time in steady state, as a share of one core (user and system), measured
//   without the 1 ms timer;
// - the memory the nodes took: resident size after the listing less before kytsim started.
// Reference, measured in the same run: the same window on the same network with no nodes. Beside
// these it counts the replies the kernel dropped because the receive buffer was full, and the nodes
// still alive at the end: a short stall means little if replies are lost.
//
// The simulators stand for other machines. Where this process may use two cores or more, the window
// keeps the first and kytsim runs on the others: on loopback the kernel delivers a datagram on the
// sender's core, so a sender sharing the window's core has that work (and the cache and scheduling
// cost of its own) charged to the window, which on a real network never happens.
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone
// (`make bench` runs it through tools/netns-run); elsewhere it refuses.
#include <benchmark/benchmark.h>

#include <linux/sock_diag.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <array>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "platform/qt/qt_udp_socket.h"
#include "bench_runner.h"
#include "stall_meter.h"
#include "loopback_only.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr int NodeCount = 20000;
constexpr std::chrono::milliseconds TickInterval = StallMeter::TickInterval;
constexpr std::chrono::milliseconds SteadyWindow{10'000};
constexpr std::chrono::milliseconds LongestDiscovery{60'000};
constexpr std::chrono::milliseconds LongestSimulatorStart{120'000};
constexpr double ListedGoalMs = 1500;
constexpr double CpuGoalPercent = 5;
constexpr double StallGoalMs = 50;

// Datagrams the kernel dropped on this process's UDP sockets so far, asked of each socket among
// its open files. (Scanning /proc/net/udp instead would hold the event loop for seconds beside the
// simulators' 20,000 sockets, and its replies would be dropped meanwhile.)
std::uint64_t UdpDropsOfThisProcess() {
  std::uint64_t drops = 0;
  const QDir fds("/proc/self/fd");
  for (const QString& name : fds.entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files)) {
    if (!QFile::symLinkTarget(fds.filePath(name)).contains("socket:[")) continue;
    const int fd = name.toInt();
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_DGRAM) continue;
    std::array<std::uint32_t, SK_MEMINFO_VARS> memory{};
    length = sizeof memory;
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memory.data(), &length) == 0) drops += memory[SK_MEMINFO_DROPS];
  }
  return drops;
}

// CPU time of this process so far, in milliseconds.
struct CpuTime {
  double User = 0;
  double System = 0;
};

CpuTime CpuSoFar() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_usec) / 1000.0; };
  return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// The share of one core this process used while the event loop ran for the duration, in percent.
struct CpuShare {
  double User = 0;
  double System = 0;
  double Total() const { return User + System; }
};

CpuShare CpuShareOver(std::chrono::milliseconds duration) {
  const CpuTime before = CpuSoFar();
  RunEventLoopFor(duration);
  const CpuTime after = CpuSoFar();
  const double percentPerMs = 100.0 / static_cast<double>(duration.count());
  return {(after.User - before.User) * percentPerMs, (after.System - before.System) * percentPerMs};
}

// The cores of the window and of the simulators; with one core only, they share it.
struct CoreSplit {
  cpu_set_t Window{};
  cpu_set_t Simulators{};
  bool Split = false;
};

CoreSplit SplitCores() {
  CoreSplit split;
  cpu_set_t allowed{};
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < 2) return split;
  bool first = true;
  for (int core = 0; core < CPU_SETSIZE; ++core) {
    if (!CPU_ISSET(core, &allowed)) continue;
    CPU_SET(core, first ? &split.Window : &split.Simulators);
    first = false;
  }
  split.Split = true;
  return split;
}

const CoreSplit cores = SplitCores();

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
CpuShare referenceCpu;
CpuShare steadyCpu;
std::optional<double> listedMs;
double bytesPerNode = 0;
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
    referenceCpu = CpuShareOver(SteadyWindow);
    state.counters["cpu_percent"] = referenceCpu.Total();
    state.SetIterationTime(std::chrono::duration<double>(SteadyWindow).count());
  }
}

void BM_WindowWith20000Nodes(benchmark::State& state) {
  platform::QtUdpSocketFactory sockets;
  WindowRig rig(sockets);
  TKytBoxes& boxes = rig.Window().Boxes();
  boxes.SetMaxDiscoveredNodes(NodeCount);
  QElapsedTimer sinceReady;
  boxes.OnNodeFound = [&](TCustomKytBox&) {
    if (!listedMs && boxes.SubCount() >= NodeCount) listedMs = static_cast<double>(sinceReady.nsecsElapsed()) / 1e6;
  };
  // Each process's nodes on their own loopback range.
  const std::vector<QStringList> simulations{{"--kyt2", QString::number(NodeCount / 2)},
                                             {"--kyt8", QString::number(NodeCount / 2), "--base-ip", "127.0.128.1"}};
  std::vector<std::unique_ptr<QProcess>> simulators;
  for (const QStringList& arguments : simulations) {
    auto& simulator = *simulators.emplace_back(std::make_unique<QProcess>());
    simulator.setProgram(QCoreApplication::applicationDirPath() + "/kytsim");
    simulator.setArguments(arguments);
    // The load must not outlive the benchmark, also when the benchmark is killed.
    simulator.setChildProcessModifier([] {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (cores.Split) sched_setaffinity(0, sizeof cores.Simulators, &cores.Simulators);
    });
  }
  StallMeter meter;
  for (auto _ : state) {
    const long residentBefore = ResidentKb();
    std::vector<QByteArray> outputs(simulators.size());  // the node list, then "ready" once every socket is open
    for (auto& simulator : simulators) simulator->start();
    const bool ready = RunUntil(
        [&] {
          bool all = true;
          for (std::size_t i = 0; i < simulators.size(); ++i) {
            outputs[i] += simulators[i]->readAllStandardOutput();
            all = all && outputs[i].contains("\nready\n");
          }
          return all;
        },
        LongestSimulatorStart);
    if (!ready) {
      state.SkipWithError("kytsim did not start");
      break;
    }
    sinceReady.start();
    const std::uint64_t dropsAtStart = UdpDropsOfThisProcess();
    meter.Start();
    const bool discovered = RunUntil([&] { return boxes.SubCount() >= NodeCount; }, LongestDiscovery);
    const std::vector<double> discoveryGaps = meter.Stop();
    if (!discovered) {
      state.SkipWithError("not every node appeared");
      break;
    }
    bytesPerNode = static_cast<double>(ResidentKb() - residentBefore) * 1024.0 / NodeCount;
    const std::uint64_t dropsAfterDiscovery = UdpDropsOfThisProcess();
    discovery = Summary(discoveryGaps, dropsAfterDiscovery - dropsAtStart);
    ReportGaps(state, "discovery_", discoveryGaps);

    meter.Start();
    RunEventLoopFor(SteadyWindow);
    const std::vector<double> steadyGaps = meter.Stop();
    steady = Summary(steadyGaps, UdpDropsOfThisProcess() - dropsAfterDiscovery);
    ReportGaps(state, "", steadyGaps);
    steadyCpu = CpuShareOver(SteadyWindow);
    state.counters["cpu_percent"] = steadyCpu.Total();
    state.counters["listed_ms"] = listedMs.value_or(-1);
    state.counters["bytes_per_node"] = bytesPerNode;
    state.counters["dropped_replies"] = static_cast<double>(steady.Drops);
    aliveAtEnd = AliveNodes(boxes);
    state.counters["alive_nodes"] = aliveAtEnd;
    state.SetIterationTime(std::chrono::duration<double>(SteadyWindow).count());
  }
  boxes.OnNodeFound = nullptr;
  for (auto& simulator : simulators) {
    simulator->terminate();
    simulator->waitForFinished();
  }
}

BENCHMARK(BM_EventLoopWithoutNodes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_WindowWith20000Nodes)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  using namespace kyt::bench;
  // Before the application starts its threads, which inherit the core.
  if (cores.Split) sched_setaffinity(0, sizeof cores.Window, &cores.Window);
  const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
  if (RefusedOutsidePrivateNetwork("bench_event_loop_stall")) return 125;
  if (!RunBenchmarks(argc, argv)) return 1;

  std::printf("\nEvent loop, gaps between the ticks of a %lld ms timer, and replies the kernel dropped:\n",
              static_cast<long long>(TickInterval.count()));
  const long long seconds = static_cast<long long>(SteadyWindow.count() / 1000);
  auto line = [](const std::string& label, const Figures& figures) {
    std::printf("  %-46s worst %6.1f ms, 99%% %5.1f ms", label.c_str(), figures.Worst, figures.P99);
  };
  if (reference.Measured) {
    line("no nodes (reference, " + std::to_string(seconds) + " s):", reference);
    std::printf("; CPU %.1f %% of a core\n", referenceCpu.Total());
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
    std::printf("\nThe window beside %d nodes, against the goals:\n", NodeCount);
    if (listedMs) std::printf("  all listed %.0f ms after kytsim was ready (goal <= %.0f ms)\n", *listedMs, ListedGoalMs);
    std::printf("  CPU in steady state %.1f %% of a core, user %.1f %% and system %.1f %% (goal <= %.0f %%; no nodes: %.1f %%)\n",
                steadyCpu.Total(), steadyCpu.User, steadyCpu.System, CpuGoalPercent, referenceCpu.Total());
    std::printf("  %s\n", cores.Split ? "the window on a core of its own, kytsim on the others"
                                      : "kytsim shares the window's only core, and its work is partly charged to the window");
    std::printf("  worst event-loop stall %.1f ms in steady state, %.1f ms while the nodes appeared (goal <= %.0f ms)\n",
                steady.Worst, discovery.Worst, StallGoalMs);
    std::printf("  memory %.2f KB a node (resident size after the listing less before)\n", bytesPerNode / 1024.0);
  }
  return 0;
}
