// kytctl: the scripting face of the node objects. It starts a node collection on the Qt event loop,
// lets it listen, and runs one command through the same objects the window uses.
#include <QCoreApplication>

#include <iostream>
#include <string>
#include <vector>

#include "connections/register_connections.h"
#include "console_main.h"
#include "ctl_commands.h"
#include "ctl_options.h"
#include "dmx_main.h"
#include "event_wait.h"
#include "midi_main.h"
#include "kyt/definitions_file.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"
#include "model/log_sink.h"
#include "platform/interface_choice.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"

int main(int argc, char** argv) {
  using namespace kyt;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The DMX commands work on the Ethernet DMX protocols, not on the node collection.
  if (!args.empty() && args[0] == "dmx") return ctl::DmxMain(argc, argv, args);
  // The MIDI commands work on the system's MIDI devices.
  if (!args.empty() && args[0] == "midi") return ctl::MidiMain(argc, argv, args);
  // The console commands work on the console link.
  if (!args.empty() && args[0] == "console") return ctl::ConsoleMain(argc, argv, args);
  const ctl::ParseResult parsed = ctl::ParseCommandLine(args);
  if (!parsed.Parsed) {
    std::cerr << "kytctl: " << parsed.Error << "\n";
    return ctl::ExitBadInput;
  }
  const ctl::Options& options = *parsed.Parsed;

  QCoreApplication app(argc, argv);
  platform::QtLogSink logSink;
  const TInstalledLogSink installedLogSink(logSink);
  RegisterConnectionTypes();
  RegisterKytTypes();

  platform::SteadyClock clock;
  platform::QtUdpSocketFactory sockets;
  platform::QtTimerFactory timers;
  Owned<TKytBoxes> boxes(Create<TKytBoxes>());
  boxes->SetClock(&clock);
  if (options.MaxNodes) boxes->SetMaxDiscoveredNodes(*options.MaxNodes);
  boxes->OnNodeLimitReached = [&collection = *boxes] {
    std::cerr << "kytctl: " << collection.NodeLimitWarning() << "\n";
  };
  if (options.Command != ctl::Verb::Help && options.Command != ctl::Verb::Version) {
    std::optional<platform::Ipv4Address> interface;
    if (options.Interface && !(interface = platform::ResolveInterface(*options.Interface, sockets.InterfaceAddresses()))) {
      std::cerr << "kytctl: --interface: " << platform::UnknownInterfaceText(*options.Interface) << "\n";
      return ctl::ExitBadInput;
    }
    boxes->Start(TKytNetwork{&sockets, &timers, interface, KytReadPacing});
    if (!boxes->Started()) {
      std::cerr << "kytctl: cannot open the node sockets (ports " << kKytCommandPort << " and " << kKytAnnouncementPort
                << ")\n";
      return ctl::ExitBadInput;
    }
    // Nodes entered by address in the window are polled and addressed here too.
    if (const std::string error = LoadDefinitionsFile(*boxes); !error.empty())
      std::cerr << "kytctl: predefined nodes not loaded: " << error << "\n";
  }

  ctl::Session session{*boxes, ctl::WaitWithEvents, std::cout, std::cerr, &std::cin, &timers};
  return ctl::RunCommand(options, session);
}
