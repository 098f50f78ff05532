// Edits a node was sent and has not confirmed: the bookkeeping, the marks on the node's cells, the
// time-out on the per-second tick, and the node events an operator follows them by.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kyt/pending_edits.h"
#include "kyt/port_frame_layout.h"
#include "kyt/port_protocols.h"
#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

// Times are in days, so one second is 1/86400. Sent records and Expire compare times in this unit.
constexpr double Day = 1.0;
constexpr double Second = Day / 86400;

// Confirm removes and returns only those waiting edits on the given port whose value matches the
// report. The others keep waiting.
TEST(PendingEditsTest, AReplyConfirmsOnlyTheValueThatWasSentOnItsPort) {
  TPendingEdits edits;
  edits.Sent({1, TPortEdit::Universe, 5, "Universe 6", 0});
  edits.Sent({1, TPortEdit::Protocol, 4, "Art-Net", 0});
  edits.Sent({0, TPortEdit::Protocol, 4, "Art-Net", 0});
  // The text lists the port's waiting edits in the order they were sent.
  EXPECT_EQ(edits.WaitingText(1), "Universe 6, Art-Net");

  // Universe 4 does not match the edit of 5, so the universe edit keeps waiting. Its text reads
  // "Universe 6" because the text counts from one.
  TKytPortRecord reported = Port(4 | 0x80, pmDmxOut, 4);  // bit 7 is no part of the protocol
  const std::vector<TPendingEdit> confirmed = edits.Confirm(1, reported);
  ASSERT_EQ(confirmed.size(), 1u);
  EXPECT_EQ(confirmed[0].Text, "Art-Net");
  EXPECT_EQ(edits.WaitingText(1), "Universe 6");
  EXPECT_NE(edits.Waiting(0, TPortEdit::Protocol), nullptr);  // port 0 has not reported

  edits.Sent({1, TPortEdit::Universe, 7, "Universe 8", 0});  // replaces the earlier universe
  reported.Universe = 7;
  edits.Confirm(1, reported);
  EXPECT_EQ(edits.WaitingText(1), "");
}

TEST(PendingEditsTest, AnEditNotShownInTimeFailsUntilEditedAgainOrShownLate) {
  TPendingEdits edits;
  // The unicast value carries both the on flag and the address, so a confirmation needs both.
  edits.Sent({0, TPortEdit::Unicast, UnicastEditValue(true, Ipv4Address(10, 0, 0, 9)), "Unicast to 10.0.0.9", 0});
  edits.Sent({0, TPortEdit::Size, 100, "Size 100", 2 * Second});
  TKytPortRecord reported;
  reported.UnicastIp = Ipv4Address(10, 0, 0, 9);  // the address alone, with unicast off, is no confirmation
  EXPECT_TRUE(edits.Confirm(0, reported).empty());

  // Expire(now, timeout): the unicast edit was sent at 0 and reaches 3 s, so it expires. The size
  // edit was sent at 2 s, is 1 s old, and waits until 5 s.
  const std::vector<TPendingEdit> expired = edits.Expire(3 * Second, 3 * Second);
  ASSERT_EQ(expired.size(), 1u);
  EXPECT_EQ(expired[0].Text, "Unicast to 10.0.0.9");
  EXPECT_TRUE(edits.Expire(3 * Second, 3 * Second).empty());  // taken once
  EXPECT_EQ(edits.FailedText(0), "Unicast to 10.0.0.9");
  EXPECT_EQ(edits.WaitingText(0), "Size 100");

  reported.UnicastOn = 1;  // the node takes it after all
  edits.Confirm(0, reported);
  EXPECT_EQ(edits.FailedText(0), "");

  edits.Expire(10 * Second, 3 * Second);
  // At 10 s the size edit is 8 s old and fails in turn.
  EXPECT_EQ(edits.FailedText(0), "Size 100");
  edits.Sent({0, TPortEdit::Size, 200, "Size 200", 10 * Second});  // a new edit of the setting clears the mark
  EXPECT_EQ(edits.FailedText(0), "");
  // The new size edit still waits.
  EXPECT_FALSE(edits.Empty());
}

// Records each node event as its kind text, followed by its text when there is one.
class PendingEditsNodeTest : public KytNodesTest {
 protected:
  void SetUp() override {
    boxes->OnNodeEvent = [this](const TNodeEvent& event) {
      events.push_back(std::string(NodeEventKindText(event.Kind)) + (event.Text.empty() ? "" : " " + event.Text));
    };
  }
  std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

  std::vector<std::string> events;
};

// The texts use the port's frame layout. Universe 4 reads "Universe 5", mode 3 reads MIDI Out, and
// a unicast value of 0 reads Multicast.
TEST_F(PendingEditsNodeTest, PortEditTextsReadAsThePortShowsThem) {
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[0] = Port(4, pmDmxOut, 2);  // Art-Net
  TKytBox& node = HeardNode(reply);
  const TPortFrameLayout layout = PortFrameLayout(node, 0);
  const struct {
    TPortEdit edit;
    std::int64_t wanted;
    const char* text;
  } cases[] = {
      {TPortEdit::Mode, pmDmxIn, "Mode DMX In"},
      {TPortEdit::Mode, 3, "Mode MIDI Out"},
      {TPortEdit::Protocol, 9, "ShowNet"},
      {TPortEdit::Subnet, 3, "SubNet 3"},
      {TPortEdit::Universe, 4, "Universe 5"},
      {TPortEdit::Size, 128, "Size 128"},
      {TPortEdit::OffsetMode, 1, "Offset mode on"},
      {TPortEdit::Termination, 0, "Termination off"},
      {TPortEdit::Unicast, UnicastEditValue(true, Ipv4Address(10, 0, 0, 9)), "Unicast to 10.0.0.9"},
      {TPortEdit::Unicast, 0, "Multicast"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortEditText(layout, c.edit, c.wanted), c.text);
}

TEST_F(PendingEditsNodeTest, AnEditedCellIsTentativeUntilConfirmedAndFailsAfterTheTimeOut) {
  TKytBox& node = HeardNode(Reply(Mac(1)));
  TakeEvents();
  // Port index 1 gets universe 4, shown as "Universe 5". Port index 0 gets 7, shown as "Universe
  // 8". The sent events follow this order.
  ASSERT_TRUE(Edit<std::uint16_t>(node, FK_Word, KytPortField_Universe + 1, 4));
  ASSERT_TRUE(Edit<std::uint16_t>(node, FK_Word, KytPortField_Universe + 0, 7));

  TFieldEmphasis cell = node.FieldEmphasis(FK_Word, KytPortField_Universe + 1);
  EXPECT_TRUE(cell.Tentative);
  EXPECT_EQ(cell.Hint, "Waiting for the node: Universe 5");
  EXPECT_FALSE(node.FieldEmphasis(FK_Word, KytPortField_Subnet + 1).Tentative);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"sent Port 2: Universe 5", "sent Port 1: Universe 8"}));

  // The node takes port 2's universe; port 1 keeps reporting the old one.
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[1].Universe = 4;
  // Port 2 now reports universe 4, which confirms its edit. Port 1 still reports 0 and keeps
  // waiting.
  Hear(reply);
  EXPECT_FALSE(node.FieldEmphasis(FK_Word, KytPortField_Universe + 1).Tentative);
  EXPECT_TRUE(node.FieldEmphasis(FK_Word, KytPortField_Universe + 0).Tentative);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"changed Port 2: Universe 5", "confirmed Port 2: Universe 5"}));

  timers.Advance(TKytBox::EditTimeoutMs + 1000);  // the time-out, then the per-second tick
  cell = node.FieldEmphasis(FK_Word, KytPortField_Universe + 0);
  EXPECT_FALSE(cell.Tentative);
  EXPECT_TRUE(cell.Alert);
  EXPECT_EQ(cell.Hint, "The node did not take Universe 8.");
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"timed out Port 1: Universe 8"});
  EXPECT_EQ(node.Ports()[0].Reported.Universe, 0);  // what the node reports stays shown
}

// Subnet 300 is refused before anything is sent, so no datagram goes out and no pending-edits
// record exists.
TEST_F(PendingEditsNodeTest, AnEditTheNodeRefusesIsReportedAndNothingWaits) {
  TKytBox& node = HeardNode(Reply(Mac(1)));
  TakeEvents();
  TakeSent();
  node.SetPortSubnet(0, 300);
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(node.PendingEdits(), nullptr);
  const std::vector<std::string> refused = TakeEvents();
  ASSERT_EQ(refused.size(), 1u);
  // rfind at position 0 checks only the prefix. The reason that follows is not fixed here.
  EXPECT_EQ(refused[0].rfind("refused Port 1: SubNet 300: ", 0), 0u) << refused[0];
}

// Events in order: the first reply makes the node appear, and the renamed reply changes it.
// Silence beyond the alive time-out marks it not alive, and the next reply brings it back. Setting
// the address sends it and then marks the node not alive as rebooting. The following reply reports
// it rebooted, and identify is sent last.
TEST_F(PendingEditsNodeTest, TheNodeLifeIsReportedAsItHappens) {
  KytStatusReply reply = Reply(Mac(1));
  TKytBox& node = HeardNode(reply);
  reply.Name = "Truss";
  Hear(reply);
  // One second past the alive time-out lets the per-second tick notice the silence.
  timers.Advance(std::chrono::milliseconds(kKytAliveTimeout).count() + 1000);
  Hear(reply);
  node.SetNodeIp(Ipv4Address(10, 0, 0, 50), Ipv4Address(255, 255, 255, 0), 0);
  Hear(reply);
  node.IdentifyNode();
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{
                              "appeared",
                              "changed Name Truss",
                              "not alive",
                              "back",
                              "sent Address 10.0.0.50 mask 255.255.255.0 DHCP mode 0",
                              "not alive Rebooting",
                              "rebooted",
                              "sent Identify",
                          }));
}

}  // namespace
}  // namespace kyt::test
