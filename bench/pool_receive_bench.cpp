// The pool's receive path on real sockets: compressed universes (type 10) sent to a pool group over
// loopback and applied to the blocks of the pool protocol's Out area, through the Qt event loop.
//   - Flood: as many datagrams as a sender thread can send; the datagrams per second the receiving
//     thread handles per second of its CPU time, against a bare socket that only reads them
//     (the reference, measured in the same run).
//   - Show load: 100 universes 44 times a second for a few seconds; the receiving thread's share of
//     a core (goal: at most 5 %) and the datagrams lost (goal: none).
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone
// (`make bench` runs it through tools/netns-run); elsewhere it refuses.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_runner.h"
#include "loopback_only.h"
#include "dmx/dmx_area.h"
#include "ethernet_dmx/pool_packet.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "ethernet_dmx/universe_patterns.h"
#include "ethernet_dmx/vorn_pool_protocol.h"
#include "platform/qt/qt_udp_socket.h"

namespace kyt::bench {
namespace {

using namespace std::chrono_literals;

constexpr int Universes = 100;
constexpr int ShowRateHz = 44;
constexpr auto ShowLength = 3s;
constexpr int FloodDatagrams = 100'000;
constexpr platform::Ipv4Address Loopback{127, 0, 0, 1};
constexpr std::uint8_t Group = 0;

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Two frames of every universe, a stage look that differs between them, so every datagram changes
// its block.
std::array<std::vector<std::vector<std::uint8_t>>, 2> Frames() {
  std::array<std::vector<std::vector<std::uint8_t>>, 2> frames;
  for (int frame = 0; frame < 2; ++frame) {
    for (int u = 0; u < Universes; ++u) {
      test::Universe look = test::StageLookUniverse();
      look[0] = static_cast<std::uint8_t>(u);
      look[200] = static_cast<std::uint8_t>(frame);
      frames[static_cast<std::size_t>(frame)].push_back(
          EncodePoolUniverse(Group, static_cast<std::uint8_t>(u), look, true));
    }
  }
  return frames;
}

// Sends from a thread of its own through a plain socket, to the pool group on loopback.
class Sender {
 public:
  Sender() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    in_addr loopback{htonl(Loopback.ToUint32())};
    ::setsockopt(fd_, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    to_.sin_family = AF_INET;
    to_.sin_port = htons(PoolPort);
    to_.sin_addr.s_addr = htonl(PoolGroupAddress(Group).ToUint32());
  }
  ~Sender() { ::close(fd_); }

  // Every universe in turn, as fast as the socket takes them, count datagrams in all.
  void Flood(int count) {
    for (int i = 0; i < count; ++i) Send(frames_[static_cast<std::size_t>(i / Universes % 2)][static_cast<std::size_t>(i % Universes)]);
    done_ = true;
  }

  // Every universe rateHz times a second for the length of the show.
  void Show(int rateHz, std::chrono::seconds length) {
    const auto period = std::chrono::nanoseconds(1s) / rateHz;
    auto next = std::chrono::steady_clock::now();
    const auto end = next + length;
    for (int frame = 0; next < end; ++frame, next += period) {
      for (const auto& datagram : frames_[static_cast<std::size_t>(frame % 2)]) Send(datagram);
      std::this_thread::sleep_until(next + period);
    }
    done_ = true;
  }

  int Sent() const { return sent_; }
  bool Done() const { return done_; }

 private:
  void Send(const std::vector<std::uint8_t>& datagram) {
    if (::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to_), sizeof to_) > 0)
      ++sent_;
  }

  int fd_;
  sockaddr_in to_{};
  const std::array<std::vector<std::vector<std::uint8_t>>, 2> frames_ = Frames();
  std::atomic<int> sent_{0};
  std::atomic<bool> done_{false};
};

// What the receiving thread did while a sender ran.
struct Outcome {
  int Sent = 0;
  int Handled = 0;
  double CpuSeconds = 0;
  double WallSeconds = 0;
};

// Runs the event loop while the sender works, until it is done and nothing more arrives; the loop
// sleeps whenever no datagram waits.
template <class Start>
Outcome Receive(const int& handled, Start start) {
  Sender sender;
  QEventLoop events;
  bool finished = false;
  int seen = -1;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (sender.Done() && handled == seen) finished = true;
    seen = handled;
  });
  check.start(100);
  QElapsedTimer wall;
  wall.start();
  const double cpuStart = ThreadCpuSeconds();
  std::thread thread([&] { start(sender); });
  while (!finished) events.processEvents(QEventLoop::WaitForMoreEvents);
  thread.join();
  return {sender.Sent(), handled, ThreadCpuSeconds() - cpuStart, static_cast<double>(wall.nsecsElapsed()) / 1e9};
}

// The pool protocol with an Out block for each universe, and the count of datagrams it handled.
struct PoolReceiver {
  PoolReceiver() {
    RegisterEthernetDmxTypes();
    pool.SetNetwork(TEtherNetwork{&sockets, Loopback, nullptr});
    pool.CreateOutArea(Universes, 0);
    for (int u = 0; u < Universes; ++u) {
      TDmxBlock& block = *pool.OutArea()->Block(u);
      block.SetGroup(Group);
      block.SetUniverse(static_cast<std::uint16_t>(u));
      block.SetEnabled(true);
    }
    pool.OnDatagram = [this](platform::UdpEndpoint) { ++handled; };
    pool.Open();
  }
  platform::QtUdpSocketFactory sockets;
  TVornPoolProtocol pool;
  int handled = 0;
};

// The reference: a socket on the pool group that reads each datagram and does nothing with it.
struct BareReceiver {
  BareReceiver() {
    socket.SetMulticastInterface(Loopback);
    socket.Bind(platform::Ipv4Address::Any(), PoolPort);
    socket.JoinMulticastGroup(PoolGroupAddress(Group));
    socket.SetDatagramReadyHandler([this] {
      platform::UdpSocket::ReceiveBuffer buffer;
      while (socket.Receive(buffer)) ++handled;
    });
  }
  platform::QtUdpSocket socket;
  int handled = 0;
};

void Report(benchmark::State& state, const Outcome& outcome) {
  state.SetIterationTime(outcome.CpuSeconds);
  state.counters["datagrams"] = outcome.Handled;
  state.counters["lost"] = outcome.Sent - outcome.Handled;
  state.counters["per_cpu_second"] = outcome.Handled / outcome.CpuSeconds;
  state.counters["cpu_share_pct"] = 100.0 * outcome.CpuSeconds / outcome.WallSeconds;
}

void BM_PoolFlood(benchmark::State& state) {
  PoolReceiver receiver;
  for (auto _ : state) Report(state, Receive(receiver.handled, [](Sender& s) { s.Flood(FloodDatagrams); }));
}
BENCHMARK(BM_PoolFlood)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_BareFlood(benchmark::State& state) {
  BareReceiver receiver;
  for (auto _ : state) Report(state, Receive(receiver.handled, [](Sender& s) { s.Flood(FloodDatagrams); }));
}
BENCHMARK(BM_BareFlood)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_PoolShow100x44(benchmark::State& state) {
  PoolReceiver receiver;
  for (auto _ : state) Report(state, Receive(receiver.handled, [](Sender& s) { s.Show(ShowRateHz, ShowLength); }));
}
BENCHMARK(BM_PoolShow100x44)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintFigures(const RatioReporter& reporter) {
  const auto* pool = reporter.Find("BM_PoolFlood/iterations:1/manual_time");
  const auto* bare = reporter.Find("BM_BareFlood/iterations:1/manual_time");
  const auto* show = reporter.Find("BM_PoolShow100x44/iterations:1/manual_time");
  std::printf("\n");
  if (pool && bare) {
    const double ours = pool->counters.at("per_cpu_second");
    const double reference = bare->counters.at("per_cpu_second");
    std::printf("Flood: %.0f datagrams a second of CPU applied to blocks, a bare socket reads %.0f; ratio %.2f "
                "(lost %.0f and %.0f)\n",
                ours, reference, ours / reference, double(pool->counters.at("lost")),
                double(bare->counters.at("lost")));
  }
  if (show) {
    std::printf("100 universes x 44 Hz: %.1f %% of a core (goal <= 5 %%), %.0f of %.0f datagrams lost (goal 0)\n",
                double(show->counters.at("cpu_share_pct")), double(show->counters.at("lost")),
                double(show->counters.at("lost")) + double(show->counters.at("datagrams")));
  }
}

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (kyt::bench::RefusedOutsidePrivateNetwork("bench_pool_receive")) return 2;
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  kyt::bench::PrintFigures(reporter);
  return 0;
}
