// "Edit" on a node row opens the node's setup window over the main one, once per node; the window
// closes by itself when its node is deleted.
#include <gtest/gtest.h>


#include "kyt/kyt_boxes.h"
#include "ui/browser/vorn_browser.h"
#include "ui/frames/kyt_frame.h"
#include "ui/frames/kyt_port_frame.h"
#include "ui/windows/object_windows.h"
#include "window_test_support.h"
#include "../test_node_addresses.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

// The eight-port node answers from this address and also reports it as its own.
constexpr Ipv4Address EightPortNodeIp{10, 0, 0, 8};

class NodeSetupWindowTest : public WindowTest {
 protected:
  // The dynamic_cast to a reference throws std::bad_cast if the box found for the MAC is not a
  // TKytBox.
  TKytBox& HearEightPortNode() {
    KytStatusReply reply;
    reply.Type = KytMessageType::EightPortStatus;
    reply.Mac = EightPortMac;
    reply.Firmware = 0x01050400;
    reply.Ports.resize(8);
    reply.Name = "Truss";
    reply.NodeIp = EightPortNodeIp;
    reply.Mask = Ipv4Address(255, 255, 255, 0);
    network.Inject({{EightPortNodeIp, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
    network.DeliverPending();
    QCoreApplication::processEvents();
    return dynamic_cast<TKytBox&>(*window->Boxes().FindByMac(EightPortMac));
  }
};

TEST_F(NodeSetupWindowTest, EditOnANodeOpensItsSetupWindowOnceAndDeletingTheNodeClosesIt) {
  OpenWindow();
  TKytBox& node = HearEightPortNode();
  // The menu entry's label is built from the node's display caption.
  const QString edit = QString::fromStdString("Edit " + node.DisplayCaption());

  ChooseFromMenu(node, edit);
  QWidget* setup = window->EditorWindows().EditorOf(node);
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->isVisible());
  auto* frame = dynamic_cast<TKytFrame*>(setup->findChild<QWidget*>("KytFrame"));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->Node(), &node);
  EXPECT_EQ(frame->PortFrames().size(), 8u);

  // A second Edit on the same node brings back the existing window instead of opening another, so
  // only one KytFrame exists.
  ChooseFromMenu(node, edit);
  EXPECT_EQ(window->EditorWindows().EditorOf(node), setup);
  EXPECT_EQ(window->findChildren<QWidget*>("KytFrame").size(), 1);

  // The QPointer turns null when the widget is destroyed, so the test can watch the window's
  // deletion without holding a dangling pointer.
  const QPointer<QWidget> watched(setup);
  // Deleting the node detaches the frame at once. The window is only deleted later, after the
  // posted events and the deferred delete have run.
  window->Boxes().DeleteSub(&node, true);
  EXPECT_EQ(frame->Node(), nullptr);
  ASSERT_TRUE(watched);  // closing waits until the notification has been handled
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(watched);
}

}  // namespace
}  // namespace kyt::test
