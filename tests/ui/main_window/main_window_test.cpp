// The main window on the in-memory network, with fake timers on a manual clock: nodes appear and
// age in the browser by themselves, and the Set row sends exactly one set-IP datagram or refuses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <fstream>
#include <functional>
#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../kyt/hex_diff.h"
#include "console/announcement.h"
#include "consoles/tamblo_networks.h"
#include "connections/register_connections.h"
#include "dashard/dashard_usb.h"
#include "kyt/kyt_box.h"
#include "platform/dashard_driver.h"
#include "ethernet_dmx/dmx_ether_outputs.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"
#include "midi/midi_port_lists.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/fake_usb_box.h"
#include "platform/fake/manual_clock.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/vorn_browser.h"
#include "ui/images/image_data.h"
#include "ui/main_window/event_log_panel.h"
#include "ui/main_window/kyt_browser_app.h"
#include "scoped_temp_dir.h"
#include "ui/windows/object_windows.h"
#include "usb_dmx/usb_dmx_devices.h"
#include "usb_dmx/vb_midi_ports.h"
#include "usb_dmx/vbox2.h"
#include "window_test_support.h"
#include "../test_node_addresses.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;
using platform::UdpEndpoint;

// TwoPortIp is also the address that Reply writes into every reply; the eight-port node sends from
// its own address while its reply body still holds 10.0.0.7.
constexpr Ipv4Address TwoPortIp{10, 0, 0, 7};
constexpr Ipv4Address EightPortIp{10, 0, 0, 8};

// A reply with default-constructed ports and a fixed firmware value; only the MAC, the type and
// the name vary between the tests.
KytStatusReply Reply(const MacAddress& mac, KytMessageType type, const std::string& name) {
  KytStatusReply reply;
  reply.Type = type;
  reply.Mac = mac;
  reply.Firmware = 0x01050400;
  reply.Ports.resize(static_cast<std::size_t>(PortCountOfStatus(type)));
  reply.Name = name;
  reply.NodeIp = Ipv4Address(10, 0, 0, 7);
  reply.Mask = Ipv4Address(255, 255, 255, 0);
  return reply;
}

// Opens the main window on the fake network, timers and dispatcher of WindowTest and works it as a
// user would: hearing nodes, typing in the Set row and clicking the browser.
class MainWindowTest : public WindowTest {
 protected:
  // A node's status reply on the node group, delivered; then Qt gets to paint.
  void Hear(const KytStatusReply& reply, Ipv4Address from) {
    // Sent from the node's address and command port to the node group on the same port, as a
    // node's status reply arrives.
    network.Inject({{from, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
    network.DeliverPending();
    QCoreApplication::processEvents();
  }

  void AdvanceMs(std::int64_t ms) {
    // Advancing the fake timers fires what is due, and processing events lets the browser repaint
    // what those timers changed.
    timers.Advance(ms);
    QCoreApplication::processEvents();
  }

  TVornBrowser& Browser() { return window->VornBrowser(); }
  TBrowserTree& Tree() { return *Browser().Tree(); }

  // The rows the tree shows, in display order, so expanded children, sorting and filtering all
  // show in the result.
  std::vector<TVornObject*> Rows() {
    std::vector<TVornObject*> rows;
    for (int row = 0; row < Tree().RowCount(); ++row) rows.push_back(Tree().RowAt(row)->Object);
    return rows;
  }

  // The text the browser shows in the node's Status cell.
  std::string StatusCellText(TVornObject* node) {
    TColumndefs* columns = Browser().ColumnSetOf(Browser().FindNode(node));
    for (int column = 0; column < columns->Count(); ++column) {
      const TColumnDef* def = columns->At(column);
      // Picks the column of kind FK_Special with the status field id and asks CellText for it, the
      // same text the browser paints.
      if (def->Descriptor.Kind == FK_Special && def->Descriptor.FieldId == KytField_Status)
        return CellText(node, def, column, TParamsOpt{});
    }
    ADD_FAILURE() << "the node's row has no Status cell";
    return {};
  }

  template <class Widget>
  Widget& Control(const char* name) {
    auto* widget = window->findChild<Widget*>(name);
    // Throws so that a missing control fails the test with its name instead of dereferencing null.
    if (!widget) throw std::runtime_error(std::string("no control named ") + name);
    return *widget;
  }

  void Type(const char* field, const std::string& text) {
    auto& edit = Control<QLineEdit>(field);
    // Cleared first so the new text replaces the old; keyClicks then sends key events, so the
    // field's input handling sees the text as typed.
    edit.clear();
    QTest::keyClicks(&edit, QString::fromStdString(text));
  }

  void FillSetRow(const std::string& mac, const std::array<std::string, 4>& ip) {
    Type("MacAddress", mac);
    // The fourth field's object name is IP4, not Ip4.
    const char* octets[] = {"Ip1", "Ip2", "Ip3", "IP4"};
    for (std::size_t i = 0; i < ip.size(); ++i) Type(octets[i], ip[i]);
  }

  // The column of the node's row with the caption.
  int ColumnOf(TVornObject* node, const std::string& caption) {
    TColumndefs* columns = Browser().ColumnSetOf(Browser().FindNode(node));
    // Also copes with a row that has no column set; returning 0 after the failure lets the test go
    // on.
    for (int column = 0; columns && column < columns->Count(); ++column)
      if (columns->At(column)->Descriptor.Caption == caption) return column;
    ADD_FAILURE() << "the node's row has no column " << caption;
    return 0;
  }

  // Focuses the node's row and clicks the header of the column, as the user sorts the list.
  void ClickHeader(TVornObject* node, const std::string& caption) {
    const int column = ColumnOf(node, caption);
    // Showing the node makes its column set the one in the header, so the click sorts by that
    // column.
    Browser().ShowObject(node);
    QCoreApplication::processEvents();
    QHeaderView* header = Tree().Header();
    // Clicks the middle of the column's header section, found from its viewport position plus half
    // its width.
    const QPoint point(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, point);
  }

  std::vector<std::string> NodeNames() {
    std::vector<std::string> names;
    for (TVornObject* row : Rows())
      if (row && row->Owner() == &window->Boxes()) names.push_back(row->GetName());
    return names;
  }

  void ClickSet() {
    // The log is cleared first, so afterwards it holds only what the Set click sent.
    network.ClearSentLog();
    QTest::mouseClick(&Control<QPushButton>("Button"), Qt::LeftButton);
  }
};

TEST_F(MainWindowTest, OpensTitledWithTheCollectionTheEthernetOutputsMidiUsbDmxAndConsolesAsItsRows) {
  OpenWindow();
  EXPECT_EQ(window->windowTitle(), "KYT2 Set IP utility");
  EXPECT_EQ(Rows(), (std::vector<TVornObject*>{&window->Boxes(), &window->Outputs(), &window->Midi(), &window->UsbDmx(),
                                               &window->Consoles()}));
  // The node collection starts on opening, without any user action.
  EXPECT_TRUE(window->Boxes().Started());
}

TEST_F(MainWindowTest, TheMidiRowHoldsTheDevicesOrSaysWhyThereAreNone) {
  midi.SetInputNames({"Desk"});
  midi.SetOutputNames({"Synth", "Lights"});
  OpenWindow();
  EXPECT_EQ(window->Midi().GetCaption(), "MIDI");
  EXPECT_EQ(window->Midi().Inputs().PortCount(), 1);
  EXPECT_EQ(window->Midi().Outputs().PortCount(), 2);
  window.reset();

  // When MIDI is unavailable the reason is appended to the row's caption and there are no ports.
  midi.SetUnavailable("no ALSA sequencer (/dev/snd/seq) and no JACK server runs");
  OpenWindow();
  EXPECT_EQ(window->Midi().GetCaption(), "MIDI: no ALSA sequencer (/dev/snd/seq) and no JACK server runs");
  EXPECT_EQ(window->Midi().Outputs().PortCount(), 0);
}

// The caption sits left in the tree's main column, right after the indent, as the name of the
// other top-level rows does: a centred one would start half the column further right.
TEST_F(MainWindowTest, TheMidiRowsCaptionStartsAtTheLeftOfItsCell) {
  midi.SetInputNames({"Desk"});
  OpenWindow();
  const QImage image = PaintBrowser();
  // Scans the cell column by column from the end of the indent and returns the offset of the first
  // dark pixel, gray below 100, or -1 when the cell has no text.
  const auto textLeft = [&](TVornObject* row) {
    const QRect cell = CellRect(row, 0);
    const int from = cell.left() + Tree().Indent(Browser().FindNode(row));
    for (int x = from; x <= cell.right(); ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 100) return x - from;
    return -1;
  };
  const int outputs = textLeft(&window->Outputs());
  const int midiRow = textLeft(&window->Midi());
  ASSERT_GE(outputs, 0);
  ASSERT_GE(midiRow, 0);
  // Both captions start the same distance after their indent.
  EXPECT_EQ(midiRow, outputs);
  const TColumnDef& caption = *Browser().ColumnSetOf(Browser().FindNode(&window->Midi()))->At(0);
  EXPECT_EQ(CellText(&window->Midi(), &caption, 0, {}), "MIDI");
}

// A watcher whose arrivals the test makes itself, on a thread of its own as the real one does.
class HandedOverWatcher final : public platform::UsbBoxWatcher {
 public:
  // An empty reason: with this watcher installed the row's caption changes from "no USB access" to
  // "no device found".
  std::string Unavailable() const override { return {}; }
};

TEST_F(MainWindowTest, TheUsbDmxRowListsArrivingBoxesKeepsAPulledOutOneAndTakesItBackAtTheSamePlace) {
  OpenWindow();
  EXPECT_EQ(window->UsbDmx().GetCaption(), "USB DMX: no USB access");
  window.reset();

  platform::UsbArrivalHandler arrive;
  // Keeps the arrival handler the window installs, so the test can call it later as the watcher
  // would.
  openUsbBoxes = [&](platform::UsbIds ids, platform::UsbArrivalHandler handler) {
    EXPECT_FALSE(ids.empty());
    arrive = std::move(handler);
    return std::make_unique<HandedOverWatcher>();
  };
  OpenWindow();
  EXPECT_EQ(window->UsbDmx().GetCaption(), "USB DMX: no device found");
  platform::FakeUsbBox fake({0x4B59, 0x0B02, 1, {0, 0x00030000}, "Truss", false});
  const auto arriveFromAnotherThread = [&](platform::UsbBoxArrival arrival) {
    // Calls the handler on a new thread and joins it, so the window has to pass the arrival over
    // to its own thread.
    std::thread([&] { arrive(std::move(arrival)); }).join();
  };
  const auto runUntil = [&](const std::function<bool()>& condition) {
    // Runs posted work and sleeps 1 ms between tries, up to 5000 tries, then returns the
    // condition's last value.
    for (int i = 0; i < 5000 && !condition(); ++i) {
      dispatcher.RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
  };

  // A box arriving at location "1-2" with an open handle and no error becomes the first row under
  // USB DMX.
  arriveFromAnotherThread({0x4B59, 0x0B02, "1-2", fake.Open(), {}});
  ASSERT_TRUE(runUntil([&] { return window->UsbDmx().SubCount() == 1; }));
  auto* box = dynamic_cast<TVbox2*>(window->UsbDmx().SubAt(0));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(runUntil([&] { return box->GetCaption() == "VornBox Truss, Detected"; })) << box->GetCaption();
  EXPECT_EQ(window->UsbDmx().GetCaption(), "USB DMX");
  // The box's MIDI output becomes the first MIDI output port.
  EXPECT_EQ(window->Midi().Outputs().Port(0), box->MidiOut());
  EXPECT_TRUE(window->EditorWindows().HasEditor(*box));

  fake.Unplug();
  // Unplugging stops the box serving but leaves its row, now marked not detected.
  ASSERT_TRUE(runUntil([&] { return !box->Serving() && box->GetCaption() == "VornBox Truss, Not detected"; }));

  fake.Plug();
  // An arrival at the same location "1-2" is taken by the existing box, which serves again; no
  // second row is made.
  arriveFromAnotherThread({0x4B59, 0x0B02, "1-2", fake.Open(), {}});
  ASSERT_TRUE(runUntil([&] { return box->Serving() && box->IsEnabled(); }));
  EXPECT_EQ(window->UsbDmx().SubCount(), 1);

  // An arrival with no handle and an error adds no row; the error reaches the message under the
  // Set row.
  arriveFromAnotherThread({0x4B59, 0x0B02, "1-3", nullptr, "the USB DMX box at 1-3 cannot be opened: Access denied"});
  ASSERT_TRUE(runUntil([&] { return window->findChild<QLabel*>("SetMessage")->text().contains("Access denied"); }));
  EXPECT_EQ(window->UsbDmx().SubCount(), 1);
}

TEST_F(MainWindowTest, AConsoleHeardAppearsUnderItsNetworkAndItsMenuSwitchesItOn) {
  OpenWindow();
  // The console's announcement on network 1's broadcast channel (loopback's broadcast address).
  const std::uint16_t socket = *console::NetworkChannelSocket(3, 1);
  // A zeroed header followed by the announcement record; only byte 6, the packet type, is set.
  std::vector<std::uint8_t> packet(console::kHeaderSize);
  packet[6] = static_cast<std::uint8_t>(console::PacketType::UnacknowledgedData);
  const auto record = console::EncodeAnnouncement({"Desk", 1, console::kRoleBackup, 0});
  packet.insert(packet.end(), record.begin(), record.end());
  network.Inject({{Ipv4Address(127, 0, 2, 1), console::kGlobalChannelSocket},
                  {Ipv4Address(127, 255, 255, 255), socket}, packet});
  network.DeliverPending();
  TTambloNetworks& consoles = window->Consoles();
  while (consoles.AnnouncementsHeard() == 0) dispatcher.WaitForPending();
  dispatcher.RunPending();
  QCoreApplication::processEvents();

  TTambloNetwork* net = consoles.FindNetwork(1);
  ASSERT_NE(net, nullptr);
  TTambloConn* desk = consoles.FindConn(console::NodeOfIpv4(Ipv4Address(127, 0, 2, 1)));
  ASSERT_NE(desk, nullptr);
  EXPECT_EQ(net->GetCaption(), "Tamblo Net 1");
  EXPECT_EQ(desk->GetCaption(), "Desk as Backup");
  // The console row is only in Rows once the consoles row and its network are expanded.
  window->VornBrowser().Tree()->SetExpanded(window->VornBrowser().FindNode(&consoles), true);
  window->VornBrowser().Tree()->SetExpanded(window->VornBrowser().FindNode(net), true);
  QCoreApplication::processEvents();
  const std::vector<TVornObject*> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), desk), rows.end());

  // The menu's Switch On and Switch Off items set and clear whether the console is wanted.
  ChooseFromMenu(*desk, "Switch On");
  EXPECT_TRUE(desk->Wanted());
  ChooseFromMenu(*desk, "Switch Off");
  EXPECT_FALSE(desk->Wanted());
}

TEST_F(MainWindowTest, NodesHeardOnTheNetworkAppearUnderTheCollectionWithoutAnyAction) {
  OpenWindow();
  Hear(Reply(TwoPortMac, KytMessageType::TwoPortStatus, "Stage left"), TwoPortIp);
  Hear(Reply(EightPortMac, KytMessageType::EightPortStatus, "Truss"), EightPortIp);

  TKytBoxes& boxes = window->Boxes();
  TCustomKytBox* twoPort = boxes.FindByMac(TwoPortMac);
  TCustomKytBox* eightPort = boxes.FindByMac(EightPortMac);
  ASSERT_NE(twoPort, nullptr);
  ASSERT_NE(eightPort, nullptr);
  // Node rows appear right under the collection, in the order heard, before the other top-level
  // rows.
  EXPECT_EQ(Rows(), (std::vector<TVornObject*>{&boxes, twoPort, eightPort, &window->Outputs(), &window->Midi(),
                                               &window->UsbDmx(), &window->Consoles()}));
  EXPECT_EQ(StatusCellText(twoPort), "Alive");
}

TEST_F(MainWindowTest, TheLineUnderTheSetRowTellsWhenTheNodeLimitKeepsANodeOut) {
  OpenWindow();
  // A limit of one node: the first node gets in, the second is left out.
  window->Boxes().SetMaxDiscoveredNodes(1);
  Hear(Reply(TwoPortMac, KytMessageType::TwoPortStatus, "Stage left"), TwoPortIp);
  EXPECT_TRUE(Control<QLabel>("SetMessage").text().isEmpty());

  Hear(Reply(EightPortMac, KytMessageType::EightPortStatus, "Truss"), EightPortIp);
  // The message under the Set row is the collection's node limit warning, and the second node is
  // never added.
  EXPECT_EQ(Control<QLabel>("SetMessage").text().toStdString(), window->Boxes().NodeLimitWarning());
  EXPECT_EQ(window->Boxes().FindByMac(EightPortMac), nullptr);
}

TEST_F(MainWindowTest, ANodeSilentForElevenSecondsShowsNotAliveAndItsCellIsRepainted) {
  OpenWindow();
  // The Status column must be wide enough to be painted, or the paint count below would stay zero.
  window->resize(1000, 400);  // wide enough for the Status column
  Hear(Reply(TwoPortMac, KytMessageType::TwoPortStatus, "Stage left"), TwoPortIp);
  TCustomKytBox* node = window->Boxes().FindByMac(TwoPortMac);
  ASSERT_NE(node, nullptr);
  int statusPaints = 0;
  // Counts each paint of this node's Status cell.
  Browser().OnPaintCell = [&](TVornBrowser&, bool&, TVornObject* object, TSFieldKind kind, std::uint32_t fieldId,
                              const TCellPaintInfo&) {
    if (object == node && kind == FK_Special && fieldId == KytField_Status) ++statusPaints;
  };

  // After 9 s of silence the node still shows Alive; after 2 s more it shows Not Alive.
  AdvanceMs(9'000);
  EXPECT_EQ(StatusCellText(node), "Alive");
  // Reset before the change, so only paints after it are counted.
  statusPaints = 0;
  AdvanceMs(2'000);
  EXPECT_EQ(StatusCellText(node), "Not Alive");
  // The browser's repaint delay must pass before the change is painted.
  AdvanceMs(TVornBrowser::RepaintDelayMs);
  EXPECT_GT(statusPaints, 0) << "the Status cell shows the change without any action";
}

// The event log lists what happens to the nodes; an edit a node ignores is also said under the Set
// row. The log can be narrowed to one node and saved.
TEST_F(MainWindowTest, TheEventLogFollowsANodeThatGoesSilentReturnsAndIgnoresAnEdit) {
  OpenWindow();
  const KytStatusReply stage = Reply(TwoPortMac, KytMessageType::TwoPortStatus, "Stage left");
  Hear(stage, TwoPortIp);
  Hear(Reply(EightPortMac, KytMessageType::EightPortStatus, "Truss"), EightPortIp);
  // Eleven seconds of silence mark both nodes not alive; hearing Stage left again logs it as back.
  AdvanceMs(11'000);  // both fall silent
  Hear(stage, TwoPortIp);
  auto* node = dynamic_cast<TKytBox*>(window->Boxes().FindByMac(TwoPortMac));
  ASSERT_NE(node, nullptr);
  // Universe 5 zero-based, shown as 6.
  const std::uint16_t universe = 5;
  // Edits the universe field of port index 1, named "Port 2" in the log and the message.
  ASSERT_TRUE(EditField(node, true, FK_Word, 0, 0, &universe, KytPortField_Universe + 1));
  // The edited field is marked tentative while the node has not confirmed it.
  EXPECT_TRUE(node->FieldEmphasis(FK_Word, KytPortField_Universe + 1).Tentative);
  // The reply never comes, so after the time-out and the next per-second tick the edit is reported
  // as not taken.
  AdvanceMs(TKytBox::EditTimeoutMs + 1000);
  EXPECT_EQ(Control<QLabel>("SetMessage").text(), "Stage left did not take Port 2: Universe 6.");

  TEventLogPanel& log = window->EventLog();
  log.ShowWaiting();
  std::vector<std::string> stageEvents;
  for (const TLoggedNodeEvent& entry : log.Log().Entries())
    if (entry.Event.Node == "Stage left")
      stageEvents.push_back(std::string(NodeEventKindText(entry.Event.Kind)) + " " + entry.Event.Text);
  // The log holds, in order, appeared, not alive, back, the sent edit and its time-out; only the
  // edit entries carry text.
  EXPECT_EQ(stageEvents, (std::vector<std::string>{"appeared ", "not alive ", "back ", "sent Port 2: Universe 6",
                                                   "timed out Port 2: Universe 6"}));
  EXPECT_EQ(log.RowsShown(), static_cast<int>(log.Log().Entries().size()));

  // The filter also takes a node's MAC in its formatted form; the eight-port node has two entries.
  log.ShowNode(FormatMac(EightPortMac));
  EXPECT_EQ(log.RowsShown(), 2);  // appeared, not alive
  platform::testing::ScopedTempDir folder;
  const std::filesystem::path saved = folder.Path() / "events.log";
  // Replaces the file dialog with the temporary path, so SaveShown writes without asking.
  log.ChooseSaveFile = [&] { return QString::fromStdString(saved.string()); };
  log.SaveShown();
  std::ifstream file(saved);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  // A saved line holds the node's name, its MAC and the event kind, separated by tabs.
  EXPECT_NE(lines[0].find("\tTruss\t02:4B:59:80:00:02\tappeared"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("\tnot alive"), std::string::npos) << lines[1];
}

TEST_F(MainWindowTest, SetSendsExactlyTheSetIpDatagramToTheNodeGroup) {
  OpenWindow();
  // The MAC is typed without separators and in mixed case, which the Set row accepts.
  FillSetRow("02b7e1A0b1C2", {"192", "168", "0", "162"});
  ClickSet();

  const auto& sent = network.SentLog();
  ASSERT_EQ(sent.size(), 1u);
  // The datagram goes to the node group address and the command port.
  EXPECT_EQ(sent[0].Destination, (UdpEndpoint{Ipv4Address(237, 1, 1, 1), 37895}));
  const std::vector<std::uint8_t> expected{
      0x06, 0x00,                          // type 6
      0x02, 0xB7, 0xE1, 0xA0, 0xB1, 0xC2,  // MAC
      0xC0, 0xA8, 0x00, 0xA2,              // 192.168.0.162
      0x00, 0xFF, 0xFF, 0xFF,              // mask 255.255.255.0
      0x02};                               // DHCP mode
  EXPECT_TRUE(BytesEqual(expected, sent[0].Bytes));
  // The message names the MAC in upper case with colons, whatever the typing.
  EXPECT_TRUE(Control<QLabel>("SetMessage").text().startsWith("Sent to 02:B7:E1:A0:B1:C2"));
}

// One refused Set row: the test name suffix, the typed MAC and octets, and the field that must
// have focus afterwards.
struct RefusedRow {
  const char* Name;
  std::string Mac;
  std::array<std::string, 4> Ip;
  const char* FocusedField;
};

class SetRefusalTest : public MainWindowTest, public ::testing::WithParamInterface<RefusedRow> {};

TEST_P(SetRefusalTest, SendsNothingAndSaysWhyInTheWindow) {
  const RefusedRow& c = GetParam();
  OpenWindow();
  FillSetRow(c.Mac, c.Ip);
  ClickSet();

  EXPECT_TRUE(network.SentLog().empty());
  const QString message = Control<QLabel>("SetMessage").text();
  EXPECT_TRUE(message.startsWith("Not sent: ")) << message.toStdString();
  // Focus goes to the field to correct, so the user can retype it at once.
  EXPECT_EQ(window->focusWidget(), &Control<QLineEdit>(c.FocusedField));
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, SetRefusalTest,
    ::testing::Values(RefusedRow{"MacPatternOfTheFirstText", "02b7e1xxxxxx", {"192", "168", "0", "162"}, "MacAddress"},
                      RefusedRow{"FourHexDigits", "02b7", {"192", "168", "0", "162"}, "MacAddress"},
                      RefusedRow{"OctetAbove255", "02b7e1a0b1c2", {"192", "168", "0", "300"}, "Ip1"},
                      RefusedRow{"EmptyOctet", "02b7e1a0b1c2", {"192", "", "0", "1"}, "Ip1"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MainWindowTest, WithoutSocketsTheWindowOpensAndSetSaysNothingWasSent) {
  // The command port cannot be bound, so the collection has no sockets.
  network.RefuseBinds(kKytCommandPort);
  OpenWindow();
  // The window still opens, with the failure named in the collection's row.
  EXPECT_EQ(window->Boxes().GetName(), "Ethernet Vornboxes, initialization failed");
  FillSetRow("02b7e1a0b1c2", {"10", "0", "0", "9"});
  ClickSet();
  EXPECT_TRUE(network.SentLog().empty());
  EXPECT_TRUE(Control<QLabel>("SetMessage").text().startsWith("Not sent: "));
}

TEST_F(MainWindowTest, DoubleClickingANodeRowChangesNothing) {
  OpenWindow();
  Hear(Reply(TwoPortMac, KytMessageType::TwoPortStatus, "Stage left"), TwoPortIp);
  TCustomKytBox* node = window->Boxes().FindByMac(TwoPortMac);
  ASSERT_NE(node, nullptr);
  const std::vector<TVornObject*> rowsBefore = Rows();
  // A quarter of the way across the viewport and two pixels below the node row's top, so both
  // clicks land inside that row.
  const QPoint onNodeRow(Tree().viewport()->width() / 4, *Tree().RowTop(Browser().FindNode(node)) + 2);
  network.ClearSentLog();

  QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, onNodeRow);
  QTest::mouseDClick(Tree().viewport(), Qt::LeftButton, {}, onNodeRow);
  QCoreApplication::processEvents();

  // The click only focuses the node; the double click changes no rows, no name and sends nothing.
  EXPECT_EQ(Browser().FocusedObject(), node);
  EXPECT_EQ(Rows(), rowsBefore);
  EXPECT_EQ(node->GetName(), "Stage left");
  EXPECT_TRUE(network.SentLog().empty());
}

TEST_F(MainWindowTest, TheSetRowStaysBelowTheBrowserAndInsideTheWindowAtAnySize) {
  OpenWindow();
  // The size the window opened at, a larger one and a small one.
  for (const QSize size : {window->size(), QSize(900, 600), QSize(300, 260)}) {
    window->resize(size);
    QCoreApplication::processEvents();
    const QRect browser = Browser().geometry();
    for (const char* name : {"Label1", "MacAddress", "Label2", "Ip1", "IP4", "Button", "SetMessage"}) {
      const QRect control = Control<QWidget>(name).geometry();
      // Every control of the Set row, and the message under it, must lie below the browser and
      // inside the window.
      EXPECT_GT(control.top(), browser.bottom()) << name << " at " << size.width() << "x" << size.height();
      EXPECT_TRUE(window->rect().contains(control)) << name << " at " << size.width() << "x" << size.height();
    }
  }
}


KytStatusReply NamedReply(std::uint8_t last, const std::string& name, Ipv4Address nodeIp) {
  // Only the MAC's last byte changes, so each call is a different node.
  KytStatusReply reply = Reply({0x02, 0x4B, 0x59, 0x10, 0x00, last}, KytMessageType::TwoPortStatus, name);
  reply.NodeIp = nodeIp;
  return reply;
}

TEST_F(MainWindowTest, ClickingAHeaderSortsTheNodesNumbersAsNumbersAndAgainReverses) {
  OpenWindow();
  Hear(NamedReply(1, "Node 10", Ipv4Address(10, 0, 0, 2)), Ipv4Address(10, 0, 0, 2));
  Hear(NamedReply(2, "node 2", Ipv4Address(10, 0, 0, 10)), Ipv4Address(10, 0, 0, 10));
  Hear(NamedReply(3, "Node 9", Ipv4Address(10, 0, 0, 9)), Ipv4Address(10, 0, 0, 9));
  // The first node is used only to reach the node rows' column set.
  TVornObject* first = window->Boxes().SubAt(0);

  ClickHeader(first, "Name");
  // Names sort without regard to case and with their numbers as numbers, so 2 comes before 9 and 9
  // before 10.
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"node 2", "Node 9", "Node 10"}));
  ClickHeader(first, "Name");
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Node 10", "Node 9", "node 2"}));
  ClickHeader(first, "Ip");
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Node 10", "Node 9", "node 2"}));  // .2, .9, .10

  // A node heard later goes to its place in the sorted list; the collection keeps its own order.
  Hear(NamedReply(4, "Node 5", Ipv4Address(10, 0, 0, 5)), Ipv4Address(10, 0, 0, 5));
  // The node heard after sorting takes its place by address, between .2 and .9.
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Node 10", "Node 5", "Node 9", "node 2"}));
  // The collection itself keeps the order of hearing, the new node fourth.
  EXPECT_EQ(window->Boxes().SubAt(3)->GetName(), "Node 5");
}

TEST_F(MainWindowTest, TheFilterBoxKeepsTheMatchingNodesAndJudgesANodeAgainWhenItChanges) {
  OpenWindow();
  Hear(NamedReply(1, "Stage left", Ipv4Address(10, 0, 0, 2)), Ipv4Address(10, 0, 0, 2));
  Hear(NamedReply(2, "Truss", Ipv4Address(10, 0, 0, 3)), Ipv4Address(10, 0, 0, 3));
  Hear(NamedReply(3, "Stage right", Ipv4Address(10, 0, 0, 4)), Ipv4Address(10, 0, 0, 4));

  // The filter matches names without regard to case.
  Type("NodeFilter", "STAGE");
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Stage left", "Stage right"}));
  const std::vector<TVornObject*> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), &window->Midi()), rows.end());  // the other rows stay
  // The filter also matches a node's address.
  Type("NodeFilter", "10.0.0.3");
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Truss"}));

  // The nodes go on reporting while filtered: a renamed node leaves the list, a new match joins it.
  Hear(NamedReply(2, "Truss (spare)", Ipv4Address(10, 0, 0, 3)), Ipv4Address(10, 0, 0, 3));
  Type("NodeFilter", "truss");
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Truss (spare)"}));
  Hear(NamedReply(1, "Truss left", Ipv4Address(10, 0, 0, 2)), Ipv4Address(10, 0, 0, 2));
  // A node renamed to match joins the list while filtered, in the collection's order.
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Truss left", "Truss (spare)"}));
  Hear(NamedReply(5, "Truss new", Ipv4Address(10, 0, 0, 6)), Ipv4Address(10, 0, 0, 6));
  // A new matching node joins; a new node that does not match stays out.
  Hear(NamedReply(6, "Floor", Ipv4Address(10, 0, 0, 7)), Ipv4Address(10, 0, 0, 7));
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Truss left", "Truss (spare)", "Truss new"}));

  Type("NodeFilter", "");
  // An empty filter shows all five nodes again.
  EXPECT_EQ(NodeNames().size(), 5u);
}


TEST_F(MainWindowTest, TheNextStartShowsTheWindowAsItWasLeft) {
  platform::testing::ScopedTempDir folder;
  // Set before OpenWindow, so both windows use the session file in the temporary folder.
  sessionFile = folder.Path() / "Session.ini";
  OpenWindow();
  // A first start opens wide enough for a node's columns, as far as the screen allows.
  EXPECT_GT(window->width(), 600);
  Hear(NamedReply(1, "Stage", Ipv4Address(10, 0, 0, 2)), Ipv4Address(10, 0, 0, 2));
  TVornObject* node = window->Boxes().SubAt(0);
  const int firmware = ColumnOf(node, "Firmware");
  Browser().ShowObject(node);
  QCoreApplication::processEvents();
  // The Firmware column of the node rows is set to 93 pixels, and the zoom, the expansion, the Set
  // row and the size are changed before the window closes.
  Tree().Header()->resizeSection(firmware, 93);
  Browser().SetZoom(120);
  Tree().SetExpanded(Browser().FindNode(&window->Outputs()), true);
  FillSetRow("02:4B:59:10:00:01", {"10", "0", "0", "99"});
  window->resize(640, 480);
  window.reset();

  OpenWindow();
  EXPECT_EQ(window->size(), QSize(640, 480));
  EXPECT_EQ(Browser().Zoom(), 120);
  EXPECT_TRUE(Browser().FindNode(&window->Outputs())->Expanded);
  EXPECT_EQ(Control<QLineEdit>("MacAddress").text(), "02:4B:59:10:00:01");
  EXPECT_EQ(Control<QLineEdit>("IP4").text(), "99");
  Hear(NamedReply(1, "Stage", Ipv4Address(10, 0, 0, 2)), Ipv4Address(10, 0, 0, 2));
  node = window->Boxes().SubAt(0);
  // The column width comes back once a node row exists again.
  EXPECT_EQ(Browser().ColumnSetOf(Browser().FindNode(node))->At(firmware)->Descriptor.Width, 93);
}


TEST_F(MainWindowTest, TheInterfaceChosenInTheWindowTakesTheNodeSocketsAndIsUsedAgainNextTime) {
  platform::testing::ScopedTempDir folder;
  sessionFile = folder.Path() / "Session.ini";
  OpenWindow();
  auto& choice = Control<QComboBox>("InterfaceChoice");
  const platform::InterfaceAddress host = network.InterfaceAddresses().front();
  // The list holds the system's choice and one entry for each interface the fake network reports,
  // here one.
  ASSERT_EQ(choice.count(), 2);
  EXPECT_EQ(choice.itemText(0), "System's choice");
  EXPECT_EQ(choice.itemText(1).toStdString(), host.Name + " \u2014 " + host.Address.ToString());
  EXPECT_EQ(choice.currentIndex(), 0);
  // No interface is chosen on a first start.
  EXPECT_FALSE(window->Boxes().Interface());

  // Emitted by hand because Qt sends activated only for a user's choice.
  emit choice.activated(1);
  // The collection moves to the chosen interface and keeps running.
  EXPECT_EQ(window->Boxes().Interface(), host.Address);
  EXPECT_TRUE(window->Boxes().Started());
  // The nodes are still heard on the sockets that moved.
  Hear(NamedReply(1, "Stage", Ipv4Address(10, 0, 0, 2)), Ipv4Address(10, 0, 0, 2));
  EXPECT_EQ(NodeNames(), (std::vector<std::string>{"Stage"}));

  window.reset();
  OpenWindow();
  EXPECT_EQ(window->Boxes().Interface(), host.Address);
  EXPECT_EQ(Control<QComboBox>("InterfaceChoice").currentIndex(), 1);
}


// A driver library with interfaces 0 and 2 present; it takes every frame sent.
class PresentInterfaces final : public platform::DasHardDriver {
 public:
  // The command number carries the interface index in its hundreds and the command in its last two
  // digits; only presence questions for interfaces 0 and 2 are answered as present, and every
  // other command returns 0.
  std::int32_t Command(std::int32_t command, std::int32_t, std::span<std::uint8_t>) override {
    if (command % 100 != DasHardPresenceCommand) return 0;
    return command / 100 == 0 || command / 100 == 2 ? DasHardPresentAnswer : 0;
  }
};

TEST_F(MainWindowTest, EachDasHardInterfacePresentGetsARowUnderUsbDmxOrTheWindowSaysWhyNone) {
  loadDasHard = [] { return platform::DasHardLoadResult{std::make_shared<PresentInterfaces>(), "libdashard.so", ""}; };
  OpenWindow();
  std::vector<std::string> rows;
  for (int i = 0; i < window->UsbDmx().SubCount(); ++i) rows.push_back(window->UsbDmx().SubAt(i)->GetName());
  // Rows are named from one, so interfaces 0 and 2 are DasHard USB 1 and 3.
  EXPECT_EQ(rows, (std::vector<std::string>{"DasHard USB 1", "DasHard USB 3"}));
  window.reset();

  // A library that fails to load gives no rows, and its error goes into the message under the Set
  // row.
  loadDasHard = [] { return platform::DasHardLoadResult{nullptr, "libdashard.so", "libdashard.so: cannot open"}; };
  OpenWindow();
  EXPECT_EQ(window->UsbDmx().SubCount(), 0);
  EXPECT_EQ(Control<QLabel>("SetMessage").text(), "No DasHard interfaces: libdashard.so: cannot open");
}

}  // namespace
}  // namespace kyt::test
