// A node's setup frame: one port frame per port, every operator action sent as one command through
// the node, the reported value shown until the node confirms, a waiting edit marked and an
// unconfirmed one reported, and a frame that follows its node's deletion and rebinding.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../controls/node_collection_test_support.h"
#include "kyt/node_dialogs.h"
#include "kyt/port_protocols.h"
#include "model/announce.h"
#include "ui/controls/multi_control.h"
#include "ui/controls/up_down.h"
#include "ui/frames/kyt_frame.h"
#include "ui/frames/kyt_port_frame.h"
#include "../test_node_addresses.h"

namespace kyt::test {
namespace {

using platform::Ipv4Address;

// The protocol number that Reply gives every port; the tests below see it shown as "Art-Net" in
// the protocol box and as the Art-Net setup group of a port frame.
constexpr std::uint8_t ArtNet = 4;

// A full reply of a node whose ports are all Art-Net outputs, universe = port index.
KytStatusReply Reply(KytMessageType type = KytMessageType::TwoPortStatus, std::uint32_t firmware = 0x01050400) {
  // The two kinds of reply carry different MACs, so the rebinding test can hold an eight-port and
  // a two-port node at once although both are heard from NodeIp.
  KytStatusReply reply;
  reply.Type = type;
  reply.Mac = type == KytMessageType::TwoPortStatus ? MacAddress{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01}
                                                    : MacAddress{0x02, 0x4B, 0x59, 0x20, 0x00, 0x08};
  reply.Firmware = firmware;
  // PortCountOfStatus sets how many port records the reply holds, and so how many port frames the
  // frame builds: eight for EightPortStatus, two for the default type.
  for (int p = 0; p < PortCountOfStatus(type); ++p) {
    TKytPortRecord port;
    port.Mode = pmDmxOut;
    port.Protocol = ArtNet;
    // Universes are kept zero-based in the reply and shown one-based, so port index 3 with
    // universe 3 shows "4" and 40000 shows "40001" in the tests below.
    port.Universe = static_cast<std::uint16_t>(p);
    reply.Ports.push_back(port);
  }
  reply.Name = "Stage";
  reply.NodeIp = NodeIp;
  reply.Mask = Ipv4Address(255, 255, 255, 0);
  return reply;
}

// Builds a TKytFrame on the base fixture's listeners and status list, and feeds it nodes heard on
// the fake network; each test binds the frame to a node and then works its controls.
class KytFrameTest : public NodeCollectionTest {
 protected:
  void SetUp() override {
    NodeCollectionTest::SetUp();
    // The frame is made after the base SetUp because it is built from the listeners and status
    // list that the base fixture provides.
    frame = std::make_unique<TKytFrame>(Listeners(), StatusList());
    frame->resize(600, 800);
    // Shown so that isVisible means something: Qt reports every child of a hidden window as not
    // visible, which would hide the EditState and unicast checks.
    frame->show();
  }
  void TearDown() override {
    // Reset before the base TearDown, in reverse order to SetUp, because the frame was given the
    // base fixture's listeners and status list.
    frame.reset();
    NodeCollectionTest::TearDown();
  }

  TKytBox& HearNode(const KytStatusReply& reply) {
    TKytBox& node = Hear(reply, NodeIp);
    // Clears the sent log after hearing, so SentPortSettings counts only what the test's own
    // actions send, whatever hearing the node may have sent.
    network.ClearSentLog();
    return node;
  }

  // findChild searches all descendants by objectName; throwing instead of returning null makes a
  // missing control fail the test with its name rather than crash on a null reference.
  template <class Widget>
  Widget& In(QWidget& parent, const char* name) {
    auto* widget = parent.findChild<Widget*>(name);
    if (!widget) throw std::runtime_error(std::string("no control named ") + name);
    return *widget;
  }
  // at() throws for an index past the port frames, so asking for a port the node lacks fails the
  // test instead of reading out of range.
  TKytPortFrame& PortFrame(int index) { return *frame->PortFrames().at(static_cast<std::size_t>(index)); }

  // The port settings commands sent since the last call.
  std::vector<KytPortSettingsCommand> SentPortSettings() {
    std::vector<KytPortSettingsCommand> sent;
    for (const auto& datagram : network.SentLog()) {
      // A datagram that does not decode, or decodes as another command, adds a non-fatal failure
      // and is skipped, so the count returned holds only port settings commands.
      const std::optional<KytCommand> command = DecodeCommand(datagram.Bytes);
      if (command && std::holds_alternative<KytPortSettingsCommand>(*command))
        sent.push_back(std::get<KytPortSettingsCommand>(*command));
      else
        ADD_FAILURE() << "sent something other than port settings";
    }
    // Clearing the log makes each call count separately, as the unicast test relies on when it
    // checks a cancelled dialog and then an accepted one.
    network.ClearSentLog();
    return sent;
  }

  std::unique_ptr<TKytFrame> frame;
};

TEST_F(KytFrameTest, AnEightPortNodeShowsEightStackedPortFrames) {
  TKytBox& node = HearNode(Reply(KytMessageType::EightPortStatus));
  frame->Bind(&node);
  // Lets Qt run the events that binding queued, so the port frames have their final geometry
  // before their y positions are compared.
  QCoreApplication::processEvents();

  ASSERT_EQ(frame->PortFrames().size(), 8u);
  EXPECT_EQ(PortFrame(0).objectName(), "KytPortFrame1");
  for (int n = 1; n < 8; ++n) {
    // Only the first port frame keeps the name KytPortFrame1; the frames at indices 1 to 7 are
    // named PF1 to PF7 after their index, and each reports that index as its Port.
    EXPECT_EQ(PortFrame(n).objectName(), QString("PF%1").arg(n));
    EXPECT_EQ(PortFrame(n).Port(), n);
    // Each frame sits lower than the one before, which is what "stacked" means here.
    EXPECT_GT(PortFrame(n).y(), PortFrame(n - 1).y());
  }
  // The group box title counts ports from one, so index 7 is "Port 8".
  EXPECT_EQ(In<QGroupBox>(PortFrame(7), "GroupBox1").title(), "Port 8");
  EXPECT_EQ(In<QLabel>(*frame, "Label2").text(), "KYT8");
  EXPECT_EQ(In<TVornControl>(*frame, "IP").Caption(), "10.0.0.7");
  EXPECT_EQ(In<QLineEdit>(*frame, "BoxName").text(), "Stage");
  // Art-Net on port 4 (universe 3): subnet 0..15, universe 1..16 at 4.
  EXPECT_EQ(In<QGroupBox>(PortFrame(3), "ArtSetup1").title(), "Art-Net Setup");
  EXPECT_EQ(In<TUpDown>(PortFrame(3), "Universe1").Max(), 16);
  // The edit shows the one-based value of the reported universe 3.
  EXPECT_EQ(In<QLineEdit>(PortFrame(3), "Edit2").text(), "4");
}

TEST_F(KytFrameTest, AStepSendsOneCommandAndShowsTheReportedValueUntilTheNodeConfirms) {
  TKytBox& node = HearNode(Reply());
  frame->Bind(&node);
  auto& universe = In<TUpDown>(PortFrame(1), "Universe1");
  // Port 1 was reported with universe 1, shown one-based as position 2.
  ASSERT_EQ(universe.Position(), 2);

  universe.Step(1);

  const std::vector<KytPortSettingsCommand> sent = SentPortSettings();
  ASSERT_EQ(sent.size(), 1u);
  // The command carries every port: port 1 gets the stepped universe 2 (zero-based, shown as 3)
  // while port 0 keeps its reported 0.
  EXPECT_EQ(sent[0].Ports[1].Universe, 2);
  EXPECT_EQ(sent[0].Ports[0].Universe, 0);
  EXPECT_EQ(universe.Position(), 2);  // still what the node reported
  // The waiting label names the value asked for in its one-based form, while the control keeps the
  // reported one.
  EXPECT_EQ(In<QLabel>(PortFrame(1), "EditState").text(), "Waiting for the node: Universe 3");

  KytStatusReply confirmed = Reply();
  confirmed.Ports[1].Universe = 2;
  // The confirming reply has port 1 at universe 2; only after it does the control move to 3 and
  // the waiting label go away.
  Hear(confirmed, NodeIp);
  EXPECT_EQ(universe.Position(), 3);
  EXPECT_FALSE(In<QLabel>(PortFrame(1), "EditState").isVisible());
}

TEST_F(KytFrameTest, AnEditTheNodeDoesNotTakeGoesBackWithAMessage) {
  TKytBox& node = HearNode(Reply());
  frame->Bind(&node);
  auto& protocol = In<QComboBox>(PortFrame(1), "ComboBox1");
  const int showNet = protocol.findText("ShowNet");
  ASSERT_GE(showNet, 0);

  // setCurrentIndex does not emit activated, which Qt only sends for user choices, so the test
  // emits it itself to act as the operator.
  protocol.setCurrentIndex(showNet);
  emit protocol.activated(showNet);
  ASSERT_EQ(SentPortSettings().size(), 1u);
  // The box goes back to the reported protocol as soon as the command is sent.
  EXPECT_EQ(protocol.currentText(), "Art-Net");

  // A reply that does not contain the change leaves the edit waiting rather than failing it at
  // once.
  Hear(Reply(), NodeIp);  // the node still reports Art-Net
  EXPECT_EQ(In<QLabel>(PortFrame(1), "EditState").text(), "Waiting for the node: ShowNet");
  timers.Advance(TKytBox::EditTimeoutMs + 1000);  // the time-out, then the next per-second tick
  EXPECT_EQ(In<QLabel>(PortFrame(1), "EditState").text(), "The node did not take ShowNet.");
  // After the time-out the box still shows the protocol the node reports.
  EXPECT_EQ(protocol.currentText(), "Art-Net");
}

TEST_F(KytFrameTest, UniversesAbove32766AreShownAndSet) {
  KytStatusReply reply = Reply();
  // Setting a protocol number here lets the universe reach 40000, beyond the range the Art-Net
  // port in the first test is given.
  reply.Ports[0].Protocol = 14;  // Streaming ACN, universes up to 65535
  reply.Ports[0].Universe = 40000;
  TKytBox& node = HearNode(reply);
  frame->Bind(&node);
  EXPECT_EQ(In<QLineEdit>(PortFrame(0), "Edit2").text(), "40001");

  In<TUpDown>(PortFrame(0), "Universe1").Step(1);
  const std::vector<KytPortSettingsCommand> sent = SentPortSettings();
  ASSERT_EQ(sent.size(), 1u);
  // The step goes from the reported 40000 to 40001, zero-based, with no clipping on the way.
  EXPECT_EQ(sent[0].Ports[0].Universe, 40001);
}

TEST_F(KytFrameTest, TheUnicastBoxOpensTheDialogAndSendsOnlyWhatItAccepted) {
  // This firmware value and the input mode on the pool protocol are the settings with which the
  // assertion below finds the unicast box visible.
  KytStatusReply reply = Reply(KytMessageType::TwoPortStatus, 0x01050701);
  reply.Ports[0].Mode = pmDmxIn;
  reply.Ports[0].Protocol = PoolProtocol;
  TKytBox& node = HearNode(reply);
  frame->Bind(&node);
  TKytPortFrame& port = PortFrame(0);
  std::optional<TDistributeChoice> answer;
  int dialogs = 0;
  // Replaces the dialog with a lambda that counts calls and returns answer; an empty optional is
  // how a cancelled dialog is reported.
  port.RunDistributeDialog = [&](const TDistributeChoice& current) {
    ++dialogs;
    // The node reports no unicast, so the dialog is opened with Unicast off.
    EXPECT_FALSE(current.Unicast);
    return answer;
  };
  auto& unicast = In<QCheckBox>(port, "UnicastCheck");
  ASSERT_TRUE(unicast.isVisible());
  // With unicast off the address control reads "Multicast".
  EXPECT_EQ(In<TVornControl>(port, "UnicastIp").Caption(), "Multicast");

  QTest::mouseClick(&unicast, Qt::LeftButton);  // cancelled
  EXPECT_EQ(dialogs, 1);
  // A cancelled dialog leaves the box unchecked and sends nothing.
  EXPECT_FALSE(unicast.isChecked());
  EXPECT_TRUE(SentPortSettings().empty());
  QTest::mouseClick(&In<TVornControl>(port, "UnicastIp"), Qt::LeftButton);  // the address opens it too
  EXPECT_EQ(dialogs, 2);

  // From here the dialog accepts unicast to this address.
  answer = TDistributeChoice{true, Ipv4Address(192, 168, 0, 20)};
  QTest::mouseClick(&unicast, Qt::LeftButton);
  const std::vector<KytPortSettingsCommand> sent = SentPortSettings();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Ports[0].UnicastOn, 1);
  EXPECT_EQ(sent[0].Ports[0].UnicastIp, Ipv4Address(192, 168, 0, 20));
  EXPECT_FALSE(unicast.isChecked());  // until the node reports it
}

TEST_F(KytFrameTest, TheIpOpensTheSetIpDialogOnClickAndDoubleClick) {
  // Records each node the set-IP dialog would open for, instead of opening a dialog.
  struct TOpenedDialogs final : TNodeDialogs {
    std::vector<TKytBox*> Opened;
    void OpenSetIpDialog(TKytBox& node) override { Opened.push_back(&node); }
  } dialogs;
  // The recorder is installed before the node is heard and bound, and removed at the end because
  // it is a local that dies with the test.
  boxes->SetNodeDialogs(&dialogs);
  TKytBox& node = HearNode(Reply());
  frame->Bind(&node);
  auto& ip = In<TVornControl>(*frame, "IP");
  QTest::mouseClick(&ip, Qt::LeftButton);
  QTest::mouseDClick(&ip, Qt::LeftButton);
  // Two openings in all, one for the click and one for the double click, each for the bound node.
  EXPECT_EQ(dialogs.Opened, (std::vector<TKytBox*>{&node, &node}));
  boxes->SetNodeDialogs(nullptr);
}

TEST_F(KytFrameTest, TheLinkLedBlinksWithTheNodesActivity) {
  TKytBox& node = HearNode(Reply());
  frame->Bind(&node);
  // Each activity announcement for the bound node flips the LED: the first turns it on, the second
  // off.
  Announce(vnConnectionActivity, &node);
  EXPECT_TRUE(frame->LinkLedOn());
  Announce(vnConnectionActivity, &node);
  EXPECT_FALSE(frame->LinkLedOn());
  // An announcement from the collection, not the bound node, leaves the LED as it was.
  Announce(vnConnectionActivity, boxes.get());  // another object's tick
  EXPECT_FALSE(frame->LinkLedOn());
}

TEST_F(KytFrameTest, TheFrameEmptiesWhenItsNodeIsDeletedAndRebindsWithoutStalePorts) {
  TKytBox& eight = HearNode(Reply(KytMessageType::EightPortStatus));
  frame->Bind(&eight);
  ASSERT_EQ(frame->PortFrames().size(), 8u);

  // Binding a two-port node after an eight-port one leaves only two port frames, each pointing at
  // the new node.
  TKytBox& two = HearNode(Reply());
  frame->Bind(&two);
  ASSERT_EQ(frame->PortFrames().size(), 2u);
  for (TKytPortFrame* port : frame->PortFrames()) EXPECT_EQ(port->Node(), &two);

  // Deleting the bound node unbinds the frame: it keeps a single port frame with no node and
  // disables itself.
  boxes->DeleteSub(&two, true);
  EXPECT_EQ(frame->Node(), nullptr);
  ASSERT_EQ(frame->PortFrames().size(), 1u);
  EXPECT_EQ(PortFrame(0).Node(), nullptr);
  EXPECT_FALSE(frame->isEnabled());
}

}  // namespace
}  // namespace kyt::test
