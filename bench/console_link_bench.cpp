// The console link on real sockets over loopback, two endpoints in one process (127.0.0.1 and
// 127.0.3.1), each console connection switched on towards the other:
//   - BM_AcknowledgedPackets: 546-byte data packets queued on a connected data channel, each sent
//     and acknowledged before the next goes; packets a second.
//   - BM_Stream1MB: a 1 MB stream from one connection to the other, in 490-byte chunks, until the
//     far end has put it back together; bytes a second.
//   - BM_BareUdpPingPong: the floor, measured in the same run: one 546-byte datagram to a plain
//     socket whose thread sends a 12-byte answer back, as an acknowledged packet travels.
//
// It opens real sockets, so it runs only inside a private network namespace with loopback alone
// (`make bench` runs it through tools/netns-run); elsewhere it refuses.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench_runner.h"
#include "console/announcement.h"
#include "console/console_payloads.h"
#include "consoles/register_consoles.h"
#include "consoles/tamblo_networks.h"
#include "loopback_only.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"

namespace kyt::bench {
namespace {

constexpr int kPackets = 2000;
constexpr std::size_t kStreamBytes = 1024 * 1024;
constexpr std::uint8_t kNetwork = 1;
constexpr std::uint16_t kStreamKind = 5;

// Runs the Qt event loop (which sends for the workers) until the condition holds.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  QEventLoop events;
  QTimer tick;  // wakes the loop to look at the condition
  tick.start(1);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    events.processEvents(QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// One endpoint: its link, its networks and its connection to the other endpoint.
struct Endpoint {
  Endpoint(platform::Ipv4Address address, platform::Ipv4Address peer, platform::UdpSocketFactory& sockets,
           platform::Dispatcher& dispatcher, const platform::Clock& clock)
      : link({sockets, dispatcher, clock},
             {address, platform::Ipv4Address(255, 0, 0, 0), std::nullopt, true}),
        networks(MakeOwned<TTambloNetworks>()) {
    link.Global();
    networks->SetClock(&clock);
    networks->Start(link, {});
    TTambloNetwork* network = Create<TTambloNetwork>();
    network->Setup(link, kNetwork, 0);
    networks->AddSub(network, false);
    connection = network->AddConn(console::NodeOfIpv4(peer), console::kRoleServer);
    TWOXConnection::Events events;
    events.OnStream = [this](TWOXConnection&, std::uint16_t, const console::CompletedStream&) { ++streams; };
    connection->SetEvents(events);
  }
  ~Endpoint() { networks.reset(); }

  console::ConsoleLink link;
  Owned<TTambloNetworks> networks;
  TTambloConn* connection = nullptr;
  std::atomic<int> streams{0};
};

struct Pair {
  Pair() {
    RegisterConsoleTypes();
    a.connection->SetWanted(true);
    b.connection->SetWanted(true);
    ready = RunUntil([this] { return a.connection->IsConnected() && b.connection->IsConnected(); });
  }

  platform::QtUdpSocketFactory sockets;
  platform::QtDispatcher dispatcher;
  platform::SteadyClock clock;
  Endpoint a{platform::Ipv4Address(127, 0, 0, 1), platform::Ipv4Address(127, 0, 3, 1), sockets, dispatcher, clock};
  Endpoint b{platform::Ipv4Address(127, 0, 3, 1), platform::Ipv4Address(127, 0, 0, 1), sockets, dispatcher, clock};
  bool ready = false;
};

void BM_AcknowledgedPackets(benchmark::State& state) {
  Pair pair;
  if (!pair.ready) {
    state.SkipWithError("the endpoints did not connect");
    return;
  }
  console::TVConnComm& channel = *pair.a.connection->DataChannel();
  const std::uint64_t before = pair.b.connection->GetCounters().Data.Accepted;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // The packets are queued from a thread of their own: the main thread has to keep sending.
    std::thread producer([&channel] {
      for (int i = 0; i < kPackets; ++i) {
        const console::PacketHeader header{channel.NextSequence(), channel.LinkId(), 0, channel.PeerChannel(),
                                           channel.OwnNode()};
        const auto packet = console::EncodeDataPacket(header, {1, 200, 0}, {}, console::kQueuedDataSize);
        while (!channel.QueueSend(packet, 1, 100)) {
        }
      }
    });
    const bool done = RunUntil(
        [&] { return pair.b.connection->GetCounters().Data.Accepted - before >= std::uint64_t{kPackets}; });
    producer.join();
    if (!done) state.SkipWithError("the packets were not all acknowledged");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["packets_per_s"] = benchmark::Counter(kPackets, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AcknowledgedPackets)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Stream1MB(benchmark::State& state) {
  Pair pair;
  if (!pair.ready) {
    state.SkipWithError("the endpoints did not connect");
    return;
  }
  const std::vector<std::uint8_t> stream(kStreamBytes, 0x5A);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    pair.a.connection->SendStream(kStreamKind, 0, stream, 1);
    if (!RunUntil([&] { return pair.b.streams.load() == 1; })) state.SkipWithError("the stream did not arrive");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["bytes_per_s"] = benchmark::Counter(kStreamBytes, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Stream1MB)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A plain socket bound to loopback on a free port.
int BoundSocket(sockaddr_in& address) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return fd;
}

void BM_BareUdpPingPong(benchmark::State& state) {
  sockaddr_in pingAddress{};
  sockaddr_in pongAddress{};
  const int ping = BoundSocket(pingAddress);
  const int pong = BoundSocket(pongAddress);
  std::atomic<bool> stop{false};
  std::thread answerer([&] {
    std::vector<std::uint8_t> buffer(console::kQueuedDataSize);
    const std::vector<std::uint8_t> answer(console::kReplySize, 2);
    while (!stop.load()) {
      if (::recv(pong, buffer.data(), buffer.size(), 0) <= 0) continue;
      ::sendto(pong, answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*>(&pingAddress),
               sizeof pingAddress);
    }
  });
  const std::vector<std::uint8_t> packet(console::kQueuedDataSize, 1);
  std::vector<std::uint8_t> buffer(console::kQueuedDataSize);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kPackets; ++i) {
      ::sendto(ping, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&pongAddress),
               sizeof pongAddress);
      ::recv(ping, buffer.data(), buffer.size(), 0);
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["packets_per_s"] = benchmark::Counter(kPackets, benchmark::Counter::kIsRate);
  stop = true;
  ::sendto(ping, packet.data(), 1, 0, reinterpret_cast<const sockaddr*>(&pongAddress), sizeof pongAddress);
  answerer.join();
  ::close(ping);
  ::close(pong);
}
BENCHMARK(BM_BareUdpPingPong)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void PrintFigures(const RatioReporter& reporter) {
  const auto* packets = reporter.Find("BM_AcknowledgedPackets/iterations:1/manual_time");
  const auto* stream = reporter.Find("BM_Stream1MB/iterations:1/manual_time");
  const auto* floor = reporter.Find("BM_BareUdpPingPong/iterations:1/manual_time");
  if (!floor) return;
  const double floorRate = floor->counters.at("packets_per_s");
  std::printf("\nBare UDP ping-pong: %.0f round trips a second (the floor)\n", floorRate);
  if (packets) {
    const double rate = packets->counters.at("packets_per_s");
    std::printf("Acknowledged packets: %.0f a second, %.2f of the floor\n", rate, rate / floorRate);
  }
  if (stream) {
    const double rate = stream->counters.at("bytes_per_s");
    const double floorBytes = floorRate * console::kChunkDataSize;
    std::printf("1 MB stream: %.0f bytes a second, %.2f of the floor's %.0f (one 490-byte chunk a round trip)\n",
                rate, rate / floorBytes, floorBytes);
  }
}

}  // namespace
}  // namespace kyt::bench

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (kyt::bench::RefusedOutsidePrivateNetwork("bench_console_link")) return 2;
  kyt::bench::RatioReporter reporter;
  if (!kyt::bench::RunBenchmarks(argc, argv, &reporter)) return 1;
  kyt::bench::PrintFigures(reporter);
  return 0;
}
