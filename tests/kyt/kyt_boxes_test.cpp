// The node collection on the wire: sockets, discovery, identity, liveness, polling, where commands
// go, and the definitions of nodes entered by address.
#include <fstream>
#include <functional>
#include <sstream>

#include "hex_diff.h"
#include "model/log_sink.h"
#include "kyt_nodes_test_support.h"
#include "platform/fake/memory_settings_store.h"
#include "platform/ini_file_store.h"
#include "platform/scoped_temp_dir.h"

namespace kyt::test {
namespace {

// ---- sockets ----

TEST_F(KytNodesTest, StartListensOnBothGroups) {
  const auto command = network.SocketsBoundTo({Ipv4Address::Any(), kKytCommandPort});
  const auto announcements = network.SocketsBoundTo({Ipv4Address::Any(), kKytAnnouncementPort});
  ASSERT_EQ(command.size(), 1u);
  ASSERT_EQ(announcements.size(), 1u);
  EXPECT_TRUE(command[0].Groups.count(kKytNodeGroup));
  EXPECT_TRUE(announcements[0].Groups.count(kKytAnnouncementGroup));
  EXPECT_EQ(command[0].MulticastTtl, 128);
  EXPECT_EQ(announcements[0].MulticastTtl, 128);
  // The name carries no failure suffix, which shows that both sockets opened.
  EXPECT_EQ(boxes->GetName(), "Ethernet Vornboxes");
}

TEST_F(KytNodesTest, SocketThatCannotOpenShowsInTheName) {
  // Each port is refused in turn on a fresh fake network, so a failure of either socket on its own
  // must show in the name.
  for (const std::uint16_t port : {kKytCommandPort, kKytAnnouncementPort}) {
    SCOPED_TRACE(port);
    // The fixture's collection is released first, so only the failing collection exists while the
    // check runs.
    boxes.reset();
    platform::FakeNetwork busy;
    busy.RefuseBinds(port);
    Owned<TKytBoxes> failed = MakeOwned<TKytBoxes>();
    // Only the network differs from a normal start: the same timers are passed, and there is no
    // pacing argument.
    failed->Start(TKytNetwork{&busy, &timers, std::nullopt});
    // The failure is visible in two ways: Started() stays false and the displayed name gains the
    // suffix.
    EXPECT_EQ(failed->GetName(), "Ethernet Vornboxes, initialization failed");
    EXPECT_FALSE(failed->Started());
  }
}

// ---- discovery ----

struct NewNodeCase {
  const char* Label;
  // Message type, which the test writes little-endian into the first two bytes of the datagram.
  std::uint16_t Type;
  // Total datagram length; NameOffset is where the length-prefixed node name begins.
  std::size_t Size;
  std::size_t NameOffset;
  MacAddress NodeMac;
  const char* Model;
  int Ports;
  const char* Caption;
};

// gtest calls this to print the parameter, so a failing case shows its label instead of raw struct
// bytes.
void PrintTo(const NewNodeCase& c, std::ostream* out) { *out << c.Label; }

class NewNodeTest : public KytNodesTest, public ::testing::WithParamInterface<NewNodeCase> {};

TEST_P(NewNodeTest, ReplyFromUnknownMacCreatesNodeOfItsModel) {
  const NewNodeCase& c = GetParam();
  const MacAddress& m = c.NodeMac;
  // Layout builds a datagram of c.Size bytes with three filled regions: the type at offset 0, the
  // six MAC bytes at offset 2, and at NameOffset a length byte of 10 followed by the ten
  // characters of "Stage left".
  Hear(Layout(c.Size, {{0, {static_cast<std::uint8_t>(c.Type), static_cast<std::uint8_t>(c.Type >> 8)}},
                       {2, {m[0], m[1], m[2], m[3], m[4], m[5]}},
                       {c.NameOffset, {10, 'S', 't', 'a', 'g', 'e', ' ', 'l', 'e', 'f', 't'}}}));

  ASSERT_EQ(boxes->SubCount(), 1);
  // The dynamic_cast checks that a full TKytBox was created, not merely the base node type.
  auto* node = dynamic_cast<TKytBox*>(boxes->SubAt(0));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->ModelName(), c.Model);
  EXPECT_EQ(node->PortCount(), c.Ports);
  EXPECT_EQ(node->GetName(), "Stage left");
  EXPECT_EQ(node->GetCaption(), c.Caption);
  EXPECT_EQ(node->Mac(), c.NodeMac);
  EXPECT_TRUE(node->Alive());
  EXPECT_TRUE(node->IsEnabled());
  EXPECT_TRUE(boxes->IsEnabled());
  // found collects every node that the collection reports as discovered; here it must hold exactly
  // this one node.
  EXPECT_EQ(found, std::vector<TCustomKytBox*>{node});
  EXPECT_EQ(recorder.Count(vnInserted), 1u);
}

// Both two-port rows use type 1 with the same layout and differ only in MAC byte 3, and that byte
// alone decides between KYT2-10 and KYT2-10/100.
INSTANTIATE_TEST_SUITE_P(
    Models, NewNodeTest,
    ::testing::Values(
        NewNodeCase{"TwoPortByte3Is10", 1, 237, 130, {0, 0x50, 0xC2, 0x10, 0x0A, 0x0B}, "KYT2-10", 2,
                    "KYT2-10 Stage left (10:0A:0B 10.0.0.7)"},
        NewNodeCase{"TwoPortOtherByte3", 1, 237, 130, {0, 0x50, 0xC2, 0x11, 0x0A, 0x0B}, "KYT2-10/100", 2,
                    "KYT2-10/100 Stage left (11:0A:0B 10.0.0.7)"},
        NewNodeCase{"EightPort", 101, 591, 484, {0, 0x50, 0xC2, 0x0A, 0x1B, 0x2C}, "KYT8", 8,
                    "KYT8 Stage left (0A:1B:2C 10.0.0.7)"}),
    [](const auto& info) { return std::string(info.param.Label); });

class ReplacementTest : public KytNodesTest, public ::testing::WithParamInterface<KytMessageType> {};

TEST_P(ReplacementTest, StatusReplyReplacesUninitialisedNodeInPlace) {
  const MacAddress uninitialised = Mac(1, 0x10);
  // A node heard only through an announcement is listed as "Uninitialized" with no ports until a
  // status reply arrives.
  HearAnnouncement(uninitialised, "fresh");
  // A second node, heard from another address, lets the test confirm that the replacement keeps
  // its list slot at index 0.
  Hear(Reply(Mac(2), "Other", KytMessageType::EightPortStatus), OtherNodeIp);
  ASSERT_EQ(boxes->SubCount(), 2);
  ASSERT_EQ(boxes->SubAt(0)->GetName(), "fresh");
  EXPECT_EQ(dynamic_cast<TCustomKytBox*>(boxes->SubAt(0))->ModelName(), "Uninitialized");
  EXPECT_EQ(dynamic_cast<TCustomKytBox*>(boxes->SubAt(0))->PortCount(), 0);

  // The replacing reply carries explicit port values, so the test can check that they were copied
  // onto the new object.
  KytStatusReply reply = Reply(uninitialised, "Configured", GetParam());
  reply.Ports[0] = Port(4, 1, 9, 3);
  reply.Ports[1] = Port(2, 2, 17, 1);
  Hear(reply);

  // The count stays at two and the replacement sits at index 0, so replacing a node keeps the list
  // order.
  ASSERT_EQ(boxes->SubCount(), 2);
  auto* node = dynamic_cast<TKytBox*>(boxes->SubAt(0));
  ASSERT_NE(node, nullptr);
  // Both reply types produce the same two-port model here, so the model is not taken from the
  // reply type alone.
  EXPECT_EQ(node->ModelName(), "KYT2-10/100");
  EXPECT_EQ(node->GetName(), "Configured");
  EXPECT_EQ(node->Ports()[0].Reported, reply.Ports[0]);
  EXPECT_EQ(node->Ports()[1].Reported, reply.Ports[1]);
  // The MAC index now points at the replacing object and no longer at the discarded placeholder.
  EXPECT_EQ(boxes->FindByMac(uninitialised), node);
  EXPECT_EQ(boxes->SubAt(1)->GetName(), "Other");
  // found has three entries: the announced node, the other node, and the replacement, which is
  // reported as found again.
  EXPECT_EQ(found.size(), 3u);
  EXPECT_EQ(found.back(), node);
}

INSTANTIATE_TEST_SUITE_P(ReplyTypes, ReplacementTest,
                         ::testing::Values(KytMessageType::TwoPortStatus, KytMessageType::EightPortStatus));

TEST_F(KytNodesTest, AnnouncementFromConfiguredNodeOnlyMarksItAlive) {
  TKytBox& node = HeardNode(Reply(Mac(1), "Stage"));
  // 11 s is past the 10 s of silence a node is allowed (see the liveness tests), so the node is
  // not alive before the announcement arrives.
  timers.Advance(11'000);
  ASSERT_FALSE(node.Alive());
  recorder.Clear();

  // The announcement carries a different name, but for a configured node only its liveness may
  // change.
  HearAnnouncement(Mac(1), "renamed?");

  EXPECT_TRUE(node.Alive());
  EXPECT_EQ(boxes->SubCount(), 1);
  EXPECT_EQ(boxes->SubAt(0), &node);
  EXPECT_EQ(node.GetName(), "Stage");
  EXPECT_EQ(found.size(), 1u);
  // Reviving a node through an announcement sends neither an insert nor a data-changed
  // notification.
  EXPECT_EQ(recorder.Count(vnInserted), 0u);
  EXPECT_EQ(recorder.Count(vnDataChanged), 0u);
}

// ---- what a reply changes and announces ----

struct ReplyChangeCase {
  const char* Label;
  // Alters the second reply relative to the first one.
  std::function<void(KytStatusReply&)> Change;
  // When set, a refused local edit is attempted between the first repeats and the changed reply.
  bool EditedBefore;
  std::size_t DataChanges;  // vnDataChanged for the second reply
  std::size_t StatusChanges;  // calls of the node's change handler for it
};

void PrintTo(const ReplyChangeCase& c, std::ostream* out) { *out << c.Label; }

class ReplyChangeTest : public KytNodesTest, public ::testing::WithParamInterface<ReplyChangeCase> {};

// Nodes repeat their status every second: a difference is announced by the first reply that
// carries it, and the repeats before and after it announce nothing.
TEST_P(ReplyChangeTest, AChangeIsAnnouncedOnceHoweverOftenRepliesRepeat) {
  const ReplyChangeCase& c = GetParam();
  KytStatusReply reply = Reply(Mac(1), "Stage");
  // Port 0 gets a known value, so the PortChanged row can alter port 1 on its own.
  reply.Ports[0] = Port(4, 1, 3);
  TKytBox& node = HeardNode(reply);
  int statusChanges = 0;
  // Counts calls of the node's own change handler, which are tracked separately from the view
  // notifications that recorder keeps.
  node.OnChange = [&](TConnection&) { ++statusChanges; };
  // Hears the same reply five times and requires that none of them announces anything; this runs
  // both before and after the change.
  auto hearRepeats = [&] {
    recorder.Clear();
    statusChanges = 0;
    for (int i = 0; i < 5; ++i) Hear(reply);
    EXPECT_EQ(recorder.Count(vnDataChanged), 0u);
    EXPECT_EQ(statusChanges, 0);
  };
  hearRepeats();
  if (c.EditedBefore) node.SetPortUniverse(0, 300);  // refused: Art-Net ends at 15
  recorder.Clear();
  statusChanges = 0;

  // The change is applied to the same reply object, so the repeats heard afterwards carry the
  // changed bytes.
  c.Change(reply);
  Hear(reply);

  EXPECT_EQ(recorder.Count(vnDataChanged), c.DataChanges);
  EXPECT_EQ(statusChanges, c.StatusChanges);
  EXPECT_EQ(node.GetName(), reply.Name);
  // Even after a refused edit, the reply leaves the node marked as not edited.
  EXPECT_FALSE(node.Edited());
  hearRepeats();
}

// Two rows show special rules. IdenticalAfterEdit shows that a refused edit makes an otherwise
// identical reply announce once. SavePendingOnly shows that the view is told of new data while the
// change handler is not called.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyChangeTest,
    ::testing::Values(ReplyChangeCase{"Identical", [](KytStatusReply&) {}, false, 0, 0},
                      ReplyChangeCase{"IdenticalAfterEdit", [](KytStatusReply&) {}, true, 1, 1},
                      ReplyChangeCase{"Renamed", [](KytStatusReply& r) { r.Name = "Stage right"; }, false, 1, 1},
                      ReplyChangeCase{"PortChanged", [](KytStatusReply& r) { r.Ports[1].Universe = 5; }, false, 1, 1},
                      ReplyChangeCase{"LedsChanged", [](KytStatusReply& r) { r.LedState = 1; }, false, 1, 1},
                      ReplyChangeCase{"MaskChanged", [](KytStatusReply& r) { r.Mask = Ipv4Address(255, 0, 0, 0); },
                                      false, 1, 1},
                      ReplyChangeCase{"SavePendingOnly", [](KytStatusReply& r) { r.SavePending = 1; }, false, 1, 0}),
    [](const auto& info) { return std::string(info.param.Label); });

// Whatever changes a node other than its own replies makes its next reply count in full, even one
// that repeats the last reply byte for byte: afterwards the node shows what the reply says.
struct LocalChangeCase {
  const char* Label;
  std::function<void(TKytBox&, platform::FakeTimerQueue&)> Change;
  // The address the repeated reply comes from; only the SameBytesFromAnotherSender row changes it.
  Ipv4Address RepeatFrom = NodeIp;
};

void PrintTo(const LocalChangeCase& c, std::ostream* out) { *out << c.Label; }

class LocalChangeTest : public KytNodesTest, public ::testing::WithParamInterface<LocalChangeCase> {};

TEST_P(LocalChangeTest, TheRepeatedReplyIsAppliedInFull) {
  const LocalChangeCase& c = GetParam();
  const KytStatusReply reply = Reply(Mac(1), "Stage");
  TKytBox& node = HeardNode(reply);
  Hear(reply);  // now a repeat only marks the node seen

  // The change also receives the timer queue, so the TimedOut row can let the node fall silent.
  c.Change(node, timers);
  Hear(reply, c.RepeatFrom);

  EXPECT_EQ(node.GetName(), "Stage");
  // Ip follows the sender of the repeated reply, so a locally set address is overwritten, and a
  // new sender replaces the old one.
  EXPECT_EQ(node.Ip(), c.RepeatFrom);
  // The status reads "Alive" again in every row, including after TimedOut.
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Alive");
  EXPECT_TRUE(node.SettingsReceived());
  EXPECT_FALSE(node.Edited());
}

INSTANTIATE_TEST_SUITE_P(
    Changes, LocalChangeTest,
    ::testing::Values(LocalChangeCase{"Renamed", [](TKytBox& n, auto&) { n.SetName("Local"); }},
                      LocalChangeCase{"AddressChanged", [](TKytBox& n, auto&) { n.SetIp(RemoteIp); }},
                      LocalChangeCase{"EditRefused", [](TKytBox& n, auto&) { n.SetPortUniverse(0, 300); }},
                      LocalChangeCase{"EditSent", [](TKytBox& n, auto&) { n.SetPortUniverse(0, 7); }},
                      LocalChangeCase{"Rebooting", [](TKytBox& n, auto&) {
                                        // Gives the node a new address and mask plus a final
                                        // argument of 0; the row is labelled Rebooting.
                                        n.SetNodeIp(OtherNodeIp, Ipv4Address(255, 0, 0, 0), 0);
                                      }},
                      LocalChangeCase{"TimedOut", [](TKytBox&, auto& timers) { timers.Advance(11'000); }},
                      LocalChangeCase{"SameBytesFromAnotherSender", [](TKytBox&, auto&) {}, OtherNodeIp}),
    [](const auto& info) { return std::string(info.param.Label); });

// After a node is deleted, the same reply must not be taken as a repeat of the deleted node's last
// reply.
TEST_F(KytNodesTest, ARepeatedReplyOfANodeMadeAgainIsAppliedInFull) {
  const KytStatusReply reply = Reply(Mac(1), "Stage");
  HeardNode(reply);
  Hear(reply);
  boxes->DeleteSub(boxes->FindByMac(Mac(1)), true);
  recorder.Clear();

  // These are the same bytes that were last heard before the deletion.
  Hear(reply);

  ASSERT_EQ(boxes->SubCount(), 1);
  auto* node = dynamic_cast<TKytBox*>(boxes->FindByMac(Mac(1)));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetName(), "Stage");
  EXPECT_TRUE(node->SettingsReceived());
  // The new node counts as inserted and as found again, which makes two entries in found.
  EXPECT_EQ(recorder.Count(vnInserted), 1u);
  EXPECT_EQ(found.size(), 2u);
}

TEST_F(KytNodesTest, ShortRepliesRefreshAKnownNodeWithOnlyWhatTheyCarry) {
  struct Case {
    std::size_t Length;
    bool Ports;
    bool Settings;
  };
  // Lengths 100, 140 and 236 are cut points. The first carries only identity, the second adds
  // ports and firmware, and the third adds LED state and the node's address.
  for (const Case c : {Case{100, false, false}, Case{140, true, false}, Case{236, true, true}}) {
    SCOPED_TRACE(c.Length);
    // Each length gets a fresh collection, so a node from the previous case cannot affect it.
    boxes.reset();
    boxes = MakeBoxes();
    KytStatusReply reply = Reply(Mac(1), "Stage");
    // The node is first heard from OtherNodeIp; afterwards Ip must be NodeIp for every length, so
    // even the 100-byte reply updates the address.
    TKytBox& node = HeardNode(reply, OtherNodeIp);
    timers.Advance(11'000);
    ASSERT_FALSE(node.Alive());
    reply.Ports[0] = Port(4, 1, 9);
    reply.Firmware = 0x01060000;
    reply.LedState = 1;
    reply.NodeIp = Ipv4Address(10, 0, 0, 99);
    // The reply is encoded at full length and then truncated with resize; the cut tail holds the
    // fields that the shorter cases must not apply.
    std::vector<std::uint8_t> bytes = EncodeStatusReply(reply);
    bytes.resize(c.Length);
    Hear(bytes);

    // Every length, however short, revives the node.
    EXPECT_TRUE(node.Alive());
    EXPECT_EQ(node.Ip(), NodeIp);
    EXPECT_EQ(node.Ports()[0].Reported == reply.Ports[0], c.Ports);
    EXPECT_EQ(node.Firmware() == reply.Firmware, c.Ports);
    // SettingsReceived follows the same cut as the port data.
    EXPECT_EQ(node.SettingsReceived(), c.Ports);
    EXPECT_EQ(node.LedState() == 1, c.Settings);
    EXPECT_EQ(node.NodeIp() == reply.NodeIp, c.Settings);
  }
}

// ---- what may introduce a node ----

TEST_F(KytNodesTest, OnlyFullLengthDatagramsFromNodeMacsIntroduceNodes) {
  // Drops the last byte, leaving a datagram exactly one byte short of its full length.
  auto cut = [](std::vector<std::uint8_t> bytes) {
    bytes.pop_back();
    return bytes;
  };
  const UdpEndpoint announcements{kKytAnnouncementGroup, kKytAnnouncementPort};
  const MacAddress zero{};
  // A MAC whose first byte has the Ethernet group bit set, so it is not a single node's address.
  const MacAddress group{0x01, 0x00, 0x5E, 0x01, 0x01, 0x01};
  struct Case {
    const char* Label;
    std::vector<std::uint8_t> Bytes;
    UdpEndpoint To;
  };
  const Case refused[] = {
      {"TwoPortReplyOneByteShort", cut(EncodeStatusReply(Reply(Mac(1)))), GroupEndpoint},
      {"EightPortReplyOneByteShort", cut(EncodeStatusReply(Reply(Mac(1), "", KytMessageType::EightPortStatus))),
       GroupEndpoint},
      {"IdentityOnly", Layout(8, {{0, {1, 0}}, {2, {0, 0x50, 0xC2, 0x20, 0, 1}}}), GroupEndpoint},
      {"AnnouncementOneByteShort", cut(EncodeAnnouncement({Mac(1), "fresh"})), announcements},
      {"ZeroMacReply", EncodeStatusReply(Reply(zero)), GroupEndpoint},
      {"GroupMacReply", EncodeStatusReply(Reply(group)), GroupEndpoint},
      {"ZeroMacAnnouncement", EncodeAnnouncement({zero, "fresh"}), announcements},
  };
  // Each refused datagram is heard twice, so neither its first nor a repeated arrival may add a
  // node.
  for (const Case& c : refused) {
    SCOPED_TRACE(c.Label);
    Hear(c.Bytes, NodeIp, c.To);
    Hear(c.Bytes, NodeIp, c.To);
    EXPECT_EQ(boxes->SubCount(), 0);
  }
  EXPECT_EQ(recorder.Count(vnInserted), 0u);

  // Once all the refusals have been heard, full-length datagrams with proper MACs still introduce
  // nodes, so the refusals did not block the sender.
  HearAnnouncement(Mac(1), "fresh");
  Hear(Reply(Mac(2)));
  EXPECT_EQ(boxes->SubCount(), 2);
}

TEST_F(KytNodesTest, OneSenderIntroducesOnlyAFewNodesAMinute) {
  // next lives inside the mutable lambda and is incremented on each call, so every call sends a
  // new MAC, starting at Mac(1).
  auto hearNew = [&, next = 0](Ipv4Address from) mutable { Hear(Reply(Mac(static_cast<std::uint8_t>(++next))), from); };
  // Of 20 new nodes from one address, the first 16 are listed and the last four are dropped.
  for (int i = 0; i < 20; ++i) hearNew(NodeIp);
  EXPECT_EQ(boxes->SubCount(), 16);
  // A different sender has its own budget, so its first node is listed.
  hearNew(OtherNodeIp);
  EXPECT_EQ(boxes->SubCount(), 17);

  // The budget runs on clock, not on timers. At 7499 ms a new node from NodeIp is still refused;
  // at 7500 ms one more is allowed.
  clock.Advance(7'499);
  hearNew(NodeIp);
  EXPECT_EQ(boxes->SubCount(), 17);
  clock.Advance(1);
  hearNew(NodeIp);
  EXPECT_EQ(boxes->SubCount(), 18);

  // Known nodes are never held back.
  Hear(Reply(Mac(1), "renamed"), NodeIp);
  // The rename is applied even though NodeIp's budget is spent.
  EXPECT_EQ(boxes->FindByMac(Mac(1))->GetName(), "renamed");
}

// ---- the limit on discovered nodes ----

class NodeLimitTest : public KytNodesTest {
 protected:
  NodeLimitTest() {
    // The limit of 3 is set before any node is heard, and every call of the limit callback is
    // counted.
    boxes->SetMaxDiscoveredNodes(3);
    boxes->OnNodeLimitReached = [this] { ++warnings; };
  }
  // Each node from its own address, so that no sender budget is in the way.
  void HearNode(std::uint8_t n) { Hear(Reply(Mac(n)), Ipv4Address(10, 0, 1, n)); }
  bool Listed(std::uint8_t n) const { return boxes->FindByMac(Mac(n)) != nullptr; }
  int warnings = 0;
};

TEST_F(NodeLimitTest, AtTheLimitNewNodesAreDroppedWhileEveryNodeIsAliveWithOneWarning) {
  // The predefined node does not count against the limit: four nodes are listed, of which three
  // were discovered.
  TKytBox* predefined = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*predefined, RemoteIp);
  // Nodes 4 and 5 arrive while all three discovered nodes are still alive, so both are dropped.
  for (std::uint8_t n = 1; n <= 5; ++n) HearNode(n);

  EXPECT_EQ(boxes->SubCount(), 4);
  EXPECT_EQ(boxes->DiscoveredNodeCount(), 3u);
  EXPECT_TRUE(Listed(1) && Listed(2) && Listed(3));
  EXPECT_FALSE(Listed(4) || Listed(5));
  EXPECT_TRUE(boxes->NodeLimitReached());
  // Two dropped nodes raise a single warning.
  EXPECT_EQ(warnings, 1);
  // The warning text contains the limit value.
  EXPECT_NE(boxes->NodeLimitWarning().find("3"), std::string::npos);

  // Nodes entered by address are listed beyond the limit and still take their identity.
  boxes->AddPredefinedNode();
  EXPECT_EQ(boxes->SubCount(), 5);
  // A reply from the predefined address is matched to that node by address rather than added as a
  // new discovered node.
  Hear(Reply(Mac(9)), RemoteIp);
  EXPECT_EQ(boxes->FindByMac(Mac(9)), predefined);
}

TEST_F(NodeLimitTest, ANewNodeTakesThePlaceOfTheNodeSilentLongest) {
  for (std::uint8_t n = 1; n <= 3; ++n) HearNode(n);
  // Timeline: nodes 1 to 3 are heard at 0 s, node 1 again at 2 s and node 3 at 6 s. At 13 s nodes
  // 1 and 2 are past the 10 s limit while node 3 is not.
  timers.Advance(2'000);
  HearNode(1);  // node 1 last heard 2 s after nodes 2 and 3
  timers.Advance(4'000);
  HearNode(3);  // node 3 stays alive
  timers.Advance(7'000);
  ASSERT_FALSE(boxes->FindByMac(Mac(1))->Alive());
  ASSERT_FALSE(boxes->FindByMac(Mac(2))->Alive());

  // Node 2, silent since 0 s, gives way before node 1, which has been silent only since 2 s.
  HearNode(4);
  EXPECT_TRUE(Listed(1) && Listed(3) && Listed(4));
  EXPECT_FALSE(Listed(2));
  HearNode(5);
  EXPECT_TRUE(Listed(3) && Listed(4) && Listed(5));
  EXPECT_FALSE(Listed(1));
  HearNode(6);  // node 3 is alive: nothing gives way
  EXPECT_FALSE(Listed(6));
  EXPECT_EQ(boxes->DiscoveredNodeCount(), 3u);
  // The replacements raise no warning; only the drop of node 6 does, and that makes one.
  EXPECT_EQ(warnings, 1);
}

// ---- liveness ----

// A log sink that wants the node traffic traced, and keeps the lines.
class TrafficRecorder final : public TLogSink {
 public:
  // Swallowed lines are ignored; this sink keeps only the traced lines.
  void Swallowed(TLogModule, std::string_view, std::string_view) override {}
  // The sink asks for tracing of the Nodes module only.
  bool Traces(TLogModule module) const override { return module == TLogModule::Nodes; }
  void Trace(TLogModule, std::string_view line) override { Lines.emplace_back(line); }
  std::vector<std::string> Lines;
};

TEST_F(KytNodesTest, TheNodeTrafficIsTracedOnlyWhenTheLogSinkWantsIt) {
  TrafficRecorder recorder;
  // The sink stays installed for the rest of the test's scope.
  const TInstalledLogSink installed(recorder);
  HeardNode(Reply(Mac(1)));  // the fixture's collection started before the sink: it traces nothing
  EXPECT_TRUE(recorder.Lines.empty());

  // A collection created after the sink is installed traces traffic in both directions.
  boxes = MakeBoxes();
  TKytBox& node = HeardNode(Reply(Mac(1)));
  node.IdentifyNode();
  ASSERT_EQ(recorder.Lines.size(), 2u);
  // A received line gives the byte count, the sender's address and port, then the leading bytes in
  // hex; a long datagram ends in " ..." because the dump is cut.
  const std::string received =
      "received " + std::to_string(EncodeStatusReply(Reply(Mac(1))).size()) + " bytes from 10.0.0.7:37895: 01 00 00 50";
  EXPECT_TRUE(recorder.Lines[0].starts_with(received)) << recorder.Lines[0];
  EXPECT_TRUE(recorder.Lines[0].ends_with(" ...")) << recorder.Lines[0];
  const std::string sent = "sent 8 bytes to 237.1.1.1:37895:";
  EXPECT_TRUE(recorder.Lines[1].starts_with(sent)) << recorder.Lines[1];
  // Each byte takes three characters, a space and two hex digits, so the 8-byte identify command
  // is printed in full.
  EXPECT_EQ(recorder.Lines[1].size(), sent.size() + 8 * 3) << "every byte of a short datagram";
}

TEST_F(KytNodesTest, SilenceMakesNodeNotAliveAndNextReplyRevivesIt) {
  const KytStatusReply reply = Reply(Mac(1));
  TKytBox& node = HeardNode(reply);

  // At exactly 10 s the node is still alive and 1 s later it is not, so the timeout lies between
  // 10 and 11 s.
  timers.Advance(10'000);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Alive");
  timers.Advance(1'000);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Not Alive");
  // Falling silent also clears SettingsReceived.
  EXPECT_FALSE(node.SettingsReceived());

  Hear(reply);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Alive");
  EXPECT_EQ(boxes->SubCount(), 1);
  // Reviving a node is not a new discovery: found and the insert count both stay at one.
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(recorder.Count(vnInserted), 1u);
}

TEST_F(KytNodesTest, RepeatedRepliesKeepANodeAliveAndItsTimeOutCountsFromTheLast) {
  const KytStatusReply reply = Reply(Mac(1));
  TKytBox& node = HeardNode(reply);
  // Twenty replies arrive one second apart, and the timeout must restart from each of them.
  for (int second = 0; second < 20; ++second) {
    timers.Advance(1'000);
    Hear(reply);
  }
  timers.Advance(10'000);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Alive");
  timers.Advance(1'000);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Not Alive");
}

// ---- reading the sockets ----

// Replies from n nodes, each from its own address.
void InjectReplies(platform::FakeNetwork& network, int count, int first = 1) {
  // For each n from first to first+count-1, the reply comes from 10.0.2.n with MAC Mac(n); n must
  // fit in one byte.
  for (int n = first; n < first + count; ++n) {
    const Ipv4Address from(10, 0, 2, static_cast<std::uint8_t>(n));
    network.Inject({{from, kKytCommandPort}, GroupEndpoint, EncodeStatusReply(Reply(Mac(static_cast<std::uint8_t>(n))))});
  }
}

TEST_F(KytNodesTest, AReadyCallHandlesAtMost64DatagramsInOneUpdateBracket) {
  // The limit is raised so that it cannot cap the 100 replies.
  boxes->SetMaxDiscoveredNodes(200);
  InjectReplies(network, 100);

  // DeliverBurst presents all 100 at once, and one ready call reads 64 of them inside a single
  // begin/end update pair.
  network.DeliverBurst();
  EXPECT_EQ(boxes->SubCount(), 64);
  EXPECT_EQ(recorder.Count(vnBeginUpdate), 1u);
  EXPECT_EQ(recorder.Count(vnEndUpdate), 1u);

  // The remaining 36 are read on the next notification, in a second bracket.
  network.NotifyWaiting();  // the next turn of the event loop
  EXPECT_EQ(boxes->SubCount(), 100);
  EXPECT_EQ(recorder.Count(vnBeginUpdate), 2u);
  EXPECT_EQ(recorder.Count(vnEndUpdate), 2u);
  // The last message is the closing end-update, so no bracket is left open.
  EXPECT_EQ(recorder.Messages().back(), vnEndUpdate);
}

TEST_F(KytNodesTest, PacedReadingLetsRepliesGatherAfterARead) {
  boxes.reset();
  boxes = MakeOwned<TKytBoxes>();
  boxes->SetClock(&clock);
  // The fourth TKytNetwork field gives a pacing interval of 5 ms.
  boxes->Start(TKytNetwork{&network, &timers, std::nullopt, std::chrono::milliseconds(5)});
  recorder.Clear();

  InjectReplies(network, 1);
  // The first datagram after an idle period is read at once.
  network.DeliverPending();
  EXPECT_EQ(boxes->SubCount(), 1);  // read at once

  // Datagrams that arrive within 5 ms of a read wait.
  InjectReplies(network, 3, 2);
  network.DeliverPending();
  EXPECT_EQ(boxes->SubCount(), 1);  // gathering
  // After 5 ms the three waiting replies are read together, in one update bracket.
  timers.Advance(5);
  EXPECT_EQ(boxes->SubCount(), 4);
  EXPECT_EQ(recorder.Count(vnBeginUpdate), 2u);  // the three in one batch

  timers.Advance(5);  // nothing came: the next reply is read as soon as it is there
  InjectReplies(network, 1, 5);
  network.DeliverPending();
  EXPECT_EQ(boxes->SubCount(), 5);

  // A read that stops at its limit leaves the rest for the next turn, not for the next pacing step.
  boxes->SetMaxDiscoveredNodes(200);
  timers.Advance(5);
  InjectReplies(network, 100, 6);
  network.DeliverBurst();
  EXPECT_EQ(boxes->SubCount(), 5 + 64);
  // Advance(0) runs what is due now, and the remaining 36 are read without waiting another 5 ms.
  timers.Advance(0);
  EXPECT_EQ(boxes->SubCount(), 105);
}

// ---- nodes entered by address ----

TEST_F(KytNodesTest, PredefinedNodeTakesIdentityFromReplyMatchedByAddress) {
  TKytBox* node = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*node, RemoteIp);
  // A new predefined node starts as a KYT2-10.
  ASSERT_EQ(node->ModelName(), "KYT2-10");

  KytStatusReply reply = Reply(Mac(7), "Remote", KytMessageType::EightPortStatus);
  for (int p = 0; p < 8; ++p) reply.Ports[p] = Port(2, 1, static_cast<std::uint16_t>(40 + p));
  Hear(reply, RemoteIp);

  ASSERT_EQ(boxes->SubCount(), 1);
  EXPECT_EQ(boxes->FindByMac(Mac(7)), node);
  EXPECT_EQ(node->Mac(), Mac(7));
  // ShortMac shows the last three MAC bytes.
  EXPECT_EQ(node->ShortMac(), "20:00:07");
  EXPECT_EQ(node->GetName(), "Remote");
  // The defined model and its two ports stay even though the reply is an eight-port one; only the
  // reply's first two ports are taken.
  EXPECT_EQ(node->ModelName(), "KYT2-10");
  ASSERT_EQ(node->PortCount(), 2);
  EXPECT_EQ(node->Ports()[0].Reported, reply.Ports[0]);
  EXPECT_EQ(node->Ports()[1].Reported, reply.Ports[1]);
  EXPECT_TRUE(node->Predefined());
  EXPECT_NE(node->OutArea(), nullptr);
  EXPECT_EQ(found, std::vector<TCustomKytBox*>{node});
}

TEST_F(KytNodesTest, PredefinedNodesArePolledOnEveryTick) {
  TKytBox* first = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*first, RemoteIp);
  TKytBox* second = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*second, Ipv4Address(172, 16, 5, 10));
  // A discovered node is present as well, but it receives no poll.
  Hear(Reply(Mac(1)));
  // Clears what has been sent so far, so each tick's sends are checked on their own.
  TakeSent();

  for (int tick = 0; tick < 2; ++tick) {
    SCOPED_TRACE(tick);
    timers.Advance(1'000);
    const auto sent = TakeSent();
    // Each tick sends one poll per predefined node, in the order the nodes were added, to the
    // command port of each address.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].Destination, (UdpEndpoint{RemoteIp, kKytCommandPort}));
    EXPECT_EQ(sent[1].Destination, (UdpEndpoint{Ipv4Address(172, 16, 5, 10), kKytCommandPort}));
    for (const auto& poll : sent) EXPECT_EQ(poll.Bytes, (std::vector<std::uint8_t>{0, 0, 0, 0}));
  }
}

TEST_F(KytNodesTest, CommandsGoToPredefinedAddressOthersToTheGroup) {
  TKytBox* predefined = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*predefined, RemoteIp);
  TKytBox& discovered = HeardNode(Reply(Mac(1)));
  TakeSent();

  predefined->IdentifyNode();
  // Identify goes to the predefined node's own address, but to the group for the discovered node.
  discovered.IdentifyNode();
  // Set-IP by MAC goes to the group even for a predefined node's MAC: no node object is involved.
  const KytSetIpCommand setIp{predefined->Mac(), Ipv4Address(10, 1, 2, 3), Ipv4Address(255, 255, 0, 0), 2};
  EXPECT_TRUE(boxes->SetIpByMac(setIp));

  const auto sent = TakeSent();
  // Three datagrams are expected, in call order.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].Destination, (UdpEndpoint{RemoteIp, kKytCommandPort}));
  EXPECT_EQ(sent[1].Destination, GroupEndpoint);
  EXPECT_EQ(sent[2].Destination, GroupEndpoint);
  EXPECT_EQ(sent[2].Bytes, EncodeCommand(setIp));
}

// ---- definitions ----

TKytBox* AddPredefined(TKytBoxes& boxes, Ipv4Address ip, TKytBox::ChannelRange port1, TKytBox::ChannelRange port2) {
  // Creates a predefined node, gives it an address, then sets its two channel ranges.
  TKytBox* node = boxes.AddPredefinedNode();
  boxes.SetPredefinedAddress(*node, ip);
  boxes.SetPredefinedRanges(*node, port1, port2);
  return node;
}

TEST_F(KytNodesTest, DefinitionsRoundTripThroughTheStore) {
  AddPredefined(*boxes, RemoteIp, {1, 512}, {1, 512});
  Hear(Reply(Mac(1)));  // discovered nodes are not saved
  AddPredefined(*boxes, Ipv4Address(172, 16, 5, 10), {10, 20}, {100, 200});
  platform::MemorySettingsStore store;

  boxes->SaveDefinitions(store);

  EXPECT_EQ(store.Keys("WanBoxes"), (std::vector<std::string>{"172.16.5.9", "172.16.5.10"}));
  // The value is the model, a hyphen and the short MAC; the MAC shows zeros because this node has
  // never replied.
  EXPECT_EQ(store.ReadString("WanBoxes", "172.16.5.10", ""), "KYT2-10-00:00:00");
  // Ranges are saved in a section named after the address, under the keys Min1, Max1, Min2 and
  // Max2.
  EXPECT_EQ(store.ReadInteger("172.16.5.10", "Max2", 0), 200);
  // The whole set is written with a single save.
  EXPECT_EQ(store.SaveCount(), 1);

  // The restored collection is never started; loading needs only the store.
  Owned<TKytBoxes> restored = MakeOwned<TKytBoxes>();
  restored->LoadDefinitions(store);
  ASSERT_EQ(restored->SubCount(), 2);
  const auto* second = dynamic_cast<TKytBox*>(restored->SubAt(1));
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(second->Predefined());
  EXPECT_EQ(second->Ip(), Ipv4Address(172, 16, 5, 10));
  EXPECT_EQ(second->Range(0).First, 10);
  EXPECT_EQ(second->Range(0).Last, 20);
  EXPECT_EQ(second->Range(1).First, 100);
  EXPECT_EQ(second->Range(1).Last, 200);
  EXPECT_EQ(restored->FindPredefinedByIp(RemoteIp), restored->SubAt(0));
}

TEST_F(KytNodesTest, LoadDefinitionsSkipsBadAndKnownAddressesAndKeepsRangesValid) {
  platform::MemorySettingsStore store;
  store.WriteString("WanBoxes", "not an address", "KYT2-10-00:00:00");
  store.WriteString("WanBoxes", "172.16.5.9", "KYT2-10-00:00:00");
  store.WriteString("WanBoxes", "172.16.5.10", "KYT2-10-00:00:00");
  // Ranges are corrected on load: Min1 0 and Max1 9999 become 1..512, and Min2 300 above Max2 200
  // becomes 300..300.
  store.WriteInteger("172.16.5.10", "Min1", 0);
  store.WriteInteger("172.16.5.10", "Max1", 9999);
  store.WriteInteger("172.16.5.10", "Min2", 300);
  store.WriteInteger("172.16.5.10", "Max2", 200);
  AddPredefined(*boxes, RemoteIp, {1, 512}, {1, 512});

  boxes->LoadDefinitions(store);

  // Two nodes result: the one added before loading and 172.16.5.10.
  ASSERT_EQ(boxes->SubCount(), 2);
  const auto* loaded = dynamic_cast<TKytBox*>(boxes->SubAt(1));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->Range(0).First, 1);
  EXPECT_EQ(loaded->Range(0).Last, 512);
  EXPECT_EQ(loaded->Range(1).First, 300);
  EXPECT_EQ(loaded->Range(1).Last, 300);
}

TEST_F(KytNodesTest, SavingWithoutPredefinedNodesEmptiesTheListAndKeepsAddressSections) {
  platform::MemorySettingsStore store;
  TKytBox* node = AddPredefined(*boxes, RemoteIp, {1, 512}, {1, 512});
  boxes->SaveDefinitions(store);
  // The only predefined node is deleted, and the definitions are saved a second time.
  boxes->DeleteSub(node, true);

  boxes->SaveDefinitions(store);

  // The list is emptied, but the address section from the first save still holds its ranges.
  EXPECT_TRUE(store.Keys("WanBoxes").empty());
  EXPECT_EQ(store.ReadInteger("172.16.5.9", "Max1", 0), 512);
}

// The expected INI text: the save test compares it line by line, and the load test writes it as
// its input.
constexpr const char* DefinitionsFileText =
    "[WanBoxes]\n"
    "10.0.0.7=KYT2-10-00:00:00\n"
    "[10.0.0.7]\n"
    "Min1=1\n"
    "Max1=512\n"
    "Min2=1\n"
    "Max2=512\n";

// The lines of a text without its empty ones.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST_F(KytNodesTest, DefinitionsFileHasTheIniLayout) {
  platform::testing::ScopedTempDir folder;
  const auto path = folder.Path() / DefinitionsFileName;
  AddPredefined(*boxes, NodeIp, {1, 512}, {1, 512});
  {
    platform::IniFileStore store(path);
    boxes->SaveDefinitions(store);
  }
  std::ifstream written(path);
  std::stringstream text;
  text << written.rdbuf();
  // Blank lines are dropped on both sides, so only the spacing between sections may differ.
  EXPECT_EQ(Lines(text.str()), Lines(DefinitionsFileText));
}

TEST_F(KytNodesTest, DefinitionsFileIsReadBack) {
  platform::testing::ScopedTempDir folder;
  const auto path = folder.Path() / DefinitionsFileName;
  // The temporary stream is closed at the end of this statement, before the store opens the file.
  std::ofstream(path) << DefinitionsFileText;
  platform::IniFileStore store(path);

  boxes->LoadDefinitions(store);

  ASSERT_EQ(boxes->SubCount(), 1);
  const auto* node = dynamic_cast<TKytBox*>(boxes->SubAt(0));
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->Predefined());
  EXPECT_EQ(node->Ip(), NodeIp);
  // DefinitionText returns the stored value as written in the file.
  EXPECT_EQ(node->DefinitionText(), "KYT2-10-00:00:00");
  EXPECT_EQ(node->Range(1).Last, 512);
}

// ---- lookup ----

TEST_F(KytNodesTest, ThousandsOfNodesAreFoundByMac) {
  constexpr int Count = 5000;
  boxes->SetMaxDiscoveredNodes(Count);
  // The index is spread over the last three MAC bytes.
  auto macOf = [](int i) {
    return MacAddress{0x00, 0x50, 0xC2, static_cast<std::uint8_t>(i >> 16), static_cast<std::uint8_t>(i >> 8),
                      static_cast<std::uint8_t>(i)};
  };
  // Every node from its own address, as on a real network.
  auto ipOf = [](int i) { return Ipv4Address(10, 1, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)); };
  for (int i = 0; i < Count; ++i)
    network.Inject({{ipOf(i), kKytCommandPort}, GroupEndpoint, EncodeStatusReply(Reply(macOf(i), "n" + std::to_string(i)))});
  network.DeliverPending();
  ASSERT_EQ(boxes->SubCount(), Count);

  for (int i = 0; i < Count; ++i) {
    TCustomKytBox* node = boxes->FindByMac(macOf(i));
    // Each node sits at its reply's arrival index and is also found by its MAC.
    ASSERT_EQ(node, boxes->SubAt(i)) << i;
    ASSERT_EQ(node->GetName(), "n" + std::to_string(i));
  }
  KytStatusReply renamed = Reply(macOf(4321), "renamed");
  // A reply with a new name updates the existing entry at index 4321 without adding one.
  Hear(renamed, ipOf(4321));
  EXPECT_EQ(boxes->SubCount(), Count);
  EXPECT_EQ(boxes->SubAt(4321)->GetName(), "renamed");
  // With the limit reached and all 5000 nodes alive, creating a node for a new MAC is refused and
  // returns nullptr.
  EXPECT_EQ(boxes->FindOrCreateNode(nsTwoPortReply, "", macOf(Count), NodeIp, false), nullptr);
}

// ---- compressed pool ----

TEST_F(KytNodesTest, CompressedPoolNeedsFirmwareAbove1_5_3_255) {
  KytStatusReply older = Reply(Mac(1));
  older.Firmware = 0x010503FF;
  KytStatusReply newer = Reply(Mac(2));
  newer.Firmware = 0x01050400;
  TKytBox& newNode = HeardNode(newer);
  EXPECT_TRUE(boxes->SupportsCompressedPool(&newNode));
  // Passing nullptr asks about every listed node, and the answer is true while only the newer node
  // is present.
  EXPECT_TRUE(boxes->SupportsCompressedPool(nullptr));

  TKytBox& oldNode = HeardNode(older, OtherNodeIp);
  EXPECT_FALSE(boxes->SupportsCompressedPool(&oldNode));
  // Once an older node is listed, the nullptr query turns false.
  EXPECT_FALSE(boxes->SupportsCompressedPool(nullptr));
}

}  // namespace
}  // namespace kyt::test
