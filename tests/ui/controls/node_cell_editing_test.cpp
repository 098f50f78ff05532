// Editing a node's cells in place in the browser: the editor writes through the node, which sends
// the command, and the cell keeps showing what the node last reported until its next reply.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "node_browser_test_support.h"
#include "kyt/kyt_wire.h"
#include "kyt/port_protocols.h"
#include "platform/fake/fake_network.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/edit_link.h"
#include "ui/browser/row_layout.h"
#include "ui/browser/vorn_browser.h"
#include "../test_node_addresses.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

// The protocol value the replies carry for Art-Net, and which a command must carry once Art-Net is
// chosen.
constexpr std::uint8_t ArtNet = 4;

// A full reply of a two-port node whose first port is a DMX output on the protocol, at the universe.
KytStatusReply Reply(std::uint8_t protocol, std::uint16_t universe, const std::string& name = "Stage") {
  // Only port 0 is set. Port 1 keeps default values but still appears in each port-settings
  // command.
  KytStatusReply reply;
  reply.Type = KytMessageType::TwoPortStatus;
  reply.Mac = TwoPortMac;
  reply.Firmware = 0x01050400;
  reply.Ports.resize(2);
  reply.Ports[0].Mode = pmDmxOut;
  reply.Ports[0].Protocol = protocol;
  reply.Ports[0].Universe = universe;
  reply.Name = name;
  reply.NodeIp = NodeIp;
  reply.Mask = Ipv4Address(255, 255, 255, 0);
  return reply;
}

class NodeCellEditingTest : public NodeBrowserTest {
 protected:
  // Every reply is heard from NodeIp, so a later reply updates the node heard before.
  TKytBox& Hear(const KytStatusReply& reply) { return NodeBrowserTest::Hear(reply, NodeIp); }

  // The column of the node's row with this caption.
  int ColumnOf(TKytBox& node, const std::string& caption) {
    // Searches the row's column set by caption. A missing caption throws, so the test fails with
    // that caption named.
    TColumndefs* set = browser->ColumnSetOf(browser->FindNode(&node));
    for (int column = 0; set && column < set->Count(); ++column)
      if (set->At(column)->Descriptor.Caption == caption) return column;
    throw std::runtime_error("the node's row has no column " + caption);
  }

  std::string Cell(TKytBox& node, const std::string& caption) {
    const int column = ColumnOf(node, caption);
    // Reads the cell as the browser would show it, from the node's current data.
    return CellText(&node, browser->ColumnSetOf(browser->FindNode(&node))->At(column), column, {});
  }

  void Focus(TKytBox& node, const std::string& caption) {
    TBrowserTree& tree = *browser->Tree();
    TBrowserNode* row = browser->FindNode(&node);
    ASSERT_NE(row, nullptr);
    // Sets the focus cell and then selects only that row, so keys sent to the tree act on this
    // cell.
    tree.SetFocus(row, ColumnOf(node, caption));
    tree.ClearSelection();
    tree.Select(row, true);
  }

  void Press(Qt::Key key) {
    // processEvents lets any editor the key opens appear before the test looks for it.
    QTest::keyClick(browser->Tree(), key);
    QCoreApplication::processEvents();
  }

  template <class Editor>
  Editor& OpenEditor() {
    // Throws instead of returning null, so a missing editor or an editor of the wrong type fails
    // the test with a message.
    if (!browser->IsEditing()) throw std::runtime_error("no editor opened");
    auto* editor = dynamic_cast<Editor*>(browser->EditLink()->Editor());
    if (!editor) throw std::runtime_error("the editor is of another kind");
    return *editor;
  }

  void TypeInto(QLineEdit& edit, const QString& text) {
    edit.selectAll();
    QTest::keyClicks(&edit, text);
  }

  std::vector<KytCommand> TakeCommands() {
    std::vector<KytCommand> commands;
    // Decodes every datagram sent since the last call, skips those that are not commands, and
    // clears the log. Tests call it once before acting to drop earlier traffic.
    for (const auto& datagram : network.SentLog())
      if (std::optional<KytCommand> command = DecodeCommand(datagram.Bytes)) commands.push_back(*command);
    network.ClearSentLog();
    return commands;
  }

};

TEST_F(NodeCellEditingTest, TheUniverseEditorSendsOneCommandAndTheCellWaitsForTheReply) {
  TKytBox& node = Hear(Reply(ArtNet, 3));
  // The node reports universe 3, and the cell shows 4.
  EXPECT_EQ(Cell(node, "1:Universe"), "4");  // universes count from 1 on screen
  Focus(node, "1:Universe");
  TakeCommands();

  Press(Qt::Key_Return);
  auto& edit = OpenEditor<QLineEdit>();
  EXPECT_EQ(edit.text(), "4");
  TypeInto(edit, "8");
  // The typed 8 is sent as universe 7.
  QTest::keyClick(&edit, Qt::Key_Return);
  QCoreApplication::processEvents();

  EXPECT_FALSE(browser->IsEditing());
  const std::vector<KytCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  const auto* settings = std::get_if<KytPortSettingsCommand>(&sent[0]);
  ASSERT_NE(settings, nullptr);
  // The command carries both ports; the second is unchanged.
  ASSERT_EQ(settings->Ports.size(), 2u);
  EXPECT_EQ(settings->Ports[0].Universe, 7);
  EXPECT_EQ(settings->Mac, TwoPortMac);
  // The cell keeps 4 until the node replies; the reply with universe 7 then shows 8.
  EXPECT_EQ(Cell(node, "1:Universe"), "4");

  Hear(Reply(ArtNet, 7));
  EXPECT_EQ(Cell(node, "1:Universe"), "8");
}

TEST_F(NodeCellEditingTest, AUniverseTheProtocolRefusesSendsNothing) {
  TKytBox& node = Hear(Reply(ArtNet, 3));
  Focus(node, "1:Universe");
  TakeCommands();

  // F2 opens the editor just as Return does.
  Press(Qt::Key_F2);
  auto& edit = OpenEditor<QLineEdit>();
  // The protocol refuses 300, so no command is sent. The editor still closes, and the cell keeps
  // 4.
  TypeInto(edit, "300");
  QTest::keyClick(&edit, Qt::Key_Return);
  QCoreApplication::processEvents();

  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_FALSE(browser->IsEditing());
  EXPECT_EQ(Cell(node, "1:Universe"), "4");
}

TEST_F(NodeCellEditingTest, EscapeWritesNothing) {
  TKytBox& node = Hear(Reply(ArtNet, 3));
  Focus(node, "1:Universe");
  TakeCommands();

  Press(Qt::Key_Return);
  auto& edit = OpenEditor<QLineEdit>();
  TypeInto(edit, "9");
  // Escape closes the editor and drops the typed 9.
  QTest::keyClick(&edit, Qt::Key_Escape);
  QCoreApplication::processEvents();

  EXPECT_FALSE(browser->IsEditing());
  EXPECT_TRUE(TakeCommands().empty());
  EXPECT_EQ(Cell(node, "1:Universe"), "4");
}

TEST_F(NodeCellEditingTest, MovingTheFocusWritesWhatWasTyped) {
  TKytBox& node = Hear(Reply(ArtNet, 3));
  Focus(node, "1:Universe");
  TakeCommands();

  Press(Qt::Key_Return);
  TypeInto(OpenEditor<QLineEdit>(), "2");
  // Moving the focus commits the typed 2, which is sent as universe 1.
  Focus(node, "1:Protocol");
  QCoreApplication::processEvents();

  EXPECT_FALSE(browser->IsEditing());
  const std::vector<KytCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[0]).Ports[0].Universe, 1);
}

TEST_F(NodeCellEditingTest, TheEditorLiesOverTheCellByTheRowsLayout) {
  TKytBox& node = Hear(Reply(ArtNet, 3));
  Focus(node, "1:Universe");
  Press(Qt::Key_Return);
  QWidget& editor = OpenEditor<QLineEdit>();

  TBrowserTree& tree = *browser->Tree();
  TBrowserNode* row = browser->FindNode(&node);
  // The span is in unscrolled row coordinates. The editor sits in the viewport at span.Left minus
  // the horizontal scroll, at the row's top, as wide as the span and one row high.
  const TCellSpan span = ColumnSpan(*browser->ColumnSetOf(row), ColumnOf(node, "1:Universe"), tree.Indent(row),
                                    browser->Zoom());
  EXPECT_EQ(editor.parentWidget(), tree.viewport());
  EXPECT_EQ(editor.geometry(), QRect(span.Left - tree.HorizontalOffset(), *tree.RowTop(row), span.Right - span.Left,
                                     tree.RowHeight()));
  EXPECT_TRUE(editor.isVisible());
}

TEST_F(NodeCellEditingTest, ChoosingAProtocolSendsOneCommandAndClosesTheEditor) {
  // PoolProtocol is shown as "VornNet DMX Pool".
  TKytBox& node = Hear(Reply(PoolProtocol, 3));
  Focus(node, "1:Protocol");
  TakeCommands();

  Press(Qt::Key_Return);
  auto& combo = OpenEditor<QComboBox>();
  const int artNet = combo.findText("Art-Net");
  ASSERT_GE(artNet, 0);
  EXPECT_EQ(combo.currentText(), "VornNet DMX Pool");
  // Choosing Art-Net by index and confirming with Return sends one command. The cell keeps the old
  // protocol until a reply.
  combo.view()->setCurrentIndex(combo.model()->index(artNet, 0));
  QTest::keyClick(combo.view(), Qt::Key_Return);
  QCoreApplication::processEvents();

  EXPECT_FALSE(browser->IsEditing());
  const std::vector<KytCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[0]).Ports[0].Protocol, ArtNet);
  EXPECT_EQ(Cell(node, "1:Protocol"), "VornNet DMX Pool");
}

TEST_F(NodeCellEditingTest, ClosingTheProtocolListWithEscapeSendsNothing) {
  TKytBox& node = Hear(Reply(PoolProtocol, 3));
  Focus(node, "1:Protocol");
  TakeCommands();

  Press(Qt::Key_Return);
  auto& combo = OpenEditor<QComboBox>();
  // Escape on the open list closes the editor and sends no command.
  QTest::keyClick(combo.view(), Qt::Key_Escape);
  QCoreApplication::processEvents();

  EXPECT_FALSE(browser->IsEditing());
  EXPECT_TRUE(TakeCommands().empty());
}

TEST_F(NodeCellEditingTest, TheNameEditorSendsASetNameCommand) {
  TKytBox& node = Hear(Reply(ArtNet, 3, "Stage"));
  Focus(node, "Name");
  TakeCommands();

  Press(Qt::Key_Return);
  auto& edit = OpenEditor<QLineEdit>();
  EXPECT_EQ(edit.text(), "Stage");
  TypeInto(edit, "Booth");
  QTest::keyClick(&edit, Qt::Key_Return);
  QCoreApplication::processEvents();

  const std::vector<KytCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  const auto* rename = std::get_if<KytSetNameCommand>(&sent[0]);
  ASSERT_NE(rename, nullptr);
  EXPECT_EQ(rename->Name, "Booth");
  // The name cell keeps "Stage" until the node replies.
  EXPECT_EQ(Cell(node, "Name"), "Stage");
}

TEST_F(NodeCellEditingTest, ACheckColumnHasNoEditorButEnterTogglesIt) {
  constexpr std::uint8_t AvabIpx = AvabIpxProtocol;
  // A reply on AvabIpxProtocol, whose row the test expects to have the check column "1:O".
  TKytBox& node = Hear(Reply(AvabIpx, 3));
  Focus(node, "1:O");
  TakeCommands();

  // F2 on the check column reports UnknownEditorKindText through OnError, opens no editor and
  // sends nothing.
  Press(Qt::Key_F2);
  EXPECT_EQ(errors, std::vector<std::string>{UnknownEditorKindText});
  EXPECT_FALSE(browser->IsEditing());
  EXPECT_TRUE(browser->Tree()->viewport()->findChildren<QLineEdit*>().empty());
  EXPECT_TRUE(TakeCommands().empty());

  // Return toggles the check column instead: one command, with OffsetMode 1 for port 0.
  Press(Qt::Key_Return);
  const std::vector<KytCommand> sent = TakeCommands();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[0]).Ports[0].OffsetMode, 1);
}

TEST_F(NodeCellEditingTest, CellsNotMarkedEditableOpenNothing) {
  TKytBox& node = Hear(Reply(ArtNet, 3));
  // The Firmware column is not editable, so F2 opens nothing and reports no error.
  Focus(node, "Firmware");
  Press(Qt::Key_F2);
  EXPECT_FALSE(browser->IsEditing());
  EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kyt::test
