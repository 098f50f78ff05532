// The node list's sort and filter as the user works them: the real window (offscreen) holding
// 5,000 nodes heard on the in-memory network, half two-port and half eight-port, with made-up names
// and addresses. One sort is a header click's work: the nodes ordered by a column, the other way
// round each time, and the view brought up to date; one filter keystroke is a new filter text
// applied to every node and the view brought up to date. Goal: 20 ms or less for each.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <cstdio>
#include <memory>
#include <string>

#include "bench_runner.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "platform/fake/fake_network.h"
#include "ui/browser/vorn_browser.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr int NodeCount = 5000;
constexpr double GoalMs = 20;

KytStatusReply NodeReply(int index) {
  const bool eightPorts = index % 2 == 1;
  KytStatusReply reply;
  reply.Type = eightPorts ? KytMessageType::EightPortStatus : KytMessageType::TwoPortStatus;
  reply.Mac = {0x02, 0x4B, 0x59, static_cast<std::uint8_t>(eightPorts ? 0x80 : 0x10),
               static_cast<std::uint8_t>(index >> 8), static_cast<std::uint8_t>(index)};
  reply.Firmware = 0x01050400 + static_cast<std::uint32_t>(index % 7);
  reply.Ports.resize(static_cast<std::size_t>(PortCountOfStatus(reply.Type)));
  // Names and addresses in no particular order, so every sort really moves the rows.
  const int scrambled = (index * 7919) % NodeCount;
  reply.Name = "Node " + std::to_string(scrambled);
  reply.NodeIp = platform::Ipv4Address(10, static_cast<std::uint8_t>(scrambled >> 8), static_cast<std::uint8_t>(scrambled), 1);
  reply.Mask = platform::Ipv4Address(255, 0, 0, 0);
  return reply;
}

// The window with its nodes listed, built once for both benchmarks.
struct ListedWindow {
  ListedWindow() : rig(network) {
    TKytBoxes& boxes = rig.Window().Boxes();
    boxes.SetMaxDiscoveredNodes(NodeCount);
    for (int i = 0; i < NodeCount; ++i) {
      const KytStatusReply reply = NodeReply(i);
      network.Inject({{reply.NodeIp, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
      if (i % 64 == 63) {
        network.DeliverPending();
        RunEventLoopFor(std::chrono::milliseconds(10));
      }
    }
    while (boxes.SubCount() < NodeCount) {
      network.DeliverPending();
      RunEventLoopFor(std::chrono::milliseconds(10));
    }
    browser().ShowObject(boxes.SubAt(0));
    QCoreApplication::processEvents();
  }
  TVornBrowser& browser() { return rig.Window().VornBrowser(); }

  platform::FakeNetwork network;
  WindowRig rig;
};

// Made on first use; main lets it go while the application still exists.
std::unique_ptr<ListedWindow> listed;

ListedWindow& Listed() {
  if (!listed) listed = std::make_unique<ListedWindow>();
  return *listed;
}

void BM_SortNodeList(benchmark::State& state) {
  TVornBrowser& browser = Listed().browser();
  const int column = static_cast<int>(state.range(0));
  bool ascending = true;
  for (auto _ : state) {
    browser.SortSiblingsOfFocused(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    QCoreApplication::processEvents();
    ascending = !ascending;
  }
}
// Column 0 is the name, 2 the IP address (the row's "Ip" cell).
BENCHMARK(BM_SortNodeList)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_FilterKeystroke(benchmark::State& state) {
  auto* filter = Listed().rig.Window().findChild<QLineEdit*>("NodeFilter");
  const QString texts[] = {"node 1", "node 12", "10.1", "node"};
  std::size_t next = 0;
  for (auto _ : state) {
    filter->setText(texts[next++ % std::size(texts)]);
    QCoreApplication::processEvents();
  }
  filter->clear();
}
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  const auto app = kyt::bench::StartApplication(argc, argv);
  kyt::bench::RatioReporter reporter;
  const bool ran = kyt::bench::RunBenchmarks(argc, argv, &reporter);
  kyt::bench::listed.reset();
  if (!ran) return 1;
  for (const char* name : {"BM_SortNodeList/0", "BM_SortNodeList/2", "BM_FilterKeystroke"}) {
    if (const auto* run = reporter.Find(name)) {
      const double ms = run->GetAdjustedCPUTime();
      std::printf("%s at %d nodes: %.1f ms CPU (goal <= %.0f ms): %s\n", name, kyt::bench::NodeCount, ms,
                  kyt::bench::GoalMs, ms <= kyt::bench::GoalMs ? "met" : "NOT met");
    }
  }
  return 0;
}
