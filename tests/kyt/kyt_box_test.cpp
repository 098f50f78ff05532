// One node: port edits and the port-settings command they send, the other commands, status texts,
// field texts and columns, and the DMX forwarding step of nodes entered by address.
#include <array>
#include <functional>
#include <optional>

#include "dmx/dmx_area.h"
#include "dmx/dmx_block.h"
#include "kyt/node_dialogs.h"
#include "kyt/port_protocols.h"
#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

// ---- port edits ----

struct PortEditCase {
  // Names the instantiated test and is what PrintTo shows for a failing case.
  const char* Label;
  TKytPortRecord Before;                    // port 1 as the node reports it
  // Runs on the heard node after the datagrams from hearing it have been cleared.
  std::function<void(TKytBox&)> Edit;
  std::optional<TKytPortRecord> Sent;       // port 1 in the one command sent; none: nothing sent
  bool Refused = false;                     // the change handler ran so views show the old value
};

// Lets gtest print a failing parameter as its label instead of dumping the struct.
void PrintTo(const PortEditCase& c, std::ostream* out) { *out << c.Label; }

class PortEditTest : public KytNodesTest, public ::testing::WithParamInterface<PortEditCase> {};

// The node is heard with port 1 set to Before. The edit must then send either exactly one
// port-settings command (port 1 equal to Sent, port 2 as reported) or nothing at all. Either way
// the reported port 1 stays Before.
TEST_P(PortEditTest, EditSendsOneCommandOrRefuses) {
  const PortEditCase& c = GetParam();
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[0] = c.Before;
  TKytBox& node = HeardNode(reply);
  int statusChanges = 0;
  // Counts calls to the change handler. A refused edit must fire it once so views redraw the old
  // value; an accepted or ignored edit must not fire it.
  node.OnChange = [&](TConnection&) { ++statusChanges; };
  // Drops what hearing the node sent, so only the edit's datagrams are checked.
  TakeSent();

  c.Edit(node);

  const std::vector<KytCommand> commands = TakeCommands();
  if (c.Sent) {
    ASSERT_EQ(commands.size(), 1u);
    const auto* settings = std::get_if<KytPortSettingsCommand>(&commands[0]);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Mac, node.Mac());
    ASSERT_EQ(settings->Ports.size(), 2u);
    EXPECT_EQ(settings->Ports[0], *c.Sent);
    // Ports the edit did not touch go out exactly as the node last reported them.
    EXPECT_EQ(settings->Ports[1], reply.Ports[1]);
  } else {
    EXPECT_TRUE(commands.empty());
  }
  EXPECT_EQ(statusChanges, c.Refused ? 1 : 0);
  // The desired value may change, but Reported only moves when a status reply arrives.
  EXPECT_EQ(node.Ports()[0].Reported, c.Before) << "the shown value waits for the node's reply";
}

// Protocol codes for these cases; the text tests below show ArtNet as "Art-Net".
constexpr std::uint8_t ArtNet = 4;
constexpr std::uint8_t Compulite = 6;

TKytPortRecord WithTermination(TKytPortRecord record) {
  record.Termination = 1;
  return record;
}

// Sets both the unicast flag and the target address; the Unicast case expects both in the sent
// record.
TKytPortRecord WithUnicast(TKytPortRecord record, Ipv4Address ip) {
  record.UnicastOn = 1;
  record.UnicastIp = ip;
  return record;
}

// Worked numbers in these cases. Turning offset mode on sends universe 3 × 512 = 1536, and turning
// it off sends 1536 / 512 = 3. Switching to Art-Net cuts universe 200 down to 15. An offset of
// 6144 = 12 × 512 is taken, but 6145 is refused. A subnet of 300 is refused rather than cut to a
// byte. Field KytPortField_Universe + 2 is port 3, which a two-port node lacks, so nothing is
// sent. A size over 512 is ignored without firing the change handler.
INSTANTIATE_TEST_SUITE_P(
    Edits, PortEditTest,
    ::testing::Values(
        PortEditCase{"ArtNetUniverse300Refused", Port(ArtNet, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Universe, 300); }, std::nullopt,
                     true},
        PortEditCase{"ArtNetUniverse15", Port(ArtNet, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Universe, 15); },
                     Port(ArtNet, pmDmxOut, 15)},
        PortEditCase{"ToArtNetLimitsUniverse", Port(0, pmDmxOut, 200),
                     [](TKytBox& n) { Edit<std::uint8_t>(n, FK_ByteKind, KytPortField_Protocol, ArtNet); },
                     Port(ArtNet, pmDmxOut, 15)},
        PortEditCase{"UnsupportedOutputRefused", Port(0, pmDmxOut, 200),
                     [](TKytBox& n) { Edit<std::uint8_t>(n, FK_ByteKind, KytPortField_Protocol, 11); }, std::nullopt,
                     true},
        PortEditCase{"OffsetModeOnTimes512", Port(AvabIpxProtocol, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint8_t>(n, FK_Bool, KytPortField_OffsetMode, 1); },
                     Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true)},
        PortEditCase{"OffsetModeOffDivides", Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true),
                     [](TKytBox& n) { Edit<std::uint8_t>(n, FK_Bool, KytPortField_OffsetMode, 0); },
                     Port(AvabIpxProtocol, pmDmxOut, 3)},
        PortEditCase{"OffsetModeOnAndBackUnconfirmed", Port(AvabIpxProtocol, pmDmxOut, 3),
                     [](TKytBox& n) {
                       // The second call comes before any reply confirms the first. Only the first
                       // call's command goes out: offset mode on with 1536.
                       n.SetPortOffsetMode(0, true);
                       n.SetPortOffsetMode(0, false);
                     },
                     Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true)},
        PortEditCase{"DmxInLeavesOffsetModeInOneCommand", Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true),
                     [](TKytBox& n) { Edit<std::uint8_t>(n, FK_ByteKind, KytPortField_Mode, pmDmxIn); },
                     Port(AvabIpxProtocol, pmDmxIn, 3)},
        PortEditCase{"OffsetUpTo6144", Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Universe, 6144); },
                     Port(AvabIpxProtocol, pmDmxOut, 6144, 0, true)},
        PortEditCase{"OffsetAbove6144Refused", Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Universe, 6145); }, std::nullopt,
                     true},
        PortEditCase{"SubnetAboveProtocolRefused", Port(Compulite, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Subnet, 16); }, std::nullopt,
                     true},
        PortEditCase{"SubnetAbove255RefusedNotCut", Port(0, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Subnet, 300); }, std::nullopt,
                     true},
        PortEditCase{"Subnet", Port(0, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Subnet, 200); },
                     Port(0, pmDmxOut, 3, 200)},
        PortEditCase{"SizeAbove512Ignored", Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Size, 513); }, std::nullopt},
        PortEditCase{"SameModeSendsNothing", Port(0, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint8_t>(n, FK_ByteKind, KytPortField_Mode, pmDmxOut); },
                     std::nullopt},
        PortEditCase{"SameTerminationSendsNothing", Port(0, pmDmxOut, 3),
                     [](TKytBox& n) { n.SetPortTermination(0, false); }, std::nullopt},
        PortEditCase{"Termination", Port(0, pmDmxOut, 3), [](TKytBox& n) { n.SetPortTermination(0, true); },
                     WithTermination(Port(0, pmDmxOut, 3))},
        PortEditCase{"Unicast", Port(0, pmDmxOut, 3),
                     [](TKytBox& n) { n.SetPortUnicast(0, true, RemoteIp); },
                     WithUnicast(Port(0, pmDmxOut, 3), RemoteIp)},
        PortEditCase{"PortOutsideNodeIgnored", Port(0, pmDmxOut, 3),
                     [](TKytBox& n) { Edit<std::uint16_t>(n, FK_Word, KytPortField_Universe + 2, 5); },
                     std::nullopt}),
    [](const auto& info) { return std::string(info.param.Label); });

// Unlike the unconfirmed case, once a reply shows offset mode at 1536, turning it off sends one
// command with 1536 / 512 = 3.
TEST_F(KytNodesTest, OffsetModeOnAndBackAfterTheNodeConfirms) {
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[0] = Port(AvabIpxProtocol, pmDmxOut, 3);
  TKytBox& node = HeardNode(reply);
  node.SetPortOffsetMode(0, true);
  reply.Ports[0] = Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true);
  Hear(reply);
  EXPECT_EQ(node.GetFieldInt(FK_Word, KytPortField_Universe), 1536);
  TakeSent();

  node.SetPortOffsetMode(0, false);

  const auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(std::get<KytPortSettingsCommand>(commands[0]).Ports[0], Port(AvabIpxProtocol, pmDmxOut, 3));
}

// On an eight-port node, setting a termination to the value already reported sends nothing.
// Changing port index 5's universe sends one datagram whose first byte is 102, with 8 + 476 bytes
// holding all eight records. Only index 5 differs from the reply.
TEST_F(KytNodesTest, EightPortNodeSendsAllRecordsForOneChangedPort) {
  KytStatusReply reply = Reply(Mac(1), "Eight", KytMessageType::EightPortStatus);
  // Distinct protocols and universes per port make a shifted or swapped record show up as a
  // mismatch.
  for (int p = 0; p < 8; ++p) reply.Ports[p] = Port(static_cast<std::uint8_t>(p % 3 == 1 ? 2 : 0), 1, 10 + p);
  TKytBox& node = HeardNode(reply);
  TakeSent();

  node.SetPortTermination(2, false);  // as reported
  EXPECT_TRUE(TakeSent().empty());

  node.SetPortUniverse(5, 9);
  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Bytes.size(), 8u + 476u);
  const auto command = DecodeCommand(sent[0].Bytes);
  ASSERT_TRUE(command);
  const auto& settings = std::get<KytPortSettingsCommand>(*command);
  EXPECT_EQ(sent[0].Bytes[0], 102);
  ASSERT_EQ(settings.Ports.size(), 8u);
  for (int p = 0; p < 8; ++p) {
    TKytPortRecord expected = reply.Ports[p];
    if (p == 5) expected.Universe = 9;
    EXPECT_EQ(settings.Ports[p], expected) << "port " << p;
  }
}

TEST_F(KytNodesTest, NodesNotHeardYetShowEditsAtOnceAndSendNothing) {
  boxes.reset();
  // MakeBoxes(true) gives a collection that starts with two dummy nodes, named as checked below. A
  // predefined node entered by address is then added, making three.
  boxes = MakeBoxes(true);
  TKytBox* predefined = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*predefined, RemoteIp);
  ASSERT_EQ(boxes->SubCount(), 3);
  EXPECT_EQ(boxes->SubAt(0)->GetName(), "KYT2-10-00:00:00");
  EXPECT_EQ(boxes->SubAt(1)->GetName(), "KYT8-00:00:00");
  TakeSent();

  for (int i = 0; i < 3; ++i) {
    auto* node = dynamic_cast<TKytBox*>(boxes->SubAt(i));
    ASSERT_NE(node, nullptr);
    SCOPED_TRACE(node->GetName());
    // Only the first two nodes are dummies; the predefined node is not, yet it has not been heard
    // either.
    EXPECT_EQ(node->Dummy(), i < 2);
    recorder.Clear();
    // Edits port 2's universe. Because no node was heard, the new value shows at once and one
    // vnDataChanged is recorded, with nothing sent.
    Edit<std::uint16_t>(*node, FK_Word, KytPortField_Universe + 1, 42);
    EXPECT_EQ(node->GetFieldInt(FK_Word, KytPortField_Universe + 1), 42);
    EXPECT_EQ(recorder.Count(vnDataChanged), 1u);
  }
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(KytNodesTest, EditsOfASilentNodeWaitForItsNextFullReply) {
  const KytStatusReply reply = Reply(Mac(1));
  TKytBox& node = HeardNode(reply);
  // After 11 seconds without a reply the node counts as silent; the SetIp test shows the same wait
  // leading to "Not Alive".
  timers.Advance(11'000);
  TakeSent();

  node.SetPortUniverse(0, 77);
  // The edit to a silent node is not sent.
  EXPECT_TRUE(TakeSent().empty());

  Hear(reply);
  // The next full reply resets Desired to what the node reports, so the unsent 77 is dropped. A
  // fresh edit afterwards sends one command again.
  EXPECT_EQ(node.Ports()[0].Desired, reply.Ports[0]);
  node.SetPortUniverse(0, 78);
  EXPECT_EQ(TakeCommands().size(), 1u);
}

// Each case edits port 1 of an Art-Net DMX Out node through Edit with its last argument set to
// true. The result must agree with RefusalReason being empty. For Art-Net, universe 16, subnet 16,
// size 513, protocols 3 and 16, and mode 6 are refused, while universe 15, size 512 and pipe mode
// are accepted.
TEST_F(KytNodesTest, ValidationRefusesWhatTheProtocolCannotTake) {
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[0] = Port(ArtNet, pmDmxOut, 3);
  TKytBox& node = HeardNode(reply);
  TakeSent();
  struct Case {
    TSFieldKind Kind;
    int Field;
    int Value;
    bool Accepted;
  };
  for (const Case c : {Case{FK_Word, KytPortField_Universe, 16, false}, Case{FK_Word, KytPortField_Universe, 15, true},
                       Case{FK_Word, KytPortField_Subnet, 16, false}, Case{FK_Word, KytPortField_Size, 513, false},
                       Case{FK_Word, KytPortField_Size, 512, true}, Case{FK_ByteKind, KytPortField_Protocol, 3, false},
                       Case{FK_ByteKind, KytPortField_Protocol, 16, false}, Case{FK_ByteKind, KytPortField_Mode, 6, false},
                       Case{FK_ByteKind, KytPortField_Mode, pmPipeOtherPort, true}}) {
    SCOPED_TRACE(std::to_string(c.Field) + "=" + std::to_string(c.Value));
    // Clears what the previous accepted case sent, so a refused case's empty-send check sees only
    // its own output.
    TakeSent();
    const bool accepted = c.Kind == FK_Word ? Edit<std::uint16_t>(node, c.Kind, c.Field, c.Value, true)
                                            : Edit<std::uint8_t>(node, c.Kind, c.Field, c.Value, true);
    EXPECT_EQ(accepted, c.Accepted);
    // RefusalReason must agree with what the edit did: empty exactly when the value was accepted.
    EXPECT_EQ(node.RefusalReason(c.Kind, c.Field, c.Value).empty(), c.Accepted);
    if (!c.Accepted) {
      EXPECT_TRUE(TakeSent().empty());
    }
  }
}

// ---- other commands ----

struct CommandCase {
  const char* Label;
  std::function<void(TKytBox&)> Run;
  KytCommand Expected;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.Label; }

class CommandTest : public KytNodesTest, public ::testing::WithParamInterface<CommandCase> {};

// Each action must send exactly one command equal to Expected. Even a rename leaves the shown name
// "Stage" until the node reports the new one.
TEST_P(CommandTest, SendsOneCommandToTheNode) {
  TKytBox& node = HeardNode(Reply(Mac(1), "Stage"));
  TakeSent();

  GetParam().Run(node);

  const auto commands = TakeCommands();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_TRUE(commands[0] == GetParam().Expected);
  EXPECT_EQ(node.GetName(), "Stage") << "the name changes when the node reports it";
}

// Forty characters: NameTrimmedAndCut expects the surrounding spaces removed and then only the
// first 31 characters sent.
const std::string FortyCharacters = "0123456789012345678901234567890123456789";

// Leds and web admin go as plain flags with the node's MAC. Accented names pass unchanged into the
// command value, and the IP command carries address, mask and the final number as given.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTest,
    ::testing::Values(
        CommandCase{"Identify", [](TKytBox& n) { EditField(&n, true, FK_Command, 0, 0, nullptr, KytField_Identify); },
                    KytIdentifyCommand{Mac(1)}},
        CommandCase{"LedsOn", [](TKytBox& n) { Edit<std::uint8_t>(n, FK_Bool, KytField_Leds, 1); },
                    KytSetLedsCommand{Mac(1), true}},
        CommandCase{"LedsOffUnconditionally", [](TKytBox& n) { n.SetLeds(false); }, KytSetLedsCommand{Mac(1), false}},
        CommandCase{"WebAdminDisabled", [](TKytBox& n) { n.SetWebAdminDisabled(true); },
                    KytSetWebAdminCommand{Mac(1), true}},
        CommandCase{"Name", [](TKytBox& n) { Edit<std::string>(n, FK_Text, 0, "Stage right"); },
                    KytSetNameCommand{Mac(1), "Stage right"}},
        CommandCase{"NameTrimmedAndCut", [](TKytBox& n) { n.SetNodeName("  " + FortyCharacters + "  "); },
                    KytSetNameCommand{Mac(1), FortyCharacters.substr(0, 31)}},
        CommandCase{"NameWithAccents", [](TKytBox& n) { n.SetNodeName("B\u00fchne \u00e9t\u00e9"); },
                    KytSetNameCommand{Mac(1), "B\u00fchne \u00e9t\u00e9"}},
        CommandCase{"SetIp",
                    [](TKytBox& n) { n.SetNodeIp(Ipv4Address(10, 1, 2, 3), Ipv4Address(255, 255, 0, 0), 4); },
                    KytSetIpCommand{Mac(1), Ipv4Address(10, 1, 2, 3), Ipv4Address(255, 255, 0, 0), 4}}),
    [](const auto& info) { return std::string(info.param.Label); });

// The name part is 32 bytes after an 8-byte header. Its first byte is the length, 5 for "Bühne",
// followed by one byte per character, so ü goes as the single byte 0xFC rather than two UTF-8
// bytes.
TEST_F(KytNodesTest, NameCommandCarriesOneByteACharacter) {
  TKytBox& node = HeardNode(Reply(Mac(1)));
  TakeSent();

  node.SetNodeName("B\u00fchne");

  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].Bytes.size(), 8u + 32u);
  EXPECT_EQ(std::vector<std::uint8_t>(sent[0].Bytes.begin() + 8, sent[0].Bytes.begin() + 14),
            (std::vector<std::uint8_t>{5, 'B', 0xFC, 'h', 'n', 'e'}));
}

// ---- set-IP and status ----

TEST_F(KytNodesTest, RunningSaveChangesResendsTheAddressAndRebootsTheNode) {
  // A reply with SavePending set shows status "Save Changes". Running the status field resends the
  // reported address, mask and DHCP mode 3 as a SetIp command, and the status then reads
  // "Rebooting" until a reply without SavePending brings back "Alive".
  KytStatusReply reply = Reply(Mac(1));
  reply.NodeIp = Ipv4Address(10, 0, 0, 70);
  reply.Mask = Ipv4Address(255, 255, 255, 0);
  reply.DhcpMode = 3;
  reply.SavePending = 1;
  TKytBox& node = HeardNode(reply);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Save Changes");
  EXPECT_EQ(node.GetFieldInt(FK_Bool, KytField_SavePending), 1);
  TakeSent();

  // The action happens at once, so EditField returns false to say no inline editor opens.
  EXPECT_FALSE(EditField(&node, true, FK_Special, 0, 0, nullptr, KytField_Status)) << "no inline edit follows";

  const auto sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  // The command is addressed to GroupEndpoint rather than to the node's own address.
  EXPECT_EQ(sent[0].Destination, GroupEndpoint);
  const auto command = DecodeCommand(sent[0].Bytes);
  ASSERT_TRUE(command);
  EXPECT_TRUE(*command == KytCommand(KytSetIpCommand{Mac(1), reply.NodeIp, reply.Mask, 3}));
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Rebooting");

  reply.SavePending = 0;
  Hear(reply);
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Alive");
}

// Without a pending save, running the status field sends nothing and the status stays "Alive".
TEST_F(KytNodesTest, RunningStatusWithoutPendingSaveSendsNothing) {
  TKytBox& node = HeardNode(Reply(Mac(1)));
  TakeSent();
  EXPECT_FALSE(EditField(&node, true, FK_Special, 0, 0, nullptr, KytField_Status));
  EXPECT_TRUE(TakeSent().empty());
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Alive");
}

// Even for a silent node the SetIp command is sent. The status stays "Not Alive" instead of
// turning to "Rebooting", and exactly one data-change notice is recorded.
TEST_F(KytNodesTest, SetIpOnSilentNodeIsSentWithoutRebooting) {
  TKytBox& node = HeardNode(Reply(Mac(1)));
  timers.Advance(11'000);
  TakeSent();
  recorder.Clear();

  node.SetNodeIp(Ipv4Address(10, 1, 2, 3), Ipv4Address(255, 0, 0, 0), 0);

  EXPECT_EQ(TakeSent().size(), 1u);
  EXPECT_FALSE(node.Rebooting());
  EXPECT_EQ(node.GetFieldText(FK_Special, KytField_Status), "Not Alive");
  EXPECT_EQ(recorder.Count(vnDataChanged), 1u);
}

// The dialogs of a user interface, as the collection hands them to its nodes.
class TRecordingNodeDialogs final : public TNodeDialogs {
 public:
  // Collects each node the collection asks to open the Set-IP dialog for.
  std::vector<TKytBox*> Opened;
  void OpenSetIpDialog(TKytBox& node) override { Opened.push_back(&node); }
};

// Running the IP field only opens the dialog handed over with SetNodeDialogs; with none set
// nothing happens. EditField returns false in both cases and nothing is sent.
TEST_F(KytNodesTest, RunningIpOpensTheCollectionsDialogInstead) {
  TKytBox& node = HeardNode(Reply(Mac(1)));
  TakeSent();
  // Without a user interface there is no dialog: nothing opens and nothing is sent.
  EXPECT_FALSE(EditField(&node, true, FK_Special, 0, 0, nullptr, KytField_Ip));

  TRecordingNodeDialogs dialogs;
  boxes->SetNodeDialogs(&dialogs);
  const bool edited = EditField(&node, true, FK_Special, 0, 0, nullptr, KytField_Ip);
  // Cleared before the local dialogs object goes out of scope, so the collection does not keep
  // pointing at it.
  boxes->SetNodeDialogs(nullptr);
  EXPECT_FALSE(edited);
  EXPECT_EQ(dialogs.Opened, std::vector<TKytBox*>{&node});
  EXPECT_TRUE(TakeSent().empty());
}

// ---- texts and columns ----

struct PortTextCase {
  const char* Label;
  TKytPortRecord Record;
  std::uint32_t Firmware;
  std::vector<std::string> Columns;  // captions of port 1's columns, without the "1:" prefix
  const char* Mode;
  const char* Protocol;
  const char* Universe;
};

void PrintTo(const PortTextCase& c, std::ostream* out) { *out << c.Label; }

class PortTextTest : public KytNodesTest, public ::testing::WithParamInterface<PortTextCase> {};

// Port 1's columns are picked out by their "1:" caption prefix. Which columns appear depends on
// the port's protocol, mode, offset mode and the reported firmware.
TEST_P(PortTextTest, PortShowsItsProtocolsColumnsAndTexts) {
  const PortTextCase& c = GetParam();
  KytStatusReply reply = Reply(Mac(1));
  reply.Firmware = c.Firmware;
  reply.Ports[0] = c.Record;
  TKytBox& node = HeardNode(reply);

  TLParamDef columns;
  node.GetParamDefs(columns, TParamsOpt{});
  std::vector<std::string> portColumns;
  for (const TLParam& column : columns)
    if (column.Caption.rfind("1:", 0) == 0) portColumns.push_back(column.Caption.substr(2));
  EXPECT_EQ(portColumns, c.Columns);
  EXPECT_EQ(node.GetFieldText(FK_ByteKind, KytPortField_Mode), c.Mode);
  EXPECT_EQ(node.GetFieldText(FK_ByteKind, KytPortField_Protocol), c.Protocol);
  EXPECT_EQ(node.GetFieldText(FK_Word, KytPortField_Universe), c.Universe);
}

// OldFirmware is one below NewFirmware. On a DMX In port, protocol 9 reads as "VornNet DMX Pool"
// with a Group column under the older firmware, and as "ShowNet" with a Slot/512 column under the
// newer one.
constexpr std::uint32_t OldFirmware = 0x010004FF;
constexpr std::uint32_t NewFirmware = 0x01000500;

// An AVAB DMX In port shows "*" as its protocol, and offset mode swaps the Universe column for
// Offset and Size. Bit 7 of protocol and mode is ignored, and a disabled port shows empty protocol
// and universe texts.
INSTANTIATE_TEST_SUITE_P(
    Ports, PortTextTest,
    ::testing::Values(
        PortTextCase{"ArtNetOut", Port(ArtNet, pmDmxOut, 3), NewFirmware, {"Mode", "Protocol", "SubNet", "Universe"},
                     "DMX Out", "Art-Net", "3"},
        PortTextCase{"AvabOut", Port(AvabIpxProtocol, pmDmxOut, 3), NewFirmware,
                     {"Mode", "Protocol", "Net#", "O", "Universe"}, "DMX Out", "AVAB IPX", "3"},
        PortTextCase{"AvabOutOffsetMode", Port(AvabIpxProtocol, pmDmxOut, 1536, 0, true), NewFirmware,
                     {"Mode", "Protocol", "Net#", "O", "Offset", "Size"}, "DMX Out", "AVAB IPX", "1536"},
        PortTextCase{"AvabIn", Port(AvabIpxProtocol, pmDmxIn, 3), NewFirmware, {"Mode", "Protocol", "Group", "Universe"},
                     "DMX In", "*", "3"},
        PortTextCase{"InOnOldFirmwareReadsAsPool", Port(9, pmDmxIn, 3), OldFirmware,
                     {"Mode", "Protocol", "Group", "Universe"}, "DMX In", "VornNet DMX Pool", "3"},
        PortTextCase{"InOnNewFirmware", Port(9, pmDmxIn, 3), NewFirmware, {"Mode", "Protocol", "Slot/512", "Universe"},
                     "DMX In", "ShowNet", "3"},
        PortTextCase{"Bit7Ignored", Port(0x80 | ArtNet, 0x80 | pmDmxOut, 3), NewFirmware,
                     {"Mode", "Protocol", "SubNet", "Universe"}, "DMX Out", "Art-Net", "3"},
        PortTextCase{"Disabled", Port(ArtNet, pmDisabled, 3), NewFirmware, {"Mode", "Protocol", "SubNet", "Universe"},
                     "Disabled", "", ""}),
    [](const auto& info) { return std::string(info.param.Label); });

// Status is a live column. Mode stays editable on both ports, but protocol and universe are
// editable only on port 1 (DMX Out), not on disabled port 2. VC and Universe are shown counting
// from one.
TEST_F(KytNodesTest, PortColumnsAreEditableOnlyForDmxPorts) {
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[0] = Port(6, pmDmxOut, 3);
  reply.Ports[1] = Port(6, pmDisabled, 3);
  TKytBox& node = HeardNode(reply);
  TLParamDef columns;
  node.GetParamDefs(columns, TParamsOpt{});

  auto column = [&](const std::string& caption) {
    for (const TLParam& c : columns)
      if (c.Caption == caption) return c;
    ADD_FAILURE() << "no column " << caption;
    return TLParam{};
  };
  EXPECT_EQ(column("Status").Options, PO_NodeLive);
  EXPECT_EQ(column("1:Mode").Options, PO_NodeColumn);
  EXPECT_EQ(column("1:Protocol").Options, PO_NodeColumn);
  EXPECT_EQ(column("1:VC").OneBased, 1);
  EXPECT_EQ(column("1:Universe").OneBased, 1);
  EXPECT_EQ(column("2:Mode").Options, PO_NodeColumn);
  EXPECT_EQ(column("2:Protocol").Options, 0u);
  EXPECT_EQ(column("2:Universe").Options, 0u);
}

// The mode list offers four entries ending with "Pipe other port", whose item value is checked as
// well as its text. For port 2, a DMX In port, the protocol list starts with a dashed entry
// followed by the named protocols in the order shown.
TEST_F(KytNodesTest, ChoiceListsOfferOnlyChoosableEntries) {
  KytStatusReply reply = Reply(Mac(1));
  reply.Ports[1] = Port(0, pmDmxIn, 0);
  TKytBox& node = HeardNode(reply);
  auto texts = [&](int fieldId) {
    std::vector<std::string> result;
    for (const TChoiceItem& item : node.GetFieldItems(FK_ByteKind, fieldId)) result.push_back(item.Text);
    return result;
  };
  EXPECT_EQ(texts(KytPortField_Mode), (std::vector<std::string>{"Disabled", "DMX Out", "DMX In", "Pipe other port"}));
  EXPECT_EQ(node.GetFieldItems(FK_ByteKind, KytPortField_Mode).back().Value, pmPipeOtherPort);
  EXPECT_EQ(texts(KytPortField_Protocol + 1), (std::vector<std::string>{"--------", "VornNet DMX Pool", "Art-Net",
                                                                        "Compulite", "ShowNet", "VornNet IPX",
                                                                        "Streaming ACN", "ColorNet"}));
}

// ---- DMX forwarding of nodes entered by address ----

class ForwardingTest : public KytNodesTest {
 protected:
  // A predefined node at RemoteIp is heard from that address with MAC 9. Its port 1 uses the pool
  // protocol with universe 7 and subnet 3; port 2 uses Art-Net. Both out blocks are enabled, and
  // block 0 gets levels i × 7 wrapping at 256 (slot 40 gives 280 − 256 = 24). The pool sender is
  // installed last.
  void SetUp() override {
    node = boxes->AddPredefinedNode();
    boxes->SetPredefinedAddress(*node, RemoteIp);
    KytStatusReply reply = Reply(Mac(9));
    reply.Ports[0] = Port(PoolProtocol, pmDmxOut, 7, 3);
    reply.Ports[1] = Port(ArtNet, pmDmxOut, 1);
    Hear(reply, RemoteIp);
    node->OutArea()->SetBlockEnabled(0, true);
    node->OutArea()->SetBlockEnabled(1, true);
    for (int i = 0; i < 512; ++i) levels[i] = static_cast<std::uint8_t>(i * 7);
    node->OutArea()->Block(0)->WriteRange(levels, 0, false);
    boxes->SetPoolSender(&pool);
  }
  // Sends the vmNetworkTick message that drives the forwarding step.
  void NetworkTick() {
    TObjectMessage tick{vmNetworkTick};
    boxes->Dispatch(tick);
  }

  TKytBox* node = nullptr;
  FakePoolSender pool;
  std::array<std::uint8_t, 512> levels{};
};

// A 1..512 range on port 1 forwards the whole universe from slot 0, with group 3 from the subnet,
// universe 7 and the node as target.
TEST_F(ForwardingTest, WholeRangeForwardsWholeUniverses) {
  boxes->SetPredefinedRanges(*node, {1, 512}, {1, 512});
  NetworkTick();
  ASSERT_EQ(pool.Log.size(), 1u) << "port 2 is not on the pool protocol";
  EXPECT_EQ(pool.Log[0].Group, 3);
  EXPECT_EQ(pool.Log[0].Universe, 7);
  EXPECT_EQ(pool.Log[0].FirstSlot, 0);
  EXPECT_EQ(pool.Log[0].Target, node);
  EXPECT_EQ(pool.Log[0].Slots, std::vector<std::uint8_t>(levels.begin(), levels.end()));
}

// A 10..20 range forwards slots 9 to 19, which is 11 levels. Then nothing goes out 3 s later, nor
// when slot 25 (outside the range) changes. A change to slot 15 goes out at once. Nothing follows
// 3.9 s later, but 200 ms after that, 4.1 s since the last send, it repeats, and again after
// another 4.1 s.
TEST_F(ForwardingTest, PartRangeForwardsItsChannelsAgainOnlyWhenChangedOrAfterFourSeconds) {
  boxes->SetPredefinedRanges(*node, {10, 20}, {1, 512});
  NetworkTick();
  ASSERT_EQ(pool.Log.size(), 1u);
  EXPECT_EQ(pool.Log[0].FirstSlot, 9);
  EXPECT_EQ(pool.Log[0].Slots, std::vector<std::uint8_t>(levels.begin() + 9, levels.begin() + 20));

  struct Step {
    std::int64_t AdvanceMs;
    int ChangeSlot;  // -1: none
    bool Forwarded;
  };
  for (const Step step : {Step{3'000, -1, false}, Step{0, 25, false}, Step{0, 15, true}, Step{3'900, -1, false},
                          Step{200, -1, true}, Step{4'100, -1, true}}) {
    SCOPED_TRACE(testing::Message() << "after " << step.AdvanceMs << " ms, slot " << step.ChangeSlot);
    pool.Log.clear();
    // Advances clock, the time source the forwarding step measures its four-second repeat against.
    clock.Advance(step.AdvanceMs);
    if (step.ChangeSlot >= 0) {
      const std::uint8_t level = 255;
      node->OutArea()->Block(0)->WriteRange(std::span(&level, 1), step.ChangeSlot, false);
    }
    NetworkTick();
    EXPECT_EQ(pool.Log.size(), step.Forwarded ? 1u : 0u);
  }
}

// With no pool sender nothing is forwarded. With block 0 disabled, port 1, which forwards block
// 0's levels, sends nothing either.
TEST_F(ForwardingTest, NothingIsForwardedWithoutPoolOrFromDisabledBlocks) {
  boxes->SetPoolSender(nullptr);
  NetworkTick();
  boxes->SetPoolSender(&pool);
  node->OutArea()->SetBlockEnabled(0, false);
  NetworkTick();
  EXPECT_TRUE(pool.Log.empty());
}

}  // namespace
}  // namespace kyt::test
