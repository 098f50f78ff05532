// The browser's context menu on a node row: the node's own entries appear beside the tree's fixed
// ones, and choosing one runs it on the node.
#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <variant>

#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "node_browser_test_support.h"
#include "kyt/kyt_wire.h"
#include "platform/fake/fake_network.h"
#include "ui/browser/vorn_browser.h"

namespace kyt::test {
namespace {

// A fixed MAC, because `Hear` finds the node that the reply makes by the reply's `Mac`.
constexpr MacAddress MenuNodeMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x02};
constexpr platform::Ipv4Address MenuNodeIp{10, 0, 0, 8};

// Each test starts from the browser fixture plus one two-port node named "Stage", heard from
// `MenuNodeIp`.
class NodeContextMenuTest : public NodeBrowserTest {
 protected:
  void SetUp() override {
    NodeBrowserTest::SetUp();
    KytStatusReply reply;
    reply.Type = KytMessageType::TwoPortStatus;
    reply.Mac = MenuNodeMac;
    reply.Ports.resize(2);
    reply.Name = "Stage";
    reply.NodeIp = MenuNodeIp;
    // `Hear` processes events after handling the reply, so the node's row is already in the tree
    // before any test clicks it; it throws if the reply made no node.
    node = &Hear(reply, MenuNodeIp);
    // Clearing the log after the reply is handled lets a test count only the datagrams that a menu
    // entry sends.
    network.ClearSentLog();
  }

  // A right click at a point of the tree's viewport.
  void RightClickAt(const QPoint& point) {
    QWidget* viewport = browser->Tree()->viewport();
    // The event carries both the viewport point and its global position, as a real right click
    // does.
    QContextMenuEvent event(QContextMenuEvent::Mouse, point, viewport->mapToGlobal(point));
    QApplication::sendEvent(viewport, &event);
  }

  void RightClickRowOf(const TVornObject& object) {
    // `RowTop` has no value when the object has no row; the failed `ASSERT_TRUE` then returns from
    // this helper only, so no click is sent.
    const auto top = browser->Tree()->RowTop(browser->FindNode(&object));
    ASSERT_TRUE(top.has_value());
    // Clicks the vertical middle of the row: a row whose top is 40 and whose height is 18 is
    // clicked at y = 49.
    RightClickAt(QPoint(20, *top + browser->Tree()->RowHeight() / 2));
  }

  // Only visible actions count, so an entry that the menu holds but hides reads as absent; the
  // first match is returned.
  QAction* Entry(const QString& caption) {
    for (QAction* action : browser->PopupMenu()->actions())
      if (action->text() == caption && action->isVisible()) return action;
    return nullptr;
  }

  // Hides the popup so that a following click or trigger does not happen while the menu is still
  // shown.
  void TearDownMenu() { browser->PopupMenu()->hide(); }

  TKytBox* node = nullptr;
};

TEST_F(NodeContextMenuTest, NodeRowOffersIdentifyWhichSendsOneIdentifyCommand) {
  RightClickRowOf(*node);
  EXPECT_EQ(browser->FocusedObject(), node);  // the clicked row is focused and selected
  ASSERT_NE(Entry("Collapse All"), nullptr);
  QAction* identify = Entry("Identify");
  ASSERT_NE(identify, nullptr);
  TearDownMenu();

  // The action is triggered after its menu is hidden, so it runs without the popup open.
  identify->trigger();
  ASSERT_EQ(network.SentLog().size(), 1u);
  const std::optional<KytCommand> command = DecodeCommand(network.SentLog().front().Bytes);
  ASSERT_TRUE(command.has_value());
  EXPECT_TRUE(std::holds_alternative<KytIdentifyCommand>(*command));
  EXPECT_EQ(network.SentLog().front().Bytes.at(0), 5);  // the datagram type
}

// Two menus on the same row must leave exactly one "Identify"; hidden actions are counted too, so
// entries left over from the first menu would show here.
TEST_F(NodeContextMenuTest, EntriesOfTheLastMenuAreReplacedNotAccumulated) {
  RightClickRowOf(*node);
  TearDownMenu();
  RightClickRowOf(*node);
  TearDownMenu();
  int identifyEntries = 0;
  for (QAction* action : browser->PopupMenu()->actions()) identifyEntries += action->text() == "Identify" ? 1 : 0;
  EXPECT_EQ(identifyEntries, 1);
}

TEST_F(NodeContextMenuTest, EmptySpaceBuildsTheRootsMenuWithoutNodeEntries) {
  // Two pixels above the viewport's bottom edge, below the only node row, so no node is under the
  // click.
  RightClickAt(QPoint(20, browser->Tree()->viewport()->height() - 2));
  ASSERT_NE(Entry("Collapse All"), nullptr);
  EXPECT_EQ(Entry("Identify"), nullptr);
  EXPECT_NE(Entry("Expand all from this"), nullptr);  // the root has the node below it
  TearDownMenu();
}

// With tree editing off the popup is never shown, not even on a node row.
TEST_F(NodeContextMenuTest, NoMenuWhenTreeEditingIsOff) {
  browser->SetTreeEditAllowed(false);
  RightClickRowOf(*node);
  EXPECT_FALSE(browser->PopupMenu()->isVisible());
}

}  // namespace
}  // namespace kyt::test
