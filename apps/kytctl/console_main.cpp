/*
 * Runs `console list` as a program. The options are read before the Qt application exists, so bad
 * arguments end with ExitBadInput before anything is set up. Then it opens the console link on the
 * chosen interface, starts a TTambloNetworks on the default network numbers, lets the event loop
 * run for the chosen seconds and prints what was heard.
 */
#include "console_main.h"

#include <QCoreApplication>

#include <iostream>
#include <stdexcept>
#include <optional>

#include "console_commands.h"
#include "consoles/register_consoles.h"
#include "ctl_commands.h"
#include "event_wait.h"
#include "model/log_sink.h"
#include "platform/interface_choice.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "sub_command_options.h"

namespace kyt::ctl {

int ConsoleMain(int argc, char** argv, const std::vector<std::string>& args) {
  ConsoleListOptions options;
  try {
    options = ParseConsoleCommandLine(args);
  } catch (const OptionFailure& failure) {
    std::cerr << "kytctl: " << failure.Message << "\n";
    return ExitBadInput;
  }
  QCoreApplication app(argc, argv);
  platform::QtLogSink logSink;
  const TInstalledLogSink installedLogSink(logSink);
  RegisterConsoleTypes();
  platform::QtUdpSocketFactory sockets;
  platform::QtDispatcher dispatcher;
  platform::SteadyClock clock;
  const std::vector<platform::InterfaceAddress> interfaces = sockets.InterfaceAddresses();
  std::optional<platform::Ipv4Address> wanted;
  // Resolved only when --interface was given; without it wanted stays empty and
  // ChooseCarrierInterface decides alone.
  if (!options.InterfaceText.empty() && !(wanted = platform::ResolveInterface(options.InterfaceText, interfaces))) {
    std::cerr << "kytctl: --interface: " << platform::UnknownInterfaceText(options.InterfaceText) << "\n";
    return ExitBadInput;
  }
  const auto chosen = console::ChooseCarrierInterface(interfaces, wanted);
  if (!chosen) {
    std::cerr << "kytctl: no network interface for the console link\n";
    return ExitBadInput;
  }
  console::ConsoleLink link({sockets, dispatcher, clock}, *chosen);
  try {
    // A runtime_error here ends with ExitNotConfirmed rather than ExitBadInput.
    link.Global();
  } catch (const std::runtime_error& failure) {
    std::cerr << "kytctl: " << failure.what() << "\n";
    return ExitNotConfirmed;
  }
  std::vector<std::uint8_t> networksHeard;
  for (std::uint8_t number = 0; number < TTambloNetworks::kDefaultNetworks; ++number) networksHeard.push_back(number);
  Owned<TTambloNetworks> networks = MakeOwned<TTambloNetworks>();
  networks->SetClock(&clock);
  networks->SetNewConsoles({}, true);
  networks->Start(link, networksHeard);
  // The condition never holds, so this always waits the full time, e.g. the default 5 s is 5000
  // ms, while events are handled.
  WaitWithEvents([] { return false; }, options.Seconds * 1000);
  PrintConsoles(*networks, options.Json, std::cout);
  // Released explicitly while the link and clock it was started with still exist.
  networks.reset();
  return ExitOk;
}

}  // namespace kyt::ctl
