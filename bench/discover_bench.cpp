// `kytctl discover` as a script runs it, beside kytsim's nodes replying once a second over
// loopback, with 6 and with 5,000 nodes: the time from starting kytctl to its exit, and the nodes
// it listed. Measured: the default, which returns after one status period and a margin.
// Reference, in the same run: a fixed window of three seconds (`--seconds 3`). The closing lines
// print both and their ratio; the same nodes are to be listed in well under half the time.
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone
// (`make bench` runs it through tools/netns-run); elsewhere it refuses.
#include <benchmark/benchmark.h>

#include <sys/prctl.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <string>
#include <thread>

#include "bench_runner.h"
#include "loopback_only.h"

namespace kyt::bench {
namespace {

constexpr int LongestStartMs = 60'000;
constexpr int LongestDiscoverMs = 60'000;
constexpr int SettleMs = 2'000;  // the nodes' first replies are spread over a second

struct Run {
  double Seconds = 0;
  int Listed = -1;
};
std::map<std::pair<int, bool>, Run> runs;  // by node count and whether the window was fixed

// kytsim with the given nodes, started and ready; it dies with this process.
bool StartSimulator(QProcess& simulator, const QStringList& nodes) {
  simulator.setProgram(QCoreApplication::applicationDirPath() + "/kytsim");
  simulator.setArguments(nodes);
  simulator.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  simulator.start();
  QElapsedTimer elapsed;
  elapsed.start();
  QByteArray output;
  while (!output.contains("\nready\n")) {
    if (elapsed.elapsed() > LongestStartMs || !simulator.waitForReadyRead(LongestStartMs)) return false;
    output += simulator.readAllStandardOutput();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(SettleMs));
  return true;
}

// One kytctl discover --json with the given options: its wall time and the nodes it listed.
Run Discover(const QStringList& options) {
  QTemporaryDir config;  // no definitions file of the user's adds nodes
  QProcess kytctl;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", config.path());
  kytctl.setProcessEnvironment(environment);
  kytctl.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
  QElapsedTimer elapsed;
  elapsed.start();
  kytctl.start(QCoreApplication::applicationDirPath() + "/kytctl", QStringList{"discover", "--json"} + options);
  if (!kytctl.waitForFinished(LongestDiscoverMs) || kytctl.exitCode() != 0) return {};
  Run run;
  run.Seconds = static_cast<double>(elapsed.nsecsElapsed()) / 1e9;
  run.Listed = static_cast<int>(QJsonDocument::fromJson(kytctl.readAllStandardOutput()).array().size());
  return run;
}

void BM_Discover(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  const bool fixedWindow = state.range(1) != 0;
  QProcess simulator;
  const QStringList models = nodes <= 6 ? QStringList{"--kyt2", "2", "--kyt2-100", "1", "--kyt8", "2", "--uninit", "1"}
                                        : QStringList{"--kyt2", QString::number(nodes / 2), "--kyt8",
                                                      QString::number(nodes - nodes / 2)};
  if (!StartSimulator(simulator, models)) {
    state.SkipWithError("kytsim did not start");
    return;
  }
  QStringList options{"--max-nodes", QString::number(nodes)};
  if (fixedWindow) options += QStringList{"--seconds", "3"};
  for (auto _ : state) {
    const Run run = Discover(options);
    if (run.Listed < 0) {
      state.SkipWithError("kytctl failed");
      break;
    }
    runs[{nodes, fixedWindow}] = run;
    state.SetIterationTime(run.Seconds);
    state.counters["listed"] = run.Listed;
  }
  simulator.terminate();
  simulator.waitForFinished();
}

BENCHMARK(BM_Discover)
    ->ArgsProduct({{6, 5000}, {0, 1}})
    ->ArgNames({"nodes", "fixed"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  using namespace kyt::bench;
  QCoreApplication application(argc, argv);
  if (RefusedOutsidePrivateNetwork("bench_discover")) return 125;
  if (!kyt::bench::RunBenchmarks(argc, argv)) return 1;
  std::printf("\nkytctl discover, default (one status period and a margin) against --seconds 3:\n");
  for (const int nodes : {6, 5000}) {
    const auto measured = runs.find({nodes, false});
    const auto reference = runs.find({nodes, true});
    if (measured == runs.end() || reference == runs.end()) continue;
    std::printf("  %5d nodes: %.2f s listing %d, against %.2f s listing %d; ratio %.2f (goal: the same nodes, "
                "well under 0.5)\n",
                nodes, measured->second.Seconds, measured->second.Listed, reference->second.Seconds,
                reference->second.Listed, measured->second.Seconds / reference->second.Seconds);
  }
  return 0;
}
