/*
 * Entry point for `kytctl dmx`. It parses the whole command line before the Qt application exists,
 * so a refused line exits with DmxExitBadInput before anything is opened. It then installs the log
 * sink, registers the Ethernet DMX types, resolves --interface and hands RunDmxCommand a session
 * with Qt sockets and WaitWithEvents.
 */
#include "dmx_main.h"

#include <QCoreApplication>

#include <iostream>

#include "dmx_commands.h"
#include "dmx_options.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "event_wait.h"
#include "model/log_sink.h"
#include "platform/interface_choice.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"

namespace kyt::ctl {

int DmxMain(int argc, char** argv, const std::vector<std::string>& args) {
  const DmxParseResult parsed = ParseDmxCommandLine(args);
  if (!parsed.Parsed) {
    std::cerr << "kytctl: " << parsed.Error << "\n";
    return DmxExitBadInput;
  }
  const DmxOptions& options = *parsed.Parsed;

  // The Qt sockets and the event loop run by WaitWithEvents need this application object.
  QCoreApplication app(argc, argv);
  platform::QtLogSink logSink;
  const TInstalledLogSink installedLogSink(logSink);
  RegisterEthernetDmxTypes();
  platform::QtUdpSocketFactory sockets;
  std::optional<platform::Ipv4Address> interface;
  // Without --interface, the network gets no interface. A typed name or address that matches none
  // of the machine's interface addresses is refused.
  if (options.Interface && !(interface = platform::ResolveInterface(*options.Interface, sockets.InterfaceAddresses()))) {
    std::cerr << "kytctl: --interface: " << platform::UnknownInterfaceText(*options.Interface) << "\n";
    return DmxExitBadInput;
  }
  DmxSession session{TEtherNetwork{&sockets, interface}, WaitWithEvents, std::cout, std::cerr};
  return RunDmxCommand(options, session);
}

}  // namespace kyt::ctl
