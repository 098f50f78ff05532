#pragma once
// The utility's main window: every KYT node on the network, live, the Ethernet outputs with the
// DMX they receive and the MIDI ports, as the three top-level rows of one browser, and the Set row that gives the node
// with a typed MAC address a new IP address.
#include <array>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <optional>

#include "kyt/mac_address.h"
#include "kyt/node_events.h"
#include "model/sobject.h"
#include "platform/dashard_driver.h"
#include "platform/ipv4_address.h"
#include "platform/usb_box_watcher.h"
#include "ui/dialogs/node_set_ip_dialog.h"
#include "ui/main_window/basic_app_form.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

namespace kyt {

namespace platform {
class Clock;
class MidiBackend;
class UdpSocketFactory;
}  // namespace platform

class TAppRoot;
class TFrameRegistry;
class TObjectWindows;
class TDmxEtherOutputs;
class TEventLogPanel;
class TImagedata;
class TKytBoxes;
class TMidiDevices;
class TInterfaceChoiceBox;
class TNodeConfigActions;
class TNodeListFilter;
class TUsbDmxDevices;
class TTambloNetworks;
class TVornBrowser;
class TWindowConsoles;
class TWindowSession;
class TWindowOutputs;

// What the window takes from the platform: production passes Qt's, the tests fake ones.
struct TAppPlatform {
  platform::Dispatcher& Dispatcher;
  platform::TimerFactory& Timers;
  platform::UdpSocketFactory& Sockets;
  const platform::Clock& Clock;
  std::optional<platform::Ipv4Address> Interface;  // multicast interface; none: the system's choice
  // The user's definitions file of predefined nodes; none: start without predefined nodes.
  std::optional<std::filesystem::path> Definitions;
  // How many nodes heard on the network are listed; none: the collection's default.
  std::optional<std::size_t> MaxNodes;
  // How long replies gather after a read before the next (TKytNetwork::ReadPacing); 0: none.
  std::chrono::milliseconds ReadPacing{0};
  // The user's file of Ethernet outputs; none: start with the pool alone and keep nothing.
  std::optional<std::filesystem::path> EthernetOutputs;
  // The MIDI devices shown under the "MIDI" row; none: the row says there is no MIDI system.
  platform::MidiBackend* Midi = nullptr;
  // Finds the USB DMX boxes shown under the "USB DMX" row; none: the row says there is no USB access.
  platform::UsbBoxWatcherFactory OpenUsbBoxes{};
  // Where the window keeps its size, zoom, open rows, column widths and Set row between runs;
  // none: it keeps nothing and opens as on a first start.
  std::optional<std::filesystem::path> Session;
  // Loads the DasHard driver library, whose interfaces join the "USB DMX" row; none: no DasHard.
  platform::DasHardLoader LoadDasHard{};
};

// The window keeps "BasicVornAppForm5" as its object name, and its controls their original names.
class TKytMainWindow final : public TBasicVornAppForm {
 public:
  static constexpr const char* Caption = "KYT2 Set IP utility";

  // The picture lists exist before the window and outlive it.
  TKytMainWindow(const TImagedata& images, const TAppPlatform& platform, QWidget* parent = nullptr);
  ~TKytMainWindow() override;

  TVornBrowser& VornBrowser() const { return *vornBrowser_; }
  TKytBoxes& Boxes() const { return *boxes_; }
  TDmxEtherOutputs& Outputs() const;
  TMidiDevices& Midi() const { return *midi_; }
  TUsbDmxDevices& UsbDmx() const { return *usbDmx_; }
  TTambloNetworks& Consoles() const;
  // The windows "Edit" and "Explore" open.
  TObjectWindows& EditorWindows() const { return *editorWindows_; }
  // The node events of the session, below the browser.
  TEventLogPanel& EventLog() const { return *eventLog_; }
  // "Export..." and "Import..." of the node list's menu.
  TNodeConfigActions& NodeConfig() const { return *nodeConfig_; }
  // Opens the setup window of the node with the MAC address as soon as the node has reported its
  // settings (at once when it has already).
  void EditNodeWhenHeard(const MacAddress& mac);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate(const TAppPlatform& platform);
  QLayout* MakeSetRow();
  // The Set button: sends the Set row's set-IP command, or says why it is not sent.
  void SendSetIpByMac();
  void OpenDoubleClickedNode(const QPoint& viewportPos);
  void ShowMessage(const QString& text, bool refused);
  void InstallEditorWindows(const TImagedata& images, const TAppPlatform& platform);
  void ShowCollectionEditEntry();
  void ShowOutputs(const TAppPlatform& platform);
  void ShowMidi(const TAppPlatform& platform);
  void ShowUsbDmx(const TAppPlatform& platform);
  // Adds a row for every DasHard interface the driver library reports present.
  void ShowDasHard(const TAppPlatform& platform);
  void UsbBoxArrived(platform::UsbBoxArrival arrival);
  // Logs a node event; an edit the node did not take is also said under the Set row.
  void NodeEvent(const TNodeEvent& event);

  // Holds the console link the consoles' row (owned by the root) uses: declared before the root,
  // so it goes after it.
  std::unique_ptr<TWindowConsoles> consoles_;
  // The tree's invisible root, owning the node collection and the Ethernet outputs.
  Owned<TAppRoot> root_;
  TKytBoxes* boxes_ = nullptr;
  TMidiDevices* midi_ = nullptr;  // owned by the root
  TUsbDmxDevices* usbDmx_ = nullptr;  // owned by the root
  // Reports boxes on its own thread; each arrival is posted with the token, which goes before the
  // row does, so that a late arrival finds no window.
  std::unique_ptr<platform::UsbBoxWatcher> usbWatcher_;
  std::shared_ptr<TKytMainWindow*> usbToken_;
  // Refers to the collection and the outputs: declared after the root, so it goes first.
  std::unique_ptr<TWindowOutputs> outputs_;
  // The frames the editor and browser windows show; the windows refer to the objects and the
  // frames: declared after both, so they go first.
  std::unique_ptr<TFrameRegistry> frames_;
  std::unique_ptr<TObjectWindows> editorWindows_;
  // Refers to the collection and the listeners: declared after the root, so it goes first.
  std::unique_ptr<TNodeConfigActions> nodeConfig_;
  QAction* editBoxesAction_ = nullptr;
  TVornBrowser* vornBrowser_;
  TNodeListFilter* nodeFilter_ = nullptr;
  QSplitter* splitter_ = nullptr;  // the browser above the event log
  TEventLogPanel* eventLog_ = nullptr;
  TInterfaceChoiceBox* interfaceChoice_ = nullptr;
  std::unique_ptr<TWindowSession> session_;
  QLineEdit* macAddress_ = nullptr;
  std::array<QLineEdit*, 4> ip_{};
  QPushButton* button_ = nullptr;
  QLabel* setMessage_ = nullptr;
  // Given to the collection, so that running a node's "Ip" cell opens the dialog over this window.
  TWindowNodeDialogs nodeDialogs_{*this};
};

}  // namespace kyt
