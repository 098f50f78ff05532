// The node collection's reply path as the window runs it for every status reply: HandleReplyDatagram
// of the real TKytBoxes, with the notification layer installed and one listener counting what is
// announced. The replies come from different nodes in random order, as on a real network, half of
// the nodes two-port and half eight-port, each written into the receive buffer first. An unchanged
// reply repeats what its node sent last; a changed one differs from it in one port's universe, so
// every changed reply is announced.
//
// 10 nodes against 5,000 and 20,000: the closing lines print the cost of one reply and the ratios
// of the large collections against the small one, each against its goal.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/register_kyt.h"
#include "notify/notification_center.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"

namespace kyt::bench {
namespace {

constexpr int SmallCollection = 10;
constexpr int LargeCollections[] = {5000, 20000};
constexpr double UnchangedGoalUs = 0.3;  // at 5,000 nodes
constexpr double ChangedGoalUs = 1.0;
constexpr double RatioGoal = 1.2;        // 5,000 nodes against 10
constexpr std::size_t OrderLength = std::size_t{1} << 16;

class CountingListener final : public TListener {
 public:
  void HandleNotification(const TListenerMessage&) override { ++Heard; }
  std::int64_t Heard = 0;
};

platform::FakeDispatcher& Dispatcher() {
  static platform::FakeDispatcher dispatcher;
  return dispatcher;
}

// The notification layer of the process, as the main window installs it, with one listener.
struct Notifications {
  Notifications() : center(Dispatcher()) {
    center.InstallNotification();
    center.Listeners().RegisterListener(&listener);
  }
  TNotificationCenter center;
  CountingListener listener;
};

Notifications& Announcements() {
  static Notifications notifications;
  return notifications;
}

// A started collection that has heard every one of its nodes once. Each reply is written into one
// receive buffer before it is handled, as the socket writes it: from the template of its model and
// variant, with the node's MAC put in. Node i has the MAC 02:4B:59:i and sends from 10.0.0.0 + i + 1.
class ReplyLoad {
 public:
  explicit ReplyLoad(int nodes) : variantOf_(static_cast<std::size_t>(nodes), 0) {
    boxes_->SetClock(&clock_);
    boxes_->SetMaxDiscoveredNodes(static_cast<std::size_t>(nodes));
    boxes_->Start(TKytNetwork{&network_, &timers_, std::nullopt});
    for (const KytMessageType type : {KytMessageType::TwoPortStatus, KytMessageType::EightPortStatus}) {
      KytStatusReply reply;
      reply.Type = type;
      reply.Firmware = 0x01050400;
      reply.Ports.resize(static_cast<std::size_t>(PortCountOfStatus(type)));
      for (auto& port : reply.Ports) port.Mode = 1;
      reply.Name = "Bench node";
      reply.NodeIp = platform::Ipv4Address(10, 0, 0, 1);
      reply.Mask = platform::Ipv4Address(255, 0, 0, 0);
      for (auto& variant : templates_[type == KytMessageType::EightPortStatus ? 1 : 0]) {
        variant = EncodeStatusReply(reply);
        ++reply.Ports[0].Universe;
      }
    }
    for (int i = 0; i < nodes; ++i) Hear(i);
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> anyNode(0, nodes - 1);
    order_.resize(OrderLength);
    for (auto& index : order_) index = anyNode(random);
  }

  bool AllListed() const { return boxes_->SubCount() == static_cast<std::int32_t>(variantOf_.size()); }

  // The collection's per-second tick: polls, and every node's time-out check and activity notice.
  void Tick() { boxes_->PollTick(); }

  // The next node in the random order repeats its last reply.
  void HearUnchanged(std::size_t step) { Hear(order_[step % OrderLength]); }

  // The next node in the random order replies with the other variant.
  void HearChanged(std::size_t step) {
    const int node = order_[step % OrderLength];
    variantOf_[static_cast<std::size_t>(node)] ^= 1;
    Hear(node);
  }

 private:
  void Hear(int node) {
    const auto n = static_cast<std::uint32_t>(node);
    const std::vector<std::uint8_t>& bytes = templates_[n % 2][variantOf_[n]];
    std::copy(bytes.begin(), bytes.end(), buffer_.begin());
    const std::array<std::uint8_t, 6> mac{0x02, 0x4B, 0x59, static_cast<std::uint8_t>(n >> 16),
                                          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
    std::copy(mac.begin(), mac.end(), buffer_.begin() + 2);
    boxes_->HandleReplyDatagram(std::span(buffer_).first(bytes.size()), platform::Ipv4Address(0x0A000001 + n));
  }

  platform::ManualClock clock_{1'000'000};
  platform::FakeTimerQueue timers_{clock_};
  platform::FakeNetwork network_;
  Owned<TKytBoxes> boxes_ = MakeOwned<TKytBoxes>();
  std::array<std::array<std::vector<std::uint8_t>, 2>, 2> templates_;  // [two-port, eight-port][variant]
  std::vector<std::uint8_t> variantOf_;
  std::vector<int> order_;
  platform::UdpSocket::ReceiveBuffer buffer_{};
};

ReplyLoad& LoadOf(int nodes) {
  static std::map<int, std::unique_ptr<ReplyLoad>> loads;
  auto& load = loads[nodes];
  if (!load) load = std::make_unique<ReplyLoad>(nodes);
  return *load;
}

void Run(benchmark::State& state, bool changed) {
  Announcements();
  ReplyLoad& load = LoadOf(static_cast<int>(state.range(0)));
  if (!load.AllListed()) {
    state.SkipWithError("not every node was listed");
    return;
  }
  const std::int64_t heardBefore = Announcements().listener.Heard;
  std::size_t step = 0;
  for (auto _ : state) changed ? load.HearChanged(step++) : load.HearUnchanged(step++);
  state.counters["announced_per_reply"] = static_cast<double>(Announcements().listener.Heard - heardBefore) /
                                          static_cast<double>(std::max<std::size_t>(step, 1));
}

void BM_UnchangedReply(benchmark::State& state) { Run(state, false); }
void BM_ChangedReply(benchmark::State& state) { Run(state, true); }

// Not a reply: the once-a-second tick of the whole collection, which holds the event loop for as
// long as it takes.
void BM_SecondTick(benchmark::State& state) {
  ReplyLoad& load = LoadOf(static_cast<int>(state.range(0)));
  for (auto _ : state) load.Tick();
}

BENCHMARK(BM_UnchangedReply)->Arg(SmallCollection)->Arg(LargeCollections[0])->Arg(LargeCollections[1]);
BENCHMARK(BM_ChangedReply)->Arg(SmallCollection)->Arg(LargeCollections[0])->Arg(LargeCollections[1]);
BENCHMARK(BM_SecondTick)->Arg(LargeCollections[1])->Unit(benchmark::kMillisecond);

void PrintSummary(const RatioReporter& reporter) {
  std::printf("\nOne status reply through TKytBoxes::HandleReplyDatagram, nodes replying in random order:\n");
  struct Kind {
    const char* Benchmark;
    const char* Label;
    double GoalUs;
  };
  for (const Kind& kind : {Kind{"BM_UnchangedReply", "unchanged", UnchangedGoalUs},
                           Kind{"BM_ChangedReply", "changed", ChangedGoalUs}}) {
    const std::string name = kind.Benchmark;
    const double goalUs = kind.GoalUs;
    const std::string small = name + "/" + std::to_string(SmallCollection);
    const RatioReporter::Run* smallRun = reporter.Find(small);
    if (!smallRun) continue;
    std::printf("  %-9s %d nodes %.3f us", kind.Label, SmallCollection, smallRun->GetAdjustedCPUTime() / 1000.0);
    for (const int large : LargeCollections) {
      const auto times = reporter.Compare(name + "/" + std::to_string(large), small);
      if (!times) continue;
      std::printf("; %d nodes %.3f us (goal <= %.1f us), ratio %d:%d %.2f (goal <= %.1f)", large,
                  times->Measured / 1000.0, goalUs, large, SmallCollection, times->Ratio(), RatioGoal);
    }
    std::printf("\n");
  }
  if (const RatioReporter::Run* tick = reporter.Find("BM_SecondTick/" + std::to_string(LargeCollections[1])))
    std::printf("  the per-second tick of %d nodes: %.1f ms\n", LargeCollections[1], tick->GetAdjustedCPUTime());
}

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  kyt::RegisterConnectionTypes();
  kyt::RegisterKytTypes();
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  kyt::bench::PrintSummary(reporter);
  return 0;
}
