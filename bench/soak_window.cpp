// The utility's window, offscreen, through a flood of garbage and spoofed node datagrams: the
// measuring half of `make soak` (tools/flood-soak starts kytsim's real nodes and the flood).
//   soak_window SECONDS MAX_NODES REAL_NODES
// Waits until the REAL_NODES nodes of kytsim (MACs 02:4B:59:...) are listed, prints "ready", then
// measures for SECONDS and prints one line of figures: nodes listed, memory before and after, the
// worst event-loop stall, and whether every real node stayed alive throughout.
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <charconv>
#include <cstdio>
#include <string_view>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "platform/qt/qt_udp_socket.h"
#include "stall_meter.h"
#include "loopback_only.h"
#include "window_rig.h"

namespace kyt::bench {
namespace {

constexpr std::chrono::milliseconds LongestWaitForRealNodes{30'000};
constexpr std::chrono::milliseconds Settle{2'000};
constexpr std::chrono::milliseconds AliveCheckPeriod{100};

bool IsRealNode(const TCustomKytBox& node) {
  return node.Mac()[0] == 0x02 && node.Mac()[1] == 0x4B && node.Mac()[2] == 0x59;
}

struct RealNodes {
  int Listed = 0;
  int Alive = 0;
};

RealNodes CountRealNodes(TKytBoxes& boxes) {
  RealNodes real;
  for (std::int32_t i = 0; i < boxes.SubCount(); ++i) {
    const auto* node = dynamic_cast<const TCustomKytBox*>(boxes.SubAt(i));
    if (!node || !IsRealNode(*node)) continue;
    ++real.Listed;
    if (node->Alive()) ++real.Alive;
  }
  return real;
}

std::optional<int> Number(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  using namespace kyt;
  using namespace kyt::bench;
  const std::unique_ptr<QApplication> application = StartApplication(argc, argv);
  const auto seconds = argc == 4 ? Number(argv[1]) : std::nullopt;
  const auto maxNodes = argc == 4 ? Number(argv[2]) : std::nullopt;
  const auto realNodes = argc == 4 ? Number(argv[3]) : std::nullopt;
  if (!seconds || !maxNodes || !realNodes) {
    std::fprintf(stderr, "usage: soak_window SECONDS MAX_NODES REAL_NODES\n");
    return 2;
  }
  if (RefusedOutsidePrivateNetwork("soak_window")) return 125;

  platform::QtUdpSocketFactory sockets;
  WindowRig rig(sockets);
  TKytBoxes& boxes = rig.Window().Boxes();
  boxes.SetMaxDiscoveredNodes(static_cast<std::size_t>(*maxNodes));
  QElapsedTimer waited;
  waited.start();
  while (CountRealNodes(boxes).Listed < *realNodes) {
    if (waited.elapsed() > LongestWaitForRealNodes.count()) {
      std::fprintf(stderr, "soak_window: only %d of %d real nodes appeared\n", CountRealNodes(boxes).Listed, *realNodes);
      return 1;
    }
    RunEventLoopFor(std::chrono::milliseconds(50));
  }
  RunEventLoopFor(Settle);
  const long residentBefore = ResidentKb();
  std::printf("ready\n");
  std::fflush(stdout);

  bool realAlwaysAlive = true;
  QTimer aliveCheck;
  QObject::connect(&aliveCheck, &QTimer::timeout, [&] {
    if (CountRealNodes(boxes).Alive < *realNodes) realAlwaysAlive = false;
  });
  aliveCheck.start(AliveCheckPeriod);
  StallMeter meter;
  meter.Start();
  RunEventLoopFor(std::chrono::seconds(*seconds));
  const std::vector<double> gaps = meter.Stop();
  aliveCheck.stop();

  const RealNodes real = CountRealNodes(boxes);
  std::printf("nodes=%d discovered=%zu real_listed=%d real_always_alive=%d limit_warning=%d rss_before_kb=%ld "
              "rss_after_kb=%ld worst_stall_ms=%.1f\n",
              boxes.SubCount(), boxes.DiscoveredNodeCount(), real.Listed, realAlwaysAlive ? 1 : 0,
              boxes.NodeLimitReached() ? 1 : 0, residentBefore, ResidentKb(), Quantile(gaps, 1.0));
  return 0;
}
