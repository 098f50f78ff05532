// kyt2-setip: the window that lists every KYT node on the network and sets a node's IP address.
// Start-up runs in a fixed order: the classes and the title, the picture lists, then the main
// window, which creates the notification layer and the node collection.
#include <QApplication>
#include <QCommandLineParser>

#include <iostream>
#include <optional>

#include "connections/register_connections.h"
#include "kyt/definitions_file.h"
#include "kyt/register_kyt.h"
#include "kyt_version.h"
#include "model/log_sink.h"
#include "platform/ipv4_address.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/steady_clock.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"
#include "ui/main_window/product_title.h"

int main(int argc, char** argv) {
  using namespace kyt;
  QApplication application(argc, argv);
  platform::QtLogSink logSink;
  const TInstalledLogSink installedLogSink(logSink);
  QApplication::setApplicationName("kyt2-setip");
  QApplication::setApplicationVersion(version::ProductVersion);
  RegisterConnectionTypes();
  RegisterKytTypes();
  ApplyProductTitle(version::ProductName);

  QCommandLineParser parser;
  parser.setApplicationDescription("Lists the KYT nodes on the network and sets a node's IP address.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption interfaceOption(
      "interface", "The multicast interface, named by its address (default: the system's choice).", "IPV4");
  parser.addOption(interfaceOption);
  parser.process(application);

  std::optional<platform::Ipv4Address> interface;
  if (parser.isSet(interfaceOption)) {
    interface = platform::Ipv4Address::Parse(parser.value(interfaceOption).toStdString());
    if (!interface) {
      std::cerr << "kyt2-setip: --interface needs an IPv4 address such as 192.168.0.10\n";
      return 2;
    }
  }

  TImagedata imagedata;
  platform::QtDispatcher dispatcher;
  platform::QtTimerFactory timers;
  platform::QtUdpSocketFactory sockets;
  platform::SteadyClock clock;
  std::optional<std::filesystem::path> definitions;
  try {
    definitions = DefinitionsFilePath();
  } catch (const std::exception& error) {
    std::cerr << "kyt2-setip: no settings folder, predefined nodes are not loaded: " << error.what() << "\n";
  }
  TKytMainWindow window(imagedata, TAppPlatform{dispatcher, timers, sockets, clock, interface, definitions});
  window.show();
  return QApplication::exec();
}
