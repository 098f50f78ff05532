// "Export..." and "Import..." in the node list's menu: the document written, the import dialog's
// plan, its "Apply" confirmed command by command, and a refused document.
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include <fstream>
#include <sstream>
#include <variant>

#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/node_config_file.h"
#include "scoped_temp_dir.h"
#include "ui/dialogs/import_dialog.h"
#include "ui/main_window/node_config_actions.h"
#include "window_test_support.h"
#include "../test_node_addresses.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;


class NodeConfigWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    OpenWindow();
    // The export chooser and the import chooser return the same path, so an export and a later
    // import share one file. The lambdas capture `this` and read `file` only when a chooser runs.
    window->NodeConfig().SetFileChooser({[this](QWidget*) { return QString::fromStdString(file.string()); },
                                         [this](QWidget*) { return QString::fromStdString(file.string()); }});
    twoPort.Mac = TwoPortMac;
    twoPort.Firmware = 0x01050400;
    twoPort.Ports = {TKytPortRecord{}, TKytPortRecord{}};
    twoPort.Ports[0].Mode = 1;
    twoPort.Name = "Stage";
    twoPort.NodeIp = Ipv4Address(10, 0, 0, 7);
    twoPort.Mask = Ipv4Address(255, 255, 255, 0);
    // The eight-port reply starts as a copy of the two-port one and overrides only its type, MAC,
    // port count and name. It therefore keeps the same firmware, node address and mask, and its
    // first port record keeps Mode 1 because resize preserves the first two records.
    eightPort = twoPort;
    eightPort.Type = KytMessageType::EightPortStatus;
    eightPort.Mac = EightPortMac;
    eightPort.Ports.resize(8);
    eightPort.Name = "Truss";
    Hear(twoPort, Ipv4Address(10, 0, 0, 7));
    Hear(eightPort, Ipv4Address(10, 0, 0, 8));
    // Clearing here leaves only the datagrams a test itself causes in the sent log.
    network.ClearSentLog();
  }

  // Hear injects the encoded reply as if it came from `from` to the node group on the command
  // port. It delivers the reply and processes Qt events, so the collection has updated before Hear
  // returns.
  void Hear(const KytStatusReply& reply, Ipv4Address from) {
    network.Inject({{from, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
    network.DeliverPending();
    QCoreApplication::processEvents();
  }

  // CommandsSent skips datagrams that DecodeCommand does not recognise. It clears the log
  // afterwards, so each call returns only the commands sent since the previous call.
  std::vector<KytCommand> CommandsSent() {
    std::vector<KytCommand> commands;
    for (const auto& datagram : network.SentLog())
      if (const std::optional<KytCommand> command = DecodeCommand(datagram.Bytes)) commands.push_back(*command);
    network.ClearSentLog();
    return commands;
  }

  // The temporary ofstream is destroyed at the end of the statement, which flushes and closes the
  // file before any import reads it.
  void WriteDocument(const std::vector<TNodeConfig>& nodes) { std::ofstream(file) << WriteNodeConfigDocument(nodes); }

  // The plan as the dialog shows it: one line per row, children indented.
  std::vector<std::string> PlanRows(const QTreeWidget& tree) {
    std::vector<std::string> rows;
    for (int n = 0; n < tree.topLevelItemCount(); ++n) {
      const QTreeWidgetItem* node = tree.topLevelItem(n);
      // A node row shows its caption in column 0 and its result in column 3. Column 3 is empty
      // while pending and reads "unchanged" when there is nothing to apply.
      rows.push_back((node->text(0) + " | " + node->text(3)).toStdString());
      for (int c = 0; c < node->childCount(); ++c) {
        const QTreeWidgetItem* row = node->child(c);
        // Child rows show four columns: the setting, its current value, the imported value and the
        // result.
        rows.push_back(("  " + row->text(0) + " | " + row->text(1) + " | " + row->text(2) + " | " + row->text(3)).toStdString());
      }
    }
    return rows;
  }

  QString Message() { return window->findChild<QLabel*>("SetMessage")->text(); }

  platform::testing::ScopedTempDir folder;
  // `file` is declared after `folder` so the temporary folder exists before its path is taken.
  std::filesystem::path file = folder.Path() / "show.json";
  KytStatusReply twoPort;
  KytStatusReply eightPort;
};

// With no node selected, the collection's menu exports every heard node in the order heard.
// Exporting sends no commands.
TEST_F(NodeConfigWindowTest, ExportWritesEveryNodeWhenNoneIsSelected) {
  ChooseFromMenu(window->Boxes(), "Export...");
  const TNodeConfigReadResult read = ReadNodeConfigFile(file);
  ASSERT_TRUE(read.Nodes) << read.Error;
  ASSERT_EQ(read.Nodes->size(), 2u);
  EXPECT_EQ((*read.Nodes)[0].Mac, TwoPortMac);
  EXPECT_EQ((*read.Nodes)[1].Model, KytModel::Kyt8);
  EXPECT_TRUE(Message().startsWith("Exported 2 node(s) to ")) << Message().toStdString();
  EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(NodeConfigWindowTest, ExportFromANodesMenuWritesThatNodeAndImportGivesItsOnlyNodeToTheNodeChosen) {
  // Choosing Export from one node's own menu writes only that node.
  ChooseFromMenu(*window->Boxes().FindByMac(EightPortMac), "Export...");
  const TNodeConfigReadResult read = ReadNodeConfigFile(file);
  ASSERT_TRUE(read.Nodes) << read.Error;
  ASSERT_EQ(read.Nodes->size(), 1u);
  EXPECT_EQ(read.Nodes->front().Mac, EightPortMac);

  TNodeConfig spare = NodeConfigOf(*dynamic_cast<TKytBox*>(window->Boxes().FindByMac(TwoPortMac)));
  // The spare node has a different MAC and name. Importing it from the two-port node's menu still
  // targets that node, so the plan shows only the name change.
  spare.Mac = {0x02, 0x4B, 0x59, 0x10, 0x00, 0x09};
  spare.Name = "Spare";
  WriteDocument({spare});
  ChooseFromMenu(*window->Boxes().FindByMac(TwoPortMac), "Import...");
  ASSERT_TRUE(window->NodeConfig().ImportDialog());
  EXPECT_EQ(PlanRows(*window->NodeConfig().ImportDialog()->Tree()),
            (std::vector<std::string>{window->Boxes().FindByMac(TwoPortMac)->GetCaption() + " | ",
                                      "  name | \"Stage\" | \"Spare\" | "}));
}

TEST_F(NodeConfigWindowTest, ImportShowsThePlanAndApplyConfirmsOneCommandAtATime) {
  // Only the two-port node's name and its second port's universe change, so the eight-port node
  // appears as "unchanged" with no child rows.
  TNodeConfig two = NodeConfigOf(*dynamic_cast<TKytBox*>(window->Boxes().FindByMac(TwoPortMac)));
  const TNodeConfig eight = NodeConfigOf(*dynamic_cast<TKytBox*>(window->Boxes().FindByMac(EightPortMac)));
  const std::string twoCaption = window->Boxes().FindByMac(TwoPortMac)->GetCaption();
  two.Name = "Stage left";
  two.Ports[1].Universe = 9;
  WriteDocument({two, eight});
  ChooseFromMenu(window->Boxes(), "Import...");
  TImportDialog* dialog = window->NodeConfig().ImportDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(PlanRows(*dialog->Tree()), (std::vector<std::string>{
                                            twoCaption + " | ",
                                            "  name | \"Stage\" | \"Stage left\" | ",
                                            "  port 2 universe | 0 | 9 | ",
                                            window->Boxes().FindByMac(EightPortMac)->GetCaption() + " | unchanged",
                                        }));
  // Showing the plan sends nothing; only Apply sends commands.
  EXPECT_TRUE(CommandsSent().empty());

  QTest::mouseClick(dialog->findChild<QPushButton*>("ApplyButton"), Qt::LeftButton);
  // Apply sends just the first command. The next command waits until the node reports the previous
  // change.
  std::vector<KytCommand> sent = CommandsSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(std::get<KytSetNameCommand>(sent[0]).Name, "Stage left");
  twoPort.Name = "Stage left";
  // The node's report of the new name confirms the name row and releases the port settings
  // command.
  Hear(twoPort, Ipv4Address(10, 0, 0, 7));
  sent = CommandsSent();
  ASSERT_EQ(sent.size(), 1u);
  // Ports[1] is the row the plan labels "port 2".
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[0]).Ports[1].Universe, 9);
  EXPECT_EQ(dialog->Tree()->topLevelItem(0)->child(0)->text(TImportDialog::ColumnResult), "confirmed");
  EXPECT_EQ(dialog->Tree()->topLevelItem(0)->child(1)->text(TImportDialog::ColumnResult), "");

  // No report follows the port command within the command timeout, so its row times out and
  // nothing is sent again.
  timers.Advance(kKytCommandTimeout.count());  // the node does not take the universe
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog->Tree()->topLevelItem(0)->child(1)->text(TImportDialog::ColumnResult),
            "timed out: the node did not report it in time");
  EXPECT_EQ(dialog->findChild<QLabel*>("Status")->text(), "Done: 1 confirmed, 0 refused, 1 timed out.");
  EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(NodeConfigWindowTest, ARefusedDocumentIsNamedUnderTheSetRowAndNothingIsSent) {
  TNodeConfig two = NodeConfigOf(*dynamic_cast<TKytBox*>(window->Boxes().FindByMac(TwoPortMac)));
  // A port size of 600 fails the 512 limit while the document is read. No dialog opens, the
  // message names the failing path and nothing is sent.
  two.Ports[0].Size = 600;
  WriteDocument({two});
  ChooseFromMenu(window->Boxes(), "Import...");
  EXPECT_EQ(window->NodeConfig().ImportDialog(), nullptr);
  EXPECT_TRUE(Message().endsWith(": nodes[0].ports[0].size: size 600 is above 512; nothing was sent"))
      << Message().toStdString();
  EXPECT_TRUE(CommandsSent().empty());
}

}  // namespace
}  // namespace kyt::test
