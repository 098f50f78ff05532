// consolesim: simulated lighting consoles on the loopback network, the peer of the console link's
// end-to-end tests and benchmarks. See ConsoleSimUsage() for the command line.
#include <QCoreApplication>
#include <QTimer>

#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <variant>
#include <vector>

#include "console_sim_options.h"
#include "consoles/register_consoles.h"
#include "kyt_version.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "simulated_console.h"

// Parses the options and opens the optional log. Then it creates and starts each console in turn,
// listing each one on standard output, prints "ready" and runs the Qt event loop.
int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const auto parsed = kyt::consolesim::ParseConsoleSimOptions(arguments);
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "consolesim: " << *error << "\n";
    // Exits with 2 for a command-line or log-file error and with 1 for a console that cannot
    // start.
    return 2;
  }
  const auto& options = std::get<kyt::consolesim::ConsoleSimOptions>(parsed);
  if (options.Help) {
    std::cout << kyt::consolesim::ConsoleSimUsage();
    return 0;
  }
  if (options.Version) {
    std::cout << "consolesim " << kyt::version::ProductVersion << "\n";
    return 0;
  }
  std::ofstream logFile;
  if (!options.LogFile.empty()) {
    // The file is opened for appending, so repeated runs add to the same file.
    logFile.open(options.LogFile, std::ios::app);
    if (!logFile) {
      std::cerr << "consolesim: cannot open the log file " << options.LogFile << "\n";
      return 2;
    }
  }
  kyt::RegisterConsoleTypes();
  // Without --log, the log gets no stream and every Packet and Event call returns at once. logFile
  // is declared before log and the consoles, so it outlives both.
  kyt::consolesim::ConsoleLog log(logFile.is_open() ? &logFile : nullptr);
  kyt::platform::QtUdpSocketFactory sockets;
  kyt::platform::QtTimerFactory timers;
  kyt::platform::QtDispatcher dispatcher;
  kyt::platform::SteadyClock clock;

  kyt::consolesim::SimulatedConsole::Settings settings;
  settings.AnnounceIntervalMs = options.IntervalMs;
  settings.StreamSize = options.StreamSize;
  settings.StreamIntervalMs = options.StreamIntervalMs;
  settings.Log = &log;
  std::vector<std::unique_ptr<kyt::consolesim::SimulatedConsole>> consoles;
  for (int number = 1; number <= options.Count; ++number) {
    const kyt::consolesim::SimulatedConsole::Config config{
        kyt::consolesim::ConsoleName(options.NameTemplate, number),
        kyt::platform::Ipv4Address(options.BaseIp.ToUint32() + static_cast<std::uint32_t>(number - 1)),
        options.Network, options.Role};
    consoles.push_back(std::make_unique<kyt::consolesim::SimulatedConsole>(
        config, settings, kyt::console::ConsoleLink::Services{sockets, dispatcher, clock}, timers));
    std::string error;
    // A console that fails to start ends the program at once, and the consoles already started are
    // destroyed with the vector.
    if (!consoles.back()->Start(error)) {
      std::cerr << "consolesim: " << error << "\n";
      return 1;
    }
    std::cout << config.Name << ' ' << kyt::console::NodeText(consoles.back()->Node()) << ' '
              << config.Address.ToString() << '\n';
  }
  // std::endl flushes, so a process watching standard output sees "ready" only after every console
  // has started.
  std::cout << "ready" << std::endl;
  if (options.DurationMs) {
    // The duration is cast to int milliseconds for Qt's single-shot timer, which quits the event
    // loop.
    QTimer::singleShot(static_cast<int>(*options.DurationMs), &application, &QCoreApplication::quit);
  }
  const int status = application.exec();
  // Destroys the consoles, and with them their timers and links, before the factories, clock and
  // application they were built on.
  consoles.clear();
  return status;
}
