/*
 * Builds the main window. A top row holds the interface choice and the node filter. Below it, a
 * splitter stacks the object browser over the event log, and at the bottom the Set row sends an IP
 * address to a node by MAC and shows messages. FormCreate places the node collection, Ethernet
 * outputs, MIDI, USB DMX, DasHard adapters and consoles under one root object that the browser
 * shows. InstallEditorWindows then adds the property frames and popup-menu entries. The destructor
 * tears these down in a fixed order so nothing is called after its owner has gone.
 */
#include "ui/main_window/kyt_browser_app.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "dashard/dashard_usb.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "kyt/definitions_file.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "kyt/mac_address.h"
#include "platform/interface_choice.h"
#include "midi/midi_devices.h"
#include "midi/midi_port_lists.h"
#include "ui/browser/vorn_browser.h"
#include "ui/frames/kyt_props_frames.h"
#include "ui/frames/usb_dmx_props_frames.h"
#include "ui/images/image_data.h"
#include "ui/main_window/app_root.h"
#include "ui/main_window/event_log_panel.h"
#include "ui/main_window/interface_choice_box.h"
#include "ui/main_window/node_config_actions.h"
#include "ui/main_window/node_list_filter.h"
#include "ui/main_window/set_ip_row.h"
#include "ui/main_window/window_consoles.h"
#include "ui/main_window/window_session.h"
#include "ui/main_window/window_outputs.h"
#include "ui/props/frame_registry.h"
#include "ui/windows/object_windows.h"
#include "ui/windows/offered_blocks.h"
#include "usb_dmx/usb_dmx_devices.h"
#include "ui/controls/named_label.h"

namespace kyt {
namespace {

// The window's first size and the sizes of the Set row's controls, in pixels; the controls grow
// when the font needs more room.
constexpr QSize FirstClientSize(354, 315);
constexpr QMargins WindowMargins(16, 24, 9, 10);
constexpr int BrowserToSetRow = 20;
constexpr int MacToIpGap = 20;
constexpr int MacWidth = 116;
constexpr int OctetWidth = 33;
constexpr QSize ButtonSize(49, 25);

// The width is the larger of the minimum and the widest expected text plus 12 px for frame and
// margins. This way a larger font widens the field instead of clipping it.
QLineEdit* MakeEdit(QWidget* parent, const char* name, const char* text, int minimumWidth, const char* widestText) {
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  constexpr int FrameAndMargins = 12;
  edit->setFixedWidth(std::max(minimumWidth, edit->fontMetrics().horizontalAdvance(widestText) + FrameAndMargins));
  return edit;
}

// Every column of a node's row sorts the node list when its header is clicked.
int NodeColumnsSortable(TVornObject* object, TLParamDef&, TParamsOpt& options, bool&, std::uint32_t) {
  // Column indices 0 to 63 are marked sortable for any node row, whatever the row's actual column
  // count.
  constexpr int MostNodeColumns = 64;
  if (dynamic_cast<TCustomKytBox*>(object)) {
    options.Sortable.resize(MostNodeColumns);
    std::iota(options.Sortable.begin(), options.Sortable.end(), 0);
  }
  return 0;  // the row's own descriptors follow
}

// Wide enough for an eight-port node's columns, as far as the screen allows.
int WidestNodeRow() {
  constexpr int IndentAndMargins = 80;
  // A throwaway Kyt8 node is built only to read its column widths. The sum of those widths plus 80
  // px gives the width.
  const Owned<TKytBox> prototype = MakeOwned<TKytBox>(KytModel::Kyt8, "00:00:00");
  TLParamDef columns;
  const int count = prototype->GetParamDefs(columns, TParamsOpt{});
  int width = IndentAndMargins;
  // Only as many widths are summed as both the return value and the vector allow.
  for (int i = 0; i < count && i < static_cast<int>(columns.size()); ++i) width += columns[static_cast<std::size_t>(i)].Width;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Without a primary screen, the full width is used.
  return screen ? std::min(width, screen->availableGeometry().width()) : width;
}

}  // namespace

TKytMainWindow::TKytMainWindow(const TImagedata& images, const TAppPlatform& platform, QWidget* parent)
    : TBasicVornAppForm(platform.Dispatcher, platform.Timers, parent),
      vornBrowser_(new TVornBrowser(Notifications().Listeners(), Notifications().StatusList(), platform.Timers, this)) {
  setObjectName("BasicVornAppForm5");
  setWindowTitle(Caption);

  vornBrowser_->SetImages(&images.VornNetImages(), &images.StateImages());
  vornBrowser_->SetWithColumns(true);
  vornBrowser_->OnError = [this](const std::string& message) { ShowMessage(QString::fromStdString(message), true); };
  // Lets eventFilter see double-clicks on the tree's rows.
  vornBrowser_->Tree()->viewport()->installEventFilter(this);
  vornBrowser_->SetOnGetPDef(NodeColumnsSortable);
  nodeFilter_ = new TNodeListFilter(*vornBrowser_, Notifications().Listeners(), this);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(WindowMargins);
  layout->setSpacing(BrowserToSetRow);
  // The log is created without a parent; addWidget on the splitter below makes it a child of the
  // splitter.
  eventLog_ = new TEventLogPanel();
  eventLog_->OnSaveFailed = [this](const QString& message) { ShowMessage(message, true); };
  auto* showLog = new QPushButton("Event log", this);
  showLog->setObjectName("ShowEventLog");
  showLog->setCheckable(true);
  showLog->setChecked(true);
  connect(showLog, &QPushButton::toggled, eventLog_, &QWidget::setVisible);
  splitter_ = new QSplitter(Qt::Vertical, this);
  splitter_->setObjectName("EventLogSplitter");
  splitter_->setChildrenCollapsible(false);
  splitter_->addWidget(vornBrowser_);
  splitter_->addWidget(eventLog_);
  // The browser takes any extra height, and the log keeps its few-row size hint.
  splitter_->setStretchFactor(0, 1);
  splitter_->setStretchFactor(1, 0);
  auto* topRow = new QHBoxLayout;
  topRow->addWidget(nodeFilter_, 1);
  topRow->addWidget(showLog);
  layout->addLayout(topRow);
  layout->addWidget(splitter_, 1);
  layout->addLayout(MakeSetRow());

  // The interface chosen last time is used again unless the command line names one.
  const std::vector<platform::InterfaceAddress> interfaces = platform.Sockets.InterfaceAddresses();
  // A copy is used so a remembered interface can be filled in. An interface named on the command
  // line is already set and wins.
  TAppPlatform chosen = platform;
  if (platform.Session) {
    session_ = std::make_unique<TWindowSession>(*platform.Session);
    if (!chosen.Interface && !session_->RememberedInterface().empty())
      chosen.Interface = platform::ResolveInterface(session_->RememberedInterface(), interfaces);
  }
  // This must run before the interface box is built, because the box needs boxes_ and selects the
  // interface the started collection uses.
  FormCreate(chosen);
  interfaceChoice_ = new TInterfaceChoiceBox(
      interfaces, *boxes_,
      [this](const std::string& name, const std::string& failure) {
        if (session_) session_->RememberInterface(name);
        // An empty failure clears the message and resets its colour, so a successful choice wipes
        // an earlier error.
        ShowMessage(QString::fromStdString(failure), !failure.empty());
      },
      this);
  // Index 0 puts the interface box left of the node filter.
  topRow->insertWidget(0, interfaceChoice_);
  if (interfaces.empty()) ShowMessage(TInterfaceChoiceBox::NoInterface, true);
  // The width is at least the widest node row and the height at least what the layout asks for.
  // For example, a layout hint of 400 px beats the 315 px default.
  const QSize firstSize(std::max(FirstClientSize.width(), WidestNodeRow()),
                        std::max(FirstClientSize.height(), sizeHint().height()));
  resize(firstSize);

  InstallEditorWindows(images, platform);
  // Restoring after resize lets remembered geometry override firstSize, which is passed in for use
  // when nothing is remembered.
  if (session_) session_->Restore(*this, firstSize);
}

TKytMainWindow::~TKytMainWindow() {
  // Saved first, while every widget the session reads still exists.
  if (session_) session_->Save(*this);
  // Callbacks into the window are cut so the teardown below cannot reach this half-destroyed
  // window.
  boxes_->SetNodeDialogs(nullptr);
  boxes_->OnNodeEvent = nullptr;
  // Dropping the watcher stops new arrivals. Resetting the token makes the weak pointers in
  // already posted tasks fail to lock, so those tasks skip UsbBoxArrived.
  usbWatcher_.reset();
  usbToken_.reset();
  StopNotifications();
  // Outputs are destroyed only after StopNotifications has run.
  outputs_.reset();
  // The boxes' MIDI ports sit in the MIDI row's lists: the boxes go while the lists are still there.
  root_->DeleteSub(usbDmx_, false);
  // The browser's menu window stops pointing at editorWindows_ before editorWindows_ is destroyed.
  vornBrowser_->MenuWindow().Windows = nullptr;
  editorWindows_.reset();
  // The filter is the browser's node filter, and the browser refers to the nodes: they go first.
  delete nodeFilter_;
  nodeFilter_ = nullptr;
  delete vornBrowser_;
  vornBrowser_ = nullptr;
}

void TKytMainWindow::FormCreate(const TAppPlatform& platform) {
  root_ = MakeOwned<TAppRoot>();
  boxes_ = Create<TKytBoxes>(false);
  root_->AddSub(boxes_, false);
  boxes_->SetClock(&platform.Clock);
  boxes_->SetNodeDialogs(&nodeDialogs_);
  if (platform.MaxNodes) boxes_->SetMaxDiscoveredNodes(*platform.MaxNodes);
  boxes_->OnNodeLimitReached = [this] { ShowMessage(QString::fromStdString(boxes_->NodeLimitWarning()), true); };
  boxes_->OnNodeEvent = [this](const TNodeEvent& event) { NodeEvent(event); };
  boxes_->Start(TKytNetwork{&platform.Sockets, &platform.Timers, platform.Interface, platform.ReadPacing});
  if (platform.Definitions) {
    // A failed load is only reported; the collection keeps running with no predefined nodes.
    if (const std::string error = LoadDefinitionsFile(*boxes_, *platform.Definitions); !error.empty())
      ShowMessage(QString::fromStdString("Predefined nodes not loaded: " + error), true);
  }
  ShowOutputs(platform);
  ShowMidi(platform);
  ShowUsbDmx(platform);
  ShowDasHard(platform);
  consoles_ = std::make_unique<TWindowConsoles>(
      *root_, TWindowConsoles::Platform{platform.Sockets, platform.Dispatcher, platform.Timers, platform.Clock,
                                        platform.Interface});
  // The root's rows are the top-level rows; the collection's stays open.
  vornBrowser_->ExtraChildren = OfferedBlocks;
  vornBrowser_->SetAsListView(true);
  vornBrowser_->SetRootObject(root_.get());
  vornBrowser_->Tree()->SetExpanded(vornBrowser_->FindNode(boxes_), true);
  // Focusing the collection's row at once gives the header its columns.
  vornBrowser_->ShowObject(boxes_);
}

void TKytMainWindow::ShowOutputs(const TAppPlatform& platform) {
  outputs_ = std::make_unique<TWindowOutputs>(
      *boxes_, TEtherNetwork{&platform.Sockets, platform.Interface, &platform.Clock}, platform.Timers,
      platform.EthernetOutputs, [this](const std::string& message) { ShowMessage(QString::fromStdString(message), true); });
  root_->AddSub(&outputs_->Outputs(), false);
  outputs_->Open();
}

void TKytMainWindow::ShowMidi(const TAppPlatform& platform) {
  midi_ = Create<TMidiDevices>();
  root_->AddSub(midi_, false);
  // The MIDI devices get the AppClosing flag, which StopNotifications sets during teardown.
  midi_->Start(TMidiPlatform{platform.Midi, &platform.Dispatcher, &Notifications().AppClosing(), &platform.Clock});
}

void TKytMainWindow::ShowUsbDmx(const TAppPlatform& platform) {
  usbDmx_ = Create<TUsbDmxDevices>();
  root_->AddSub(usbDmx_, false);
  // An unset variable is read as an empty list of extra IDs.
  const char* extraIds = std::getenv(BoxIdsVariable);
  TBoxModelTable models = BoxModelTable(extraIds ? extraIds : "");
  for (const std::string& entry : models.Rejected)
    ShowMessage(QString("%1: \"%2\" is not vvvv:pppp=model").arg(BoxIdsVariable, QString::fromStdString(entry)), true);
  platform::UsbIds ids;
  for (const TBoxModel& model : models.Models) ids.emplace_back(model.VendorId, model.ProductId);
  usbDmx_->SetSetup(TUsbDmxSetup{std::move(models), &platform.Dispatcher, &midi_->Inputs(), &midi_->Outputs()});
  // Without USB access, the devices are marked unavailable and no watcher or token is made.
  if (!platform.OpenUsbBoxes) {
    usbDmx_->SetUnavailable("no USB access");
    return;
  }
  // The token owns only a pointer to the window. Tasks hold a weak_ptr to it, so the destructor's
  // reset makes them do nothing.
  usbToken_ = std::make_shared<TKytMainWindow*>(this);
  usbWatcher_ = platform.OpenUsbBoxes(
      std::move(ids), [&dispatcher = platform.Dispatcher, token = std::weak_ptr(usbToken_)](platform::UsbBoxArrival arrival) {
        // A task must be copyable: the arrival travels in a shared box.
        auto shared = std::make_shared<platform::UsbBoxArrival>(std::move(arrival));
        // Posting to the dispatcher, whose thread is the main thread, makes UsbBoxArrived run
        // there whatever thread the watcher calls from.
        dispatcher.Post([token, shared] {
          if (const auto window = token.lock()) (*window)->UsbBoxArrived(std::move(*shared));
        });
      });
  usbDmx_->SetUnavailable(usbWatcher_->Unavailable());
}

void TKytMainWindow::ShowDasHard(const TAppPlatform& platform) {
  if (!platform.LoadDasHard) return;
  const platform::DasHardLoadResult loaded = platform.LoadDasHard();
  if (!loaded.Driver) {
    // Said once, and never over a failure reported before it.
    if (setMessage_->text().isEmpty()) ShowMessage(QString::fromStdString("No DasHard interfaces: " + loaded.Problem), false);
    return;
  }
  for (std::uint8_t index = 0; index < DasHardMaxInterfaces; ++index) {
    if (!DasHardInterfacePresent(*loaded.Driver, index)) continue;
    auto* adapter = Create<TDasHardUSB>();
    // Names are numbered from 1, so index 0 becomes "DasHard USB 1".
    adapter->SetName("DasHard USB " + std::to_string(index + 1));
    adapter->SetInterfaceIndex(index);
    adapter->SetServices({loaded.Driver, &platform.Dispatcher, &platform.Clock});
    adapter->SetEnabled(true);
    usbDmx_->Add(adapter);
    adapter->Start();
  }
}

void TKytMainWindow::NodeEvent(const TNodeEvent& event) {
  eventLog_->Add(event);
  // A timeout also reaches the message label, as "<node> did not take <text>."
  if (event.Kind == TNodeEventKind::TimedOut)
    ShowMessage(QString::fromStdString(event.Node + " did not take " + event.Text + "."), true);
}

void TKytMainWindow::UsbBoxArrived(platform::UsbBoxArrival arrival) {
  if (!arrival.Problem.empty()) ShowMessage(QString::fromStdString(arrival.Problem), true);
  usbDmx_->BoxArrived(std::move(arrival));
}

TDmxEtherOutputs& TKytMainWindow::Outputs() const { return outputs_->Outputs(); }

TTambloNetworks& TKytMainWindow::Consoles() const { return consoles_->Networks(); }

void TKytMainWindow::InstallEditorWindows(const TImagedata& images, const TAppPlatform& platform) {
  frames_ = std::make_unique<TFrameRegistry>(
      TFrameContext{Notifications().Listeners(), Notifications().StatusList(), platform.Timers, &images});
  RegisterStandardFrames(*frames_);
  // The lambda captures a copy of the optional path. Saving with no definitions file returns an
  // error text instead of writing.
  RegisterKytFrames(*frames_, [this, path = platform.Definitions]() -> std::string {
    return path ? SaveDefinitionsFile(*boxes_, *path) : "no definitions file is configured";
  });
  RegisterUsbDmxFrames(*frames_);
  editorWindows_ = std::make_unique<TObjectWindows>(*this, *frames_);
  vornBrowser_->MenuWindow().Windows = editorWindows_.get();
  // The collection keeps the generic edit entry off its menu, so the window offers its editor itself,
  // as the same edit command the generic entry would carry out.
  QMenu* menu = vornBrowser_->PopupMenu();
  // This single action, owned by the menu, is reused for every popup; ShowCollectionEditEntry adds
  // it or leaves it out each time.
  editBoxesAction_ = new QAction(menu);
  editBoxesAction_->setObjectName("EditBoxesItem");
  connect(editBoxesAction_, &QAction::triggered, this, [this] {
    TVornMenuItem item;
    item.Command = mcEdit;
    item.Obj = boxes_;
    item.Target = boxes_;
    item.Window = &vornBrowser_->MenuWindow();
    RunMenuItem(item);
  });
  // Slots connected to aboutToShow run in connection order, so the edit entry is placed before the
  // node configuration entries are added.
  connect(menu, &QMenu::aboutToShow, this, [this] { ShowCollectionEditEntry(); });
  nodeConfig_ = std::make_unique<TNodeConfigActions>(*this, *vornBrowser_, *boxes_, Notifications().Listeners(), platform.Timers,
                                                     [this](const QString& text, bool refused) { ShowMessage(text, refused); });
  connect(menu, &QMenu::aboutToShow, this, [this, menu] { nodeConfig_->AddToMenu(*menu); });
}

void TKytMainWindow::EditNodeWhenHeard(const MacAddress& mac) {
  // The timer is a child of the window, so it goes with the window if the node is never heard. It
  // checks every 200 ms.
  auto* waiting = new QTimer(this);
  const auto openWhenHeard = [this, mac, waiting] {
    auto* node = dynamic_cast<TKytBox*>(boxes_->FindByMac(mac));
    // Returning here keeps the timer polling until the node is found with its settings received.
    if (!node || !node->SettingsReceived()) return;
    // deleteLater frees the timer only after this slot returns; stop prevents another timeout
    // before then.
    waiting->deleteLater();
    waiting->stop();
    editorWindows_->OpenEditor(*node, 0);
  };
  connect(waiting, &QTimer::timeout, this, openWhenHeard);
  waiting->start(200);
  // The first check runs at once, so a node already heard opens without waiting 200 ms.
  openWhenHeard();
}

// Placed last, below the entries the browser has just built for the clicked row, unless the row
// already offers the same entry.
void TKytMainWindow::ShowCollectionEditEntry() {
  QMenu* menu = vornBrowser_->PopupMenu();
  // The entry is removed on every show so it never stays from an earlier popup opened on another
  // row.
  menu->removeAction(editBoxesAction_);
  if (vornBrowser_->FocusedObject() != boxes_ || !editorWindows_->HasEditor(*boxes_)) return;
  // Named by the collection's name: its caption also carries the detection state.
  const QString caption = QString::fromStdString("Edit " + boxes_->GetName());
  const QList<QAction*> entries = menu->actions();
  // The entry is left out when the browser already offers one with exactly this text.
  if (std::any_of(entries.begin(), entries.end(), [&](QAction* entry) { return entry->text() == caption; })) return;
  editBoxesAction_->setText(caption);
  menu->addAction(editBoxesAction_);
}

// The labels stand above their fields; the row keeps its shape at the window's bottom left.
QLayout* TKytMainWindow::MakeSetRow() {
  auto* row = new QGridLayout;
  // Horizontal spacing is zero because gaps come from the minimum widths of the empty columns 1
  // and 3.
  row->setHorizontalSpacing(0);
  row->setVerticalSpacing(2);

  row->addWidget(MakeNamedLabel(this, "Label1", "Mac Address"), 0, 0);
  macAddress_ = MakeEdit(this, "MacAddress", "02b7e1xxxxxx", MacWidth, "02:B7:E1:A0:B1:C2");
  row->addWidget(macAddress_, 1, 0);
  row->setColumnMinimumWidth(1, MacToIpGap);

  row->addWidget(MakeNamedLabel(this, "Label2", "IP"), 0, 2);
  auto* octets = new QHBoxLayout;
  octets->setSpacing(1);
  constexpr std::array<const char*, 4> OctetNames{"Ip1", "Ip2", "Ip3", "IP4"};
  constexpr std::array<const char*, 4> OctetTexts{"192", "168", "0", "162"};
  for (std::size_t i = 0; i < ip_.size(); ++i) {
    ip_[i] = MakeEdit(this, OctetNames[i], OctetTexts[i], OctetWidth, "0000");
    octets->addWidget(ip_[i]);
  }
  row->addLayout(octets, 1, 2);

  button_ = new QPushButton("Set", this);
  button_->setObjectName("Button");
  button_->setMinimumSize(ButtonSize);
  connect(button_, &QPushButton::clicked, this, [this] { SendSetIpByMac(); });
  row->setColumnMinimumWidth(3, MacToIpGap / 2);
  row->addWidget(button_, 1, 4);
  // The empty column 5 takes all spare width, holding columns 0 to 4 at the left.
  row->setColumnStretch(5, 1);

  setMessage_ = MakeNamedLabel(this, "SetMessage", "");
  setMessage_->setWordWrap(true);
  constexpr int ReservedMessageLines = 2;  // so that a message does not shift the browser
  setMessage_->setMinimumHeight(ReservedMessageLines * setMessage_->fontMetrics().lineSpacing());
  setMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The message spans all six columns of row 2, under the fields.
  row->addWidget(setMessage_, 2, 0, 1, 6);
  return row;
}

void TKytMainWindow::SendSetIpByMac() {
  TSetIpRowTexts texts;
  texts.Mac = macAddress_->text().toStdString();
  for (std::size_t i = 0; i < ip_.size(); ++i) texts.Ip[i] = ip_[i]->text().toStdString();
  // ReadSetIpRow checks the MAC and the octets. On refusal it gives a message and the field to
  // blame, and no command.
  const TSetIpRowReading reading = ReadSetIpRow(texts);
  if (!reading.Command) {
    ShowMessage(QString::fromStdString(reading.Message), true);
    // Any IP refusal focuses the first octet, whichever octet was wrong.
    QLineEdit* field = reading.Refused == TSetIpRowField::Mac ? macAddress_ : ip_[0];
    field->setFocus();
    field->selectAll();
    return;
  }
  const KytSetIpCommand& command = *reading.Command;
  // The command is not sent when the node sockets are not open.
  if (!boxes_->SetIpByMac(command)) {
    ShowMessage("Not sent: the node sockets are not open.", true);
    return;
  }
  // The first arg call fills %1 to %3 with the MAC, address and mask; the chained one fills %4
  // with the DHCP mode.
  ShowMessage(QString("Sent to %1: address %2, mask %3, DHCP mode %4.")
                     .arg(QString::fromStdString(FormatMac(command.Mac)),
                          QString::fromStdString(command.Ip.ToString()),
                          QString::fromStdString(command.Mask.ToString()))
                     .arg(command.DhcpMode),
                 false);
}

void TKytMainWindow::ShowMessage(const QString& text, bool refused) {
  setMessage_->setText(text);
  // Refused messages are red. An empty style sheet restores the default colour.
  setMessage_->setStyleSheet(refused ? "color: #b00000;" : "");
}

bool TKytMainWindow::eventFilter(QObject* watched, QEvent* event) {
  // vornBrowser_ is checked because the destructor sets it to null.
  if (event->type() == QEvent::MouseButtonDblClick && vornBrowser_ && watched == vornBrowser_->Tree()->viewport()) {
    OpenDoubleClickedNode(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  // The event always passes on to the base class, so the double-click still reaches the tree.
  return TBasicVornAppForm::eventFilter(watched, event);
}

// A double click on the focused node's row opens that node; a node has no window of its own, so
// opening it does nothing.
void TKytMainWindow::OpenDoubleClickedNode(const QPoint& viewportPos) {
  TBrowserTree* tree = vornBrowser_->Tree();
  TBrowserNode* node = tree->NodeAtY(viewportPos.y());
  // Only a double-click on the row that is already focused opens anything; a click on empty space
  // finds no node.
  if (!node || node != tree->FocusedNode()) return;
  if (auto* box = dynamic_cast<TCustomKytBox*>(vornBrowser_->FocusedObject())) box->ShowWindow(0);
}

}  // namespace kyt
