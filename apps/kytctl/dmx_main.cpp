#include "dmx_main.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkInterface>

#include <iostream>

#include "dmx_commands.h"
#include "dmx_options.h"
#include "ethernet_dmx/register_ethernet_dmx.h"
#include "event_wait.h"
#include "model/log_sink.h"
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

  QCoreApplication app(argc, argv);
  platform::QtLogSink logSink;
  const TInstalledLogSink installedLogSink(logSink);
  RegisterEthernetDmxTypes();
  if (options.Interface && !QNetworkInterface::allAddresses().contains(QHostAddress(options.Interface->ToUint32()))) {
    std::cerr << "kytctl: --interface: no network interface has the address " << options.Interface->ToString() << "\n";
    return DmxExitBadInput;
  }
  platform::QtUdpSocketFactory sockets;
  DmxSession session{TEtherNetwork{&sockets, options.Interface}, WaitWithEvents, std::cout, std::cerr};
  return RunDmxCommand(options, session);
}

}  // namespace kyt::ctl
