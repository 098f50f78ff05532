// Running a node's "Ip" cell in the main window on the in-memory network: the "Set IP" dialog
// opens over the window filled from the node, and "Ok" sends exactly one set-IP command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../../kyt/hex_diff.h"
#include "connections/register_connections.h"
#include "kyt/kyt_box.h"
#include "kyt/kyt_boxes.h"
#include "kyt/register_kyt.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "ui/browser/cell_text.h"
#include "ui/browser/vorn_browser.h"
#include "ui/dialogs/set_ip_dialog.h"
#include "ui/images/image_data.h"
#include "ui/main_window/kyt_browser_app.h"
#include "window_test_support.h"
#include "../test_node_addresses.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;
using platform::UdpEndpoint;


// SetUp only opens the window; each test hears its own two-port node.
class SetIpDialogInWindowTest : public WindowTest {
 protected:
  void SetUp() override { OpenWindow(); }

  // The node answers from 10.0.0.7 with its own address, mask 255.255.255.0 and the DHCP mode.
  TKytBox& HearNode(std::uint8_t dhcpMode) {
    KytStatusReply reply;
    reply.Type = KytMessageType::TwoPortStatus;
    reply.Mac = TwoPortMac;
    reply.Firmware = 0x01050400;
    reply.Ports.resize(2);
    reply.Name = "Stage left";
    reply.NodeIp = NodeIp;
    reply.Mask = Ipv4Address(255, 255, 255, 0);
    reply.DhcpMode = dhcpMode;
    network.Inject({{NodeIp, kKytCommandPort}, {kKytNodeGroup, kKytCommandPort}, EncodeStatusReply(reply)});
    network.DeliverPending();
    QCoreApplication::processEvents();
    auto* node = dynamic_cast<TKytBox*>(window->Boxes().FindByMac(TwoPortMac));
    // Throwing here fails the test instead of dereferencing a missing node.
    if (!node) throw std::runtime_error("the node was not heard");
    return *node;
  }

  // ColumnOf finds the special column with the given field id in the node row's column set. It
  // throws if that column is absent.
  int ColumnOf(TVornObject* node, int fieldId) {
    TColumndefs* columns = Browser().ColumnSetOf(Browser().FindNode(node));
    for (int column = 0; column < columns->Count(); ++column) {
      const TColumnDef* def = columns->At(column);
      if (def->Descriptor.Kind == FK_Special && def->Descriptor.FieldId == fieldId) return column;
    }
    throw std::runtime_error("the node's row has no such column");
  }

  std::string StatusCellText(TVornObject* node) {
    const int column = ColumnOf(node, KytField_Status);
    // The status cell is rendered as the browser would render it with default parameters.
    return CellText(node, Browser().ColumnSetOf(Browser().FindNode(node))->At(column), column, TParamsOpt{});
  }

  // Presses Enter on the node's Ip cell; `operate` works the dialog while it is open, and has to
  // close it. Returns whether the dialog opened.
  bool RunIpCell(TVornObject* node, const std::function<void(TSetIpCheck&)>& operate) {
    bool opened = false;
    // The zero-delay timer is queued before Return is pressed. While the modal dialog runs its own
    // event loop, the timer fires inside it and finds the dialog. If `operate` leaves the dialog
    // open, the timer records a failure and rejects the dialog so the test cannot hang.
    QTimer::singleShot(0, window.get(), [&] {
      auto* dialog = dynamic_cast<TSetIpCheck*>(QApplication::activeModalWidget());
      if (!dialog) return;
      opened = true;
      operate(*dialog);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the dialog stayed open";
        dialog->reject();
      }
    });
    // Clearing first leaves in the log only the datagrams that the dialog sends.
    network.ClearSentLog();
    Browser().Tree()->SetFocus(Browser().FindNode(node), ColumnOf(node, KytField_Ip));
    QTest::keyClick(Browser().Tree(), Qt::Key_Return);
    QCoreApplication::processEvents();  // without a dialog, the timer runs here and finds none
    return opened;
  }

  template <class Widget>
  static Widget& Control(TSetIpCheck& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no control named ") + name);
    return *widget;
  }

  TVornBrowser& Browser() { return window->VornBrowser(); }
};

TEST_F(SetIpDialogInWindowTest, OkSendsOneSetIpDatagramWithTheTypedAddressAndTheNodeReboots) {
  TKytBox& node = HearNode(0);
  ASSERT_EQ(StatusCellText(&node), "Alive");

  std::vector<std::string> shownFields;
  const bool opened = RunIpCell(&node, [&](TSetIpCheck& dialog) {
    EXPECT_EQ(dialog.parentWidget(), window.get());
    for (int field = 1; field <= 8; ++field)
      shownFields.push_back(Control<QLineEdit>(dialog, QString("MaskEdit%1").arg(field).toUtf8()).text().toStdString());
    auto& lastOctet = Control<QLineEdit>(dialog, "MaskEdit4");
    lastOctet.clear();
    QTest::keyClicks(&lastOctet, "42");
    // The node reported DHCP mode 0, so this click turns the DHCP check on before Button1 confirms
    // the dialog.
    QTest::mouseClick(&Control<QCheckBox>(dialog, "DHCP"), Qt::LeftButton);
    QTest::mouseClick(&Control<QPushButton>(dialog, "Button1"), Qt::LeftButton);
  });
  ASSERT_TRUE(opened);
  EXPECT_EQ(shownFields, (std::vector<std::string>{"10", "0", "0", "7", "255", "255", "255", "0"}));

  const auto& sent = network.SentLog();
  ASSERT_EQ(sent.size(), 1u);
  // The datagram goes to the node group, not to the node's own address.
  EXPECT_EQ(sent[0].Destination, (UdpEndpoint{kKytNodeGroup, kKytCommandPort})) << "the node takes it by its MAC";
  const std::vector<std::uint8_t> expected{
      0x06, 0x00,                          // type 6
      0x02, 0x4B, 0x59, 0x10, 0x00, 0x01,  // the node's MAC
      0x0A, 0x00, 0x00, 0x2A,              // 10.0.0.42
      0x00, 0xFF, 0xFF, 0xFF,              // mask 255.255.255.0
      0x02};                               // DHCP mode: "6 seconds (2+4)"
  EXPECT_TRUE(BytesEqual(expected, sent[0].Bytes));
  // After sending, the node's status cell shows it as rebooting.
  EXPECT_EQ(StatusCellText(&node), "Rebooting");
}

// DhcpShown is one parameter case: a name for the test, the mode the node reports, and the
// expected check state and combo index. For example, a reported mode of 12 shows as checked with
// index 2.
struct DhcpShown {
  const char* Name;
  std::uint8_t NodeMode;
  bool Checked;
  int Item;
};

class SetIpDialogDhcpInWindowTest : public SetIpDialogInWindowTest,
                                    public ::testing::WithParamInterface<DhcpShown> {};

TEST_P(SetIpDialogDhcpInWindowTest, TheDialogShowsTheNodesDhcpModeAndItsCloseButtonSendsNothing) {
  const DhcpShown& c = GetParam();
  TKytBox& node = HearNode(c.NodeMode);
  const bool opened = RunIpCell(&node, [&](TSetIpCheck& dialog) {
    EXPECT_EQ(Control<QCheckBox>(dialog, "DHCP").isChecked(), c.Checked);
    EXPECT_EQ(Control<QComboBox>(dialog, "ComboBox1").currentIndex(), c.Item);
    // Closing without Ok sends nothing and leaves the status at "Alive".
    dialog.close();
  });
  ASSERT_TRUE(opened);
  EXPECT_TRUE(network.SentLog().empty());
  EXPECT_EQ(StatusCellText(&node), "Alive");
}

INSTANTIATE_TEST_SUITE_P(SetIpDialogInWindow, SetIpDialogDhcpInWindowTest,
                         ::testing::Values(DhcpShown{"NoDhcp", 0, false, 0}, DhcpShown{"Mode5", 5, true, 5},
                                           DhcpShown{"ModeBeyondTheList", 12, true, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SetIpDialogInWindowTest, TheWindowGivesItsCollectionTheDialogsItOpens) {
  // The collection holds the dialogs the window opens for it, so it must not be null once the
  // window is open.
  EXPECT_NE(window->Boxes().NodeDialogs(), nullptr);
}

}  // namespace
}  // namespace kyt::test
