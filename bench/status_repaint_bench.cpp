// From a node's status reply arriving to its Status cell being repainted, in the real window on
// Qt's event loop and timers, painting offscreen, with 5,000 other nodes listed; the replies come
// from the in-memory network, so only the program's own work and its deliberate 50 ms repaint
// batching are measured. Each reply switches the node's "Save Changes" on or off, at a random
// moment so that it meets the 100 ms status timer and the repaint timer in every phase.
//
// Reference, measured in the same run: a bare 50 ms single-shot timer that asks the same view for
// a repaint, i.e. the least delay the batching allows. The closing lines print median and worst of
// both and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "platform/fake/fake_network.h"
#include "ui/browser/vorn_browser.h"
#include "bench_runner.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr int Samples = 100;
constexpr int LongestWaitMs = 1000;  // a repaint later than this counts as lost
constexpr int OtherNodes = 5000;
constexpr double WorstGoalMs = 60;
constexpr MacAddress NodeMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};
constexpr platform::Ipv4Address NodeIp{127, 0, 1, 1};

// The window with one two-port node heard, its row on screen at the top, then 5,000 other nodes,
// and a watch on the first node's Status cell.
class RepaintRig {
 public:
  RepaintRig() : rig_(network_) {
    TKytBoxes& boxes = rig_.Window().Boxes();
    boxes.SetMaxDiscoveredNodes(OtherNodes + 1);
    Hear(false);
    node_ = boxes.FindByMac(NodeMac);
    const Clock::time_point start = Clock::now();
    const std::clock_t cpuStart = std::clock();
    HearOthers();
    for (int wait = 0; wait < 2000 && boxes.SubCount() <= OtherNodes; ++wait) RunEventLoopFor(std::chrono::milliseconds(5));
    othersListedMs_ = MsBetween(start, Clock::now());
    othersListedCpuMs_ = static_cast<double>(std::clock() - cpuStart) * 1000.0 / CLOCKS_PER_SEC;
    if (boxes.SubCount() <= OtherNodes) node_ = nullptr;
    rig_.Window().VornBrowser().OnPaintCell = [this](TVornBrowser&, bool&, TVornObject* object, TSFieldKind kind,
                                                      std::uint32_t fieldId, const TCellPaintInfo&) {
      if (object == node_ && kind == FK_Special && fieldId == KytField_Status && waiting_) {
        paintedAt_ = Clock::now();
        waiting_->quit();
      }
    };
    RunEventLoopFor(std::chrono::milliseconds(200));
  }

  bool Ready() const { return node_ != nullptr; }
  double OthersListedMs() const { return othersListedMs_; }
  double OthersListedCpuMs() const { return othersListedCpuMs_; }

  // Waits a random moment, then starts `trigger` and measures until the Status cell is painted.
  std::optional<double> Measure(const std::function<void()>& trigger) {
    RunEventLoopFor(std::chrono::milliseconds(phase_(random_)));
    QEventLoop loop;
    waiting_ = &loop;
    paintedAt_.reset();
    QTimer::singleShot(LongestWaitMs, &loop, &QEventLoop::quit);
    const Clock::time_point start = Clock::now();
    trigger();
    if (!paintedAt_) loop.exec();
    waiting_ = nullptr;
    if (!paintedAt_) return std::nullopt;
    return MsBetween(start, *paintedAt_);
  }

  // The next status reply of the node, with "Save Changes" switched.
  void HearChange() { Hear(savePending_ = !savePending_); }

  void UpdateViewAfterBatchDelay() {
    QTimer::singleShot(TVornBrowser::RepaintDelayMs, Qt::PreciseTimer, [this] {
      rig_.Window().VornBrowser().Tree()->viewport()->update();
    });
  }

 private:
  // The other nodes, half of each model, each from its own address.
  void HearOthers() {
    for (int i = 0; i < OtherNodes; ++i) {
      const auto n = static_cast<std::uint32_t>(i + 2);
      KytStatusReply reply;
      reply.Type = i % 2 ? KytMessageType::EightPortStatus : KytMessageType::TwoPortStatus;
      reply.Mac = {0x02, 0x4B, 0x59, 0x20, static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
      reply.Firmware = 0x01050400;
      reply.Ports.resize(static_cast<std::size_t>(PortCountOfStatus(reply.Type)));
      reply.Name = "Other " + std::to_string(n);
      const platform::Ipv4Address from(NodeIp.ToUint32() + n);
      reply.NodeIp = from;
      reply.Mask = platform::Ipv4Address(255, 0, 0, 0);
      network_.Inject({{from, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
    }
    network_.DeliverPending();
  }

  void Hear(bool savePending) {
    KytStatusReply reply;
    reply.Type = KytMessageType::TwoPortStatus;
    reply.Mac = NodeMac;
    reply.Firmware = 0x01050400;
    reply.Ports.resize(2);
    reply.Name = "Stage";
    reply.NodeIp = NodeIp;
    reply.Mask = platform::Ipv4Address(255, 255, 255, 0);
    reply.SavePending = savePending ? 1 : 0;
    network_.Inject({{NodeIp, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
    network_.DeliverPending();
  }

  platform::FakeNetwork network_;
  WindowRig rig_;
  TCustomKytBox* node_ = nullptr;
  bool savePending_ = false;
  QEventLoop* waiting_ = nullptr;
  std::optional<Clock::time_point> paintedAt_;
  double othersListedMs_ = 0;
  double othersListedCpuMs_ = 0;
  std::mt19937 random_{7};
  std::uniform_int_distribution<int> phase_{0, 120};
};

std::vector<double> replyDelays;
std::vector<double> referenceDelays;
double othersListedMs = 0;
double othersListedCpuMs = 0;

void RunSamples(benchmark::State& state, std::vector<double>& delays, bool reference) {
  RepaintRig rig;
  if (!rig.Ready()) {
    state.SkipWithError("the node did not appear");
    return;
  }
  othersListedMs = rig.OthersListedMs();
  othersListedCpuMs = rig.OthersListedCpuMs();
  for (auto _ : state) {
    const std::optional<double> delay =
        rig.Measure([&] { reference ? rig.UpdateViewAfterBatchDelay() : rig.HearChange(); });
    if (!delay) {
      state.SkipWithError("a change was never repainted");
      return;
    }
    delays.push_back(*delay);
    state.SetIterationTime(*delay / 1000.0);
  }
  state.counters["median_ms"] = Quantile(delays, 0.5);
  state.counters["worst_ms"] = Quantile(delays, 1.0);
}

void BM_StatusReplyToCellRepaint(benchmark::State& state) { RunSamples(state, replyDelays, false); }
void BM_BareBatchTimerToRepaint(benchmark::State& state) { RunSamples(state, referenceDelays, true); }

BENCHMARK(BM_StatusReplyToCellRepaint)->UseManualTime()->Iterations(Samples)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareBatchTimerToRepaint)->UseManualTime()->Iterations(Samples)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  using namespace kyt::bench;
  const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
  if (!RunBenchmarks(argc, argv)) return 1;

  if (replyDelays.empty() || referenceDelays.empty()) return 0;
  const double replyMedian = Quantile(replyDelays, 0.5);
  const double referenceMedian = Quantile(referenceDelays, 0.5);
  std::printf("\nWith %d other nodes listed (in %.0f ms from the in-memory network, %.0f ms of CPU):\n", OtherNodes,
              othersListedMs, othersListedCpuMs);
  std::printf("Status reply arriving -> its cell repainted (%zu replies): median %.1f ms, 90%% %.1f ms, worst %.1f ms "
              "(goal: worst <= %.0f ms)\n",
              replyDelays.size(), replyMedian, Quantile(replyDelays, 0.9), Quantile(replyDelays, 1.0), WorstGoalMs);
  std::printf("Reference, bare %d ms timer -> repaint of the same view:    median %.1f ms, 90%% %.1f ms, worst %.1f ms\n",
              kyt::TVornBrowser::RepaintDelayMs, referenceMedian, Quantile(referenceDelays, 0.9),
              Quantile(referenceDelays, 1.0));
  if (referenceMedian > 0)
    std::printf("Ratio of the medians: %.2f (1 = nothing added to the deliberate repaint batching)\n",
                replyMedian / referenceMedian);
  return 0;
}
