// kyt2-setip: the window that lists every KYT node on the network and sets a node's IP address.
// Start-up runs in a fixed order: the classes and the title, the picture lists, then the main
// window, which creates the notification layer and the node collection.
#include <QApplication>
#include <QCommandLineParser>

#include <charconv>
#include <iostream>
#include <optional>
#include <string>

#include "connections/register_connections.h"
#include "dashard/register_dashard.h"
#include "ethernet_dmx/outputs_file.h"
#include "kyt/definitions_file.h"
#include "kyt/kyt_boxes.h"
#include "kyt/mac_address.h"
#include "kyt/register_kyt.h"
#include "kyt_version.h"
#include "consoles/register_consoles.h"
#include "midi/register_midi.h"
#include "model/log_sink.h"
#include "platform/dashard/dlopen_dashard_driver.h"
#include "platform/host_info.h"
#include "platform/interface_choice.h"
#include "platform/ipv4_address.h"
#include "platform/libusb/libusb_box_watcher.h"
#include "platform/qt/qsettings_registry.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/qt/qt_timer.h"
#include "platform/qt/qt_udp_socket.h"
#include "platform/rtmidi/rtmidi_backend.h"
#include "platform/steady_clock.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"
#include "ui/main_window/product_title.h"
#include "usb_dmx/register_usb_dmx.h"

namespace {

// The window's size, zoom, open rows, column widths and Set row between runs.
constexpr const char* SessionFileName = "Session.ini";

// A count of nodes from 1 to a million, or none.
std::optional<std::size_t> NodeCount(const std::string& text) {
  // from_chars must consume the whole text, so "12x", "" and " 12" give none, as do 0 and 1000001.
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || count < 1 || count > 1'000'000)
    return std::nullopt;
  return count;
}

// The stored node limit: the value "MaxNodes" of the key "Discovery" in the user's settings.
std::optional<std::size_t> StoredMaxNodes() {
  try {
    const auto stored = kyt::platform::OpenUserRegistry()->Key("Discovery").ReadInteger("MaxNodes");
    // A missing value, zero or a negative value gives none, which leaves the default limit.
    if (stored && *stored > 0) return static_cast<std::size_t>(*stored);
  } catch (const std::exception& error) {
    // Settings that cannot be read only print a warning, and start-up goes on.
    std::cerr << "kyt2-setip: settings not read, the default node limit applies: " << error.what() << "\n";
  }
  return std::nullopt;
}

// Where the DasHard driver library is, when the user said: the value "Library" of the key
// "DasHard" in the user's settings; empty: the usual library names.
std::string StoredDasHardLibrary() {
  try {
    // A missing value reads as empty, which means the library is looked for by its usual names.
    return kyt::platform::OpenUserRegistry()->Key("DasHard").ReadString("Library").value_or("");
  } catch (const std::exception& error) {
    std::cerr << "kyt2-setip: settings not read, the DasHard library is looked for by its usual names: "
              << error.what() << "\n";
    return {};
  }
}

}  // namespace

// The log sink is installed before anything else runs, and the types and product title are set up
// before the window. Every option is checked before the MIDI backend or the window is created, and
// a bad option exits with 2.
int main(int argc, char** argv) {
  using namespace kyt;
  QApplication application(argc, argv);
  platform::QtLogSink logSink;
  // The sink stays installed for all of main; it is declared before the window, so it is released
  // after it.
  const TInstalledLogSink installedLogSink(logSink);
  QApplication::setApplicationName("kyt2-setip");
  QApplication::setApplicationVersion(version::ProductVersion);
  RegisterConnectionTypes();
  RegisterKytTypes();
  RegisterMidiTypes();
  RegisterUsbDmxTypes();
  RegisterDasHardTypes();
  RegisterConsoleTypes();
  ApplyProductTitle(version::ProductName);

  QCommandLineParser parser;
  parser.setApplicationDescription("Lists the KYT nodes on the network and sets a node's IP address.");
  parser.addHelpOption();
  parser.addVersionOption();
  const QCommandLineOption interfaceOption(
      "interface", "The network interface, by its name or IPv4 address (default: the last one chosen in the window, else the system's choice).", "NAME");
  parser.addOption(interfaceOption);
  const QCommandLineOption maxNodesOption(
      "max-nodes", "How many nodes heard on the network are listed (default 4096, or the setting Discovery/MaxNodes).",
      "N");
  parser.addOption(maxNodesOption);
  const QCommandLineOption editOption(
      "edit", "Opens the setup window of the node with this MAC address as soon as it is heard.", "MAC");
  parser.addOption(editOption);
  const QCommandLineOption midiApiOption(
      "midi-api", "The MIDI system: alsa or jack (default: the ALSA sequencer when there is one, else JACK).", "API");
  parser.addOption(midiApiOption);
  // QCommandLineParser::process handles --help and --version itself and exits, and it also exits
  // on an unknown option.
  parser.process(application);

  platform::QtUdpSocketFactory sockets;
  std::optional<platform::Ipv4Address> interface;
  if (parser.isSet(interfaceOption)) {
    const std::string named = parser.value(interfaceOption).toStdString();
    // The name may be an interface name or an IPv4 address, matched against the socket factory's
    // interfaces.
    interface = platform::ResolveInterface(named, sockets.InterfaceAddresses());
    if (!interface) {
      std::cerr << "kyt2-setip: --interface: " << platform::UnknownInterfaceText(named) << "\n";
      return 2;
    }
  }

  std::optional<std::size_t> maxNodes;
  // Without --max-nodes the stored setting applies, if there is one. A given but invalid value
  // ends the program rather than falling back to the setting.
  if (!parser.isSet(maxNodesOption)) {
    maxNodes = StoredMaxNodes();
  } else if (!(maxNodes = NodeCount(parser.value(maxNodesOption).toStdString()))) {
    std::cerr << "kyt2-setip: --max-nodes needs a number of nodes from 1 to 1000000\n";
    return 2;
  }

  std::optional<MacAddress> editedNode;
  // A MAC that cannot be parsed exits. A valid one is acted on only after the window is shown.
  if (parser.isSet(editOption) && !(editedNode = ParseMac(parser.value(editOption).toStdString()))) {
    std::cerr << "kyt2-setip: --edit needs a MAC address such as 02:4B:59:80:00:03\n";
    return 2;
  }

  // Stays Automatic unless --midi-api names alsa or jack.
  auto midiApi = platform::MidiApiChoice::Automatic;
  if (parser.isSet(midiApiOption)) {
    const auto chosen = platform::ParseMidiApiChoice(parser.value(midiApiOption).toStdString());
    if (!chosen) {
      std::cerr << "kyt2-setip: --midi-api needs alsa or jack\n";
      return 2;
    }
    midiApi = *chosen;
  }

  // Declared before the window, so that it outlives the ports the window opens.
  platform::RtMidiBackend midi(midiApi, "kyt2-setip");
  TImagedata imagedata;
  platform::QtDispatcher dispatcher;
  platform::QtTimerFactory timers;
  platform::SteadyClock clock;
  std::optional<std::filesystem::path> definitions;
  std::optional<std::filesystem::path> outputs;
  std::optional<std::filesystem::path> session;
  // Each path is set in turn, so when a lookup throws, that path and the ones after it stay empty
  // and the window runs without keeping them.
  try {
    definitions = DefinitionsFilePath();
    outputs = OutputsFilePath();
    session = platform::ProductConfigFolder() / SessionFileName;
  } catch (const std::exception& error) {
    std::cerr << "kyt2-setip: no settings folder, predefined nodes, Ethernet outputs and the window are not kept: "
              << error.what() << "\n";
  }
  // The DasHard driver is loaded through a callback, so the library setting is read only when the
  // window asks for the driver.
  TKytMainWindow window(imagedata, TAppPlatform{dispatcher, timers, sockets, clock, interface, definitions, maxNodes,
                                                KytReadPacing, outputs, &midi, platform::OpenLibUsbBoxWatcher,
                                                session, [] { return platform::LoadDasHardDriver(StoredDasHardLibrary()); }});
  window.show();
  // The setup window opens only once a node with this MAC address is heard on the network.
  if (editedNode) window.EditNodeWhenHeard(*editedNode);
  return QApplication::exec();
}
