// kytsim: simulated KYT nodes on the loopback network, the test peer and load generator of the
// utility. See SimUsage() for the command line.
#include <sys/resource.h>

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <iostream>
#include <string_view>
#include <variant>
#include <vector>

#include "kyt/kyt_model.h"
#include "kyt_version.h"
#include "node_simulator.h"
#include "pool_simulator.h"
#include "platform/interface_choice.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "sim_options.h"

namespace {

// Commands sent to the node group reach the nodes at most this much later.
constexpr std::chrono::milliseconds kGroupReadPacing{50};

// Every node holds a socket; a default limit of 1,024 open files would stop well short of the
// thousands of nodes a load test asks for.
void RaiseOpenFileLimit(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = kyt::sim::ParseSimOptions(arguments);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "kytsim: " << *error << "\n";
    return 2;
  }
  const auto& options = std::get<kyt::sim::SimOptions>(parsed);
  if (options.Help) {
    std::cout << kyt::sim::SimUsage();
    return 0;
  }
  if (options.Version) {
    std::cout << "kytsim " << kyt::version::ProductVersion << "\n";
    return 0;
  }

  std::ofstream log;
  if (!options.LogFile.empty()) {
    log.open(options.LogFile, std::ios::app);
    if (!log) {
      std::cerr << "kytsim: cannot open the log file " << options.LogFile << "\n";
      return 2;
    }
  }

  // A node socket each, and a pool socket each for nodes with ports on the pool.
  constexpr rlim_t kSpareFiles = 64;
  RaiseOpenFileLimit(2 * static_cast<rlim_t>(options.NodeCount()) + kSpareFiles);

  kyt::platform::QtUdpSocketFactory sockets;
  kyt::platform::QtTimerFactory timers;
  kyt::platform::SteadyClock clock;
  std::optional<kyt::platform::Ipv4Address> interface;
  if (options.Interface &&
      !(interface = kyt::platform::ResolveInterface(*options.Interface, sockets.InterfaceAddresses()))) {
    std::cerr << "kytsim: --interface: " << kyt::platform::UnknownInterfaceText(*options.Interface) << "\n";
    return 2;
  }
  kyt::sim::NodeSimulator::Settings settings;
  settings.IntervalMs = options.IntervalMs;
  settings.MulticastInterface = interface;
  settings.GroupReadPacing = kGroupReadPacing;
  settings.Log = log.is_open() ? &log : nullptr;
  settings.OnError = [](const std::string& error) { std::cerr << "kytsim: " << error << "\n"; };
  kyt::sim::NodeSimulator simulator(kyt::sim::BuildNodeConfigs(options), settings, sockets, timers, clock);

  std::string error;
  if (!simulator.Start(error)) {
    std::cerr << "kytsim: " << error << "\n";
    return 1;
  }
  kyt::sim::PoolSimulator::Settings poolSettings;
  poolSettings.IntervalMs = options.DmxIntervalMs;
  poolSettings.Levels = options.DmxLevels;
  poolSettings.MulticastInterface = interface;
  poolSettings.Log = settings.Log;
  poolSettings.OnError = settings.OnError;
  kyt::sim::PoolSimulator pool(simulator.Nodes(), poolSettings, sockets, timers, clock);
  if (!pool.Start(error)) {
    std::cerr << "kytsim: " << error << "\n";
    return 1;
  }
  for (const auto& node : simulator.Nodes()) {
    std::cout << kyt::ModelName(node.Model()) << ' ' << kyt::FormatMac(node.Mac()) << ' '
              << node.SourceAddress().ToString() << ' ' << node.Name() << '\n';
  }
  std::cout << "ready" << std::endl;

  if (options.DurationMs) {
    QTimer::singleShot(static_cast<int>(*options.DurationMs), &application, &QCoreApplication::quit);
  }
  return application.exec();
}
