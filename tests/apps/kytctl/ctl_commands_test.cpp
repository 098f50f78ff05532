/*
 * Runs kytctl's commands in-process against a TKytBoxes collection on FakeNetwork, with
 * NodeSimulator nodes and, where needed, a deaf node as the peers. Time is a ManualClock that
 * moves only when Pump advances the timer queue in 10 ms steps and delivers pending datagrams, so
 * elapsed times come out exact. Run parses a command line, clears out, err and the sent log, and
 * calls RunCommand with a Session over these objects. Tests then check the exit code, the printed
 * text, the datagrams kytctl sent (filtered by host address and decoded), and the simulated nodes'
 * state. Runs within one test share the collection unless Restart replaces it. CtlImportTest adds
 * a temporary folder for document files.
 */
#include "ctl_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/node_config_file.h"
#include "kyt/port_protocols.h"
#include "kyt/register_kyt.h"
#include "node_simulator.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"
#include "platform/scoped_temp_dir.h"
#include "sim_options.h"

namespace kyt::ctl {
namespace {

using platform::Ipv4Address;
using platform::UdpEndpoint;

// The default status interval of the simulated nodes and of the deaf node.
constexpr std::int64_t kNodeIntervalMs = 200;
// Every elapsed time that is measured is a multiple of this step.
constexpr std::int64_t kPumpStepMs = 10;
// The group and port the nodes send their status to and set-ip is sent to.
constexpr UdpEndpoint kGroup{kKytNodeGroup, kKytCommandPort};

// The simulated nodes, numbered as kytsim numbers them.
const MacAddress kKyt2{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};           // 127.0.1.1
const MacAddress kKyt8{0x02, 0x4B, 0x59, 0x80, 0x00, 0x02};           // 127.0.1.2
const MacAddress kUninitialised{0x02, 0x4B, 0x59, 0x30, 0x00, 0x03};  // 127.0.1.3
// No node has this MAC; it is used for nodes that do not answer.
const MacAddress kAbsent{0x02, 0x4B, 0x59, 0x10, 0x00, 0x99};
// The MAC of the node made by StartDeafNode at 127.0.1.77.
const MacAddress kDeaf{0x02, 0x4B, 0x59, 0x10, 0x00, 0x77};

// kytctl's commands over the in-memory network, with kytsim's nodes as the peer and a pump that
// moves the fake time on as the real event loop would let it pass.
class CtlCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Registers the types once for the suite, before any collection is made.
    RegisterConnectionTypes();
    RegisterKytTypes();
  }

  void SetUp() override { Restart(); }

  // A fresh collection, as a new kytctl process makes.
  void Restart() {
    // The old collection is destroyed before the new one is built, so only one is ever on the fake
    // network.
    boxes.reset();
    boxes = MakeOwned<TKytBoxes>();
    boxes->SetClock(&clock);
    boxes->Start(TKytNetwork{&network, &timers, std::nullopt});
    // As in any helper, this ASSERT returns only from Restart, not from the calling test.
    ASSERT_TRUE(boxes->Started());
  }

  // A KYT2-10, a KYT8 and an uninitialised node. Port 1 of each is a DMX output on Art-Net
  // universe 0, port 2 a DMX input on Art-Net universe 1, ports 3 to 8 outputs on Art-Net
  // universes 2 to 7.
  void StartNodes(std::int64_t intervalMs = kNodeIntervalMs) {
    sim::SimOptions options;
    options.Kyt2_10 = 1;
    options.Kyt8 = 1;
    options.Uninitialized = 1;
    // Entry index 1 is port 2, which later checks read as Ports[1], made a DMX input on universe
    // 1.
    options.Ports = {{1, pmDmxIn, 4, 0, 1}};
    sim::NodeSimulator::Settings settings;
    // Tests pass 60'000 here to keep the nodes silent after their first status, or 1000 for a
    // one-second period.
    settings.IntervalMs = intervalMs;
    simulator = std::make_unique<sim::NodeSimulator>(sim::BuildNodeConfigs(options), settings, network, timers, clock);
    std::string error;
    ASSERT_TRUE(simulator->Start(error)) << error;
  }

  // A node that reports the same settings every interval and ignores every command.
  void StartDeafNode() {
    KytStatusReply reply;
    reply.Mac = kDeaf;
    reply.Ports.resize(2);
    reply.Name = "Deaf";
    deafSocket = network.CreateUdpSocket();
    // Bound to the command port, but never read, so commands sent to it are ignored.
    ASSERT_TRUE(deafSocket->Bind(Ipv4Address(127, 0, 1, 77), kKytCommandPort));
    deafTimer = timers.CreateTimer();
    deafTimer->SetIntervalMs(kNodeIntervalMs);
    // The status is encoded once and the same bytes are sent to the group every interval.
    deafTimer->SetCallback([this, datagram = EncodeStatusReply(reply)] { deafSocket->SendTo(datagram, kGroup); });
    deafTimer->Start();
  }

  // Runs one command line as kytctl's main does; out and err then hold what it printed, and the
  // network's log what was sent meanwhile.
  int Run(const std::vector<std::string>& args) {
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.Parsed) {
      ADD_FAILURE() << parsed.Error;
      return -1;
    }
    out.str("");
    err.str("");
    // out, err and the sent log are cleared so that each check sees only this command's effects.
    // in is not cleared; tests set it before calling Run.
    network.ClearSentLog();
    const auto pump = [this](const std::function<bool()>& condition, int timeoutMs) { return Pump(condition, timeoutMs); };
    Session session{*boxes, pump, out, err, &in, &timers};
    return RunCommand(*parsed.Parsed, session);
  }

  // Example: from 1,000,000 with a 2000 ms timeout, the deadline is 1,002,000, giving at most 200
  // steps. A condition that is already true returns at once without moving time.
  bool Pump(const std::function<bool()>& condition, int timeoutMs) {
    const std::int64_t deadline = clock.NowMs() + timeoutMs;
    while (!condition()) {
      if (clock.NowMs() >= deadline) return false;
      // Advancing the timer queue fires due timers and moves the clock on; the datagrams they
      // produced are delivered next.
      timers.Advance(kPumpStepMs);
      network.DeliverPending();
    }
    return true;
  }

  // The datagrams the utility sent during the last command (the nodes send from other addresses).
  std::vector<platform::FakeNetwork::Datagram> SentByUtility() const {
    std::vector<platform::FakeNetwork::Datagram> sent;
    for (const auto& datagram : network.SentLog())
      if (datagram.Source.Address == network.HostAddress()) sent.push_back(datagram);
    return sent;
  }

  std::vector<KytCommand> CommandsSent() const {
    std::vector<KytCommand> commands;
    for (const auto& datagram : SentByUtility()) {
      const std::optional<KytCommand> command = DecodeCommand(datagram.Bytes);
      // A datagram that does not decode is reported as a failure and left out of the list.
      if (!command) ADD_FAILURE() << "the utility sent a datagram that is no command";
      if (command) commands.push_back(*command);
    }
    return commands;
  }

  std::vector<KytPortSettingsCommand> PortSettingsSent() const {
    std::vector<KytPortSettingsCommand> sent;
    for (const KytCommand& command : CommandsSent())
      if (const auto* settings = std::get_if<KytPortSettingsCommand>(&command)) sent.push_back(*settings);
    return sent;
  }

  // The simulated node with this MAC.
  const sim::SimulatedNode& Peer(const MacAddress& mac) const {
    for (const sim::SimulatedNode& node : simulator->Nodes())
      if (node.Mac() == mac) return node;
    // A MAC that matches no simulated node ends the test with this exception.
    throw std::logic_error("no simulated node has the MAC " + FormatMac(mac));
  }

  platform::FakeNetwork network;
  // The fake clock starts at 1,000,000 ms.
  platform::ManualClock clock{1'000'000};
  platform::FakeTimerQueue timers{clock};
  std::unique_ptr<sim::NodeSimulator> simulator;
  std::unique_ptr<platform::UdpSocket> deafSocket;
  std::unique_ptr<platform::Timer> deafTimer;
  // Replaced by Restart in SetUp before any test uses it.
  Owned<TKytBoxes> boxes = MakeOwned<TKytBoxes>();
  std::ostringstream out;
  std::ostringstream err;
  std::istringstream in;  // what the operator answers
};

// ---- discovery ----

TEST_F(CtlCommandsTest, DiscoverListensAndListsEveryNodeHeardWithoutSending) {
  StartNodes();
  ASSERT_EQ(Run({"discover", "--seconds", "1", "--json"}), ExitOk) << err.str();
  const std::string json = out.str();
  EXPECT_TRUE(
      json.starts_with(R"j([{"model":"KYT2-10","name":"Sim 1","caption":"KYT2-10 Sim 1 (10:00:01 127.0.1.1)",)j"))
      << json;
  EXPECT_NE(json.find(R"j({"model":"KYT8","name":"Sim 2","caption":"KYT8 Sim 2 (80:00:02 127.0.1.2)",)j"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"({"model":"Uninitialized","name":"Sim 3",)"), std::string::npos) << json;
  // Discovery only listens: kytctl sends nothing.
  EXPECT_TRUE(SentByUtility().empty());
}

TEST_F(CtlCommandsTest, DiscoverPollsAPredefinedNodeByUnicastAndListsItAsPredefined) {
  StartNodes(60'000);  // the KYT8 would multicast only 20 s after the start: only the poll finds it
  ASSERT_EQ(Run({"discover", "--seconds", "2", "--json", "--poll", "127.0.1.2"}), ExitOk) << err.str();
  // A predefined node keeps the model it was made with; the reply gives it its MAC and name.
  EXPECT_NE(out.str().find(R"j({"model":"KYT2-10","name":"Sim 2","caption":"KYT2-10 Sim 2 (80:00:02 127.0.1.2)",)j"
                           R"("mac":"02:4B:59:80:00:02","ip":"127.0.1.2","firmware":"1.5.4.0","status":"Alive",)"
                           R"("predefined":true,)"),
            std::string::npos)
      << out.str();
  const auto sent = SentByUtility();
  ASSERT_FALSE(sent.empty());
  // Every datagram sent is a unicast poll to the polled address; nothing goes to the group.
  for (const auto& datagram : sent) {
    EXPECT_EQ(datagram.Destination, (UdpEndpoint{Ipv4Address(127, 0, 1, 2), kKytCommandPort}));
    EXPECT_EQ(DecodeCommand(datagram.Bytes), KytCommand(KytPoll{}));
  }
}

// Discovery without --seconds lists the nodes heard within one status period and a margin: the
// same nodes a fixed window of three seconds lists, in well under half the time.
TEST_F(CtlCommandsTest, DiscoverReturnsAfterOneStatusPeriodWithTheNodesAFixedWindowLists) {
  StartNodes(1000);
  const auto discover = [this](const std::vector<std::string>& args) {
    // Each run gets a fresh collection that has heard nothing yet, and is timed on the fake clock.
    Restart();
    const std::int64_t start = clock.NowMs();
    EXPECT_EQ(Run(args), ExitOk) << err.str();
    return std::pair{out.str(), clock.NowMs() - start};
  };
  // The nodes as the JSON lists them, one a line, in order of hearing: sorted to compare.
  const auto nodes = [](const std::string& json) {
    std::vector<std::string> lines;
    std::istringstream in(json);
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && (line.front() == '[' || line.front() == ' ')) line.erase(0, 1);
      while (!line.empty() && (line.back() == ']' || line.back() == ',')) line.pop_back();
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  };
  const auto [early, earlyMs] = discover({"discover", "--json"});
  const auto [fixed, fixedMs] = discover({"discover", "--seconds", "3", "--json"});
  EXPECT_EQ(nodes(early), nodes(fixed));
  EXPECT_EQ(nodes(early).size(), 3u) << early;
  // 1250 ms is the nodes' 1000 ms status period plus 250 ms.
  EXPECT_EQ(earlyMs, 1250);
  // With --seconds the window is exactly the time given.
  EXPECT_EQ(fixedMs, 3000);
}

TEST_F(CtlCommandsTest, DiscoverWaitsForPolledNodesUpToOnePollPeriod) {
  StartNodes(60'000);  // after their first status, the nodes answer only polls for a minute
  struct Case {
    std::vector<std::string> Args;
    std::int64_t ElapsedMs;
    bool Listed;
  };
  // The elapsed time depends on --period: 1250 ms without it, 450 ms with 200 when the node
  // answers, and 1000 ms when nobody answers.
  const Case cases[] = {
      {{"discover", "--json", "--poll", "127.0.1.2"}, 1250, true},               // answered within the period
      {{"discover", "--json", "--period", "200", "--poll", "127.0.1.2"}, 450, true},  // answered at once
      {{"discover", "--json", "--period", "200", "--poll", "127.0.9.9"}, 1000, false},  // nobody there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Args.back());
    // A fresh collection for each case, so Sim 2 is not already known from the previous case.
    Restart();
    const std::int64_t start = clock.NowMs();
    ASSERT_EQ(Run(c.Args), ExitOk) << err.str();
    EXPECT_EQ(clock.NowMs() - start, c.ElapsedMs);
    EXPECT_EQ(out.str().find(R"("name":"Sim 2")") != std::string::npos, c.Listed) << out.str();
  }
}

// ---- node commands ----

// ---- watch ----

TEST_F(CtlCommandsTest, WatchPrintsOneLineAnEventUntilItsTimeIsUp) {
  StartNodes();
  StartDeafNode();
  ASSERT_EQ(Run({"watch", "--seconds", "1"}), ExitOk) << err.str();
  std::vector<std::string> lines;
  std::istringstream text(out.str());
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u) << out.str();  // three simulated nodes and the deaf one appear
  for (const std::string& line : lines) EXPECT_TRUE(line.ends_with("\tappeared")) << line;
  // watch only listens, like discover.
  EXPECT_TRUE(SentByUtility().empty());

  // The deaf node falls silent: the node's own time-out later, it is not alive.
  deafTimer->Stop();
  // The collection is kept from the first run, so the nodes already heard are not reported as
  // appearing again.
  ASSERT_EQ(Run({"watch", "--seconds", "12", "--json"}), ExitOk) << err.str();
  EXPECT_NE(out.str().find(R"("event": "not alive", "mac": "02:4B:59:10:00:77", "node": "Deaf", "text": ""})"),
            std::string::npos)
      << out.str();
  EXPECT_EQ(out.str().find("appeared"), std::string::npos) << out.str();
}

TEST_F(CtlCommandsTest, PortChangeIsSentOnceAndPrintedWhenTheNodeConfirmsIt) {
  StartNodes();
  ASSERT_EQ(Run({"port", "--mac", FormatMac(kKyt2), "--port", "1", "--universe", "7"}), ExitOk) << err.str();
  // Printed only once the node's status shows the change.
  EXPECT_EQ(out.str(), "port 1 universe 7\n");
  const auto sent = PortSettingsSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].Mac, kKyt2);
  // A port-settings command carries the node's whole port list, here both of the KYT2-10's ports.
  ASSERT_EQ(sent[0].Ports.size(), 2u);
  EXPECT_EQ(sent[0].Ports[0].Universe, 7);
  EXPECT_EQ(sent[0].Ports[1].Mode, pmDmxIn);  // the other port goes back as it was reported
  EXPECT_EQ(sent[0].Ports[1].Universe, 1);
  // The simulated node really applied the new universe.
  EXPECT_EQ(Peer(kKyt2).Status().Ports[0].Universe, 7);
}

TEST_F(CtlCommandsTest, ChangesOfOnePortAreAppliedInTurnEachCheckedAgainstTheEarlierOnes) {
  StartNodes();
  // Universe 200 is above Art-Net's 15 but within the pool protocol's 255, which comes first.
  ASSERT_EQ(
      Run({"port", "--mac", FormatMac(kKyt8), "--port", "5", "--protocol", "VornNet DMX Pool", "--universe", "200"}),
      ExitOk)
      << err.str();
  // Each change is printed on its own line, in the order the changes were applied.
  EXPECT_EQ(out.str(), "port 5 protocol VornNet DMX Pool\nport 5 universe 200\n");
  const auto sent = PortSettingsSent();
  // One command per change, each one sent only after the previous change was confirmed.
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[0].Ports.size(), 8u);
  EXPECT_EQ(sent[0].Ports[4].Protocol, PoolProtocol);
  // Port 5 started on Art-Net universe 4 (ports 3 to 8 use universes 2 to 7), and the protocol
  // switch keeps that universe.
  EXPECT_EQ(sent[0].Ports[4].Universe, 4);
  EXPECT_EQ(sent[1].Ports[4].Universe, 200);
}

TEST_F(CtlCommandsTest, OffsetModeSwitchesBeforeTheOffsetIsSet) {
  StartNodes();
  ASSERT_EQ(Run({"port", "--mac", FormatMac(kKyt8), "--port", "4", "--protocol", "AVAB IPX", "--offset-mode", "on"}),
            ExitOk)
      << err.str();
  EXPECT_EQ(out.str(), "port 4 protocol AVAB IPX\nport 4 offset-mode on\n");
  // Port 4 was on universe 3, and in offset mode the field reads 3 * 512 = 1536.
  EXPECT_EQ(Peer(kKyt8).Status().Ports[3].Universe, 3 * 512);

  // In offset mode the field holds a channel offset, up to 6144.
  ASSERT_EQ(Run({"port", "--mac", FormatMac(kKyt8), "--port", "4", "--universe", "6000", "--size", "24"}), ExitOk)
      << err.str();
  EXPECT_EQ(out.str(), "port 4 universe 6000\nport 4 size 24\n");
}

TEST_F(CtlCommandsTest, UnicastTerminationAndSwitchesArePrintedAsConfirmed) {
  StartNodes();
  struct Case {
    std::vector<std::string> Args;
    std::string Printed;
  };
  const std::string kyt2 = FormatMac(kKyt2);
  // Termination is printed before unicast even though --unicast comes first, so the printed order
  // does not follow the order of the arguments.
  const std::vector<Case> cases{
      {{"port", "--mac", kyt2, "--port", "2", "--unicast", "10.0.0.9", "--termination", "on"},
       "port 2 termination on\nport 2 unicast 10.0.0.9\n"},
      {{"port", "--mac", kyt2, "--port", "2", "--unicast", "off"}, "port 2 unicast off\n"},
      {{"port", "--mac", kyt2, "--port", "1", "--mode", "Disabled"}, "port 1 mode Disabled\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Printed);
    EXPECT_EQ(Run(c.Args), ExitOk) << err.str();
    EXPECT_EQ(out.str(), c.Printed);
  }
  // After all the cases, the node holds the last value of each setting: port 1 disabled,
  // termination on, unicast off.
  const KytStatusReply status = Peer(kKyt2).Status();
  EXPECT_EQ(status.Ports[0].Mode, pmDisabled);
  EXPECT_EQ(status.Ports[1].Termination, 1);
  EXPECT_EQ(status.Ports[1].UnicastOn, 0);
}

TEST_F(CtlCommandsTest, NodeCommandsSendOneCommandAndPrintWhatTheNodeConfirms) {
  StartNodes();
  struct Case {
    std::vector<std::string> Args;
    std::string Printed;
    KytCommand Sent;
  };
  const std::string kyt2 = FormatMac(kKyt2);
  const std::string kyt8 = FormatMac(kKyt8);
  // Note that webadmin disable sends true, and enable sends false.
  const std::vector<Case> cases{
      // With --force: trimmed and cut to 31 characters, as the node object sends a name.
      {{"name", "--mac", kyt8, "--force", "  A name that is longer than thirty-one characters  "},
       "name A name that is longer than thir\n",
       KytSetNameCommand{kKyt8, "A name that is longer than thir"}},
      // Cut at 31 characters, not bytes; what Latin-1 cannot carry comes back as "?".
      {{"name", "--mac", kyt2, "--force", "B\u00fchne links, B\u00fchne rechts, B\u00fchne Mitte"},
       "name B\u00fchne links, B\u00fchne rechts, B\u00fchn\n",
       KytSetNameCommand{kKyt2, "B\u00fchne links, B\u00fchne rechts, B\u00fchn"}},
      {{"name", "--mac", kyt2, "--force", "Stage \u20ac"}, "name Stage ?\n", KytSetNameCommand{kKyt2, "Stage ?"}},
      // Latin-1 and blanks around the name need no --force: the node shows what was typed.
      {{"name", "--mac", kyt2, " B\u00fchne "}, "name B\u00fchne\n", KytSetNameCommand{kKyt2, "B\u00fchne"}},
      {{"name", "--mac", kyt2, "Stage left"}, "name Stage left\n", KytSetNameCommand{kKyt2, "Stage left"}},
      {{"leds", "--mac", kyt8, "on"}, "leds on\n", KytSetLedsCommand{kKyt8, true}},
      {{"leds", "--mac", kyt8, "off"}, "leds off\n", KytSetLedsCommand{kKyt8, false}},
      {{"webadmin", "--mac", kyt2, "disable"}, "webadmin disabled\n", KytSetWebAdminCommand{kKyt2, true}},
      {{"webadmin", "--mac", kyt2, "enable"}, "webadmin enabled\n", KytSetWebAdminCommand{kKyt2, false}},
      {{"identify", "--mac", kyt2}, "identify sent to 02:4B:59:10:00:01\n", KytIdentifyCommand{kKyt2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Printed);
    EXPECT_EQ(Run(c.Args), ExitOk) << err.str();
    EXPECT_EQ(out.str(), c.Printed);
    // Each command sends exactly one datagram.
    EXPECT_EQ(CommandsSent(), std::vector<KytCommand>{c.Sent});
  }
  // The last rename of the KYT2-10 sticks; leds, webadmin and identify do not change it.
  EXPECT_EQ(Peer(kKyt2).Name(), "Stage left");
}

TEST_F(CtlCommandsTest, RefusedEditSaysWhySendsNothingAndExitsWith4) {
  StartNodes();
  struct Case {
    MacAddress Mac;
    std::vector<std::string> Changes;
    std::string Reason;
  };
  const std::vector<Case> cases{
      {kKyt2, {"--port", "1", "--universe", "300"}, "universe 300 is above 15 for Art-Net"},
      {kKyt2, {"--port", "1", "--subnet", "16"}, "subnet 16 is above 15 for Art-Net"},
      {kKyt2, {"--port", "1", "--size", "513"}, "size 513 is above 512"},
      {kKyt2, {"--port", "3", "--universe", "1"}, "the node has no port 3"},
      {kKyt2,
       {"--port", "1", "--protocol", "Internal DMX Controller*"},
       "the node cannot use Internal DMX Controller*"},
      // The node object refuses an unsupported protocol on an input port too.
      {kKyt2, {"--port", "2", "--protocol", "Multi Protocol Patch*"}, "the node cannot use Multi Protocol Patch*"},
      // A later change that would be refused stops the earlier ones too.
      {kKyt2, {"--port", "1", "--protocol", "ShowNet", "--universe", "512"}, "universe 512 is above 511 for ShowNet"},
      {kKyt2, {"--port", "1", "--mode", "DMX In", "--subnet", "20"}, "subnet 20 is above 15 for Art-Net"},
      {kKyt8, {"--port", "8", "--protocol", "AVAB IPX", "--offset-mode", "on", "--universe", "6145"},
       "universe 6145 is above 6144 for AVAB IPX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Reason);
    std::vector<std::string> args{"port", "--mac", FormatMac(c.Mac)};
    args.insert(args.end(), c.Changes.begin(), c.Changes.end());
    EXPECT_EQ(Run(args), ExitRefused);
    // err holds only the refusal, prefixed with "kytctl: refused: ".
    EXPECT_EQ(err.str(), "kytctl: refused: " + c.Reason + "\n");
    EXPECT_EQ(out.str(), "");
    // Nothing is sent, even when the changes before the refused one were valid.
    EXPECT_TRUE(SentByUtility().empty());
  }
}

TEST_F(CtlCommandsTest, NodeThatDoesNotAnswerExitsWith2AfterTheTimeout) {
  StartNodes();
  // The uninitialised node answers, but has no settings to change.
  for (const MacAddress& mac : {kAbsent, kUninitialised}) {
    SCOPED_TRACE(FormatMac(mac));
    const std::int64_t start = clock.NowMs();
    // Both cases exit with ExitBadInput: one node is not there, and the other has no settings.
    EXPECT_EQ(Run({"leds", "--mac", FormatMac(mac), "on", "--timeout", "2"}), ExitBadInput);
    EXPECT_EQ(err.str(), "kytctl: node " + FormatMac(mac) + " does not answer\n");
    // kytctl waits at least the full --timeout of 2 s on the fake clock.
    EXPECT_GE(clock.NowMs() - start, 2000);
    // Nothing is sent to the uninitialised node either.
    EXPECT_TRUE(SentByUtility().empty());
  }
}

TEST_F(CtlCommandsTest, ChangeTheNodeDoesNotReportExitsWith3) {
  StartDeafNode();
  const std::string deaf = FormatMac(kDeaf);
  // Only the deaf node is present. Its status never changes, so the port change is never
  // confirmed.
  EXPECT_EQ(Run({"port", "--mac", deaf, "--port", "1", "--universe", "7", "--timeout", "1"}), ExitNotConfirmed);
  EXPECT_EQ(err.str(), "kytctl: port 1 change not confirmed\n");
  EXPECT_EQ(out.str(), "");
  // The unconfirmed command was sent once, not repeated.
  EXPECT_EQ(PortSettingsSent().size(), 1u);

  EXPECT_EQ(Run({"name", "--mac", deaf, "Renamed", "--timeout", "1"}), ExitNotConfirmed);
  // A name that is not confirmed is reported in its own format, different from a port change.
  EXPECT_EQ(err.str(), "kytctl: name Renamed: not confirmed\n");
  EXPECT_EQ(CommandsSent(), (std::vector<KytCommand>{KytSetNameCommand{kDeaf, "Renamed"}}));
}

// ---- set-IP ----

TEST_F(CtlCommandsTest, SetIpSendsTheSeventeenByteCommandToTheGroupAndTheNodeMoves) {
  StartNodes();
  ASSERT_EQ(Run({"set-ip", "--mac", FormatMac(kKyt2), "--ip", "127.0.2.9", "--mask", "255.0.0.0", "--dhcp", "0"}),
            ExitOk)
      << err.str();
  EXPECT_EQ(out.str(), "set-ip sent to 02:4B:59:10:00:01: 127.0.2.9 mask 255.0.0.0 DHCP 0\n");
  const auto sent = SentByUtility();
  ASSERT_EQ(sent.size(), 1u);
  // The command goes to the group, not to the node's own address.
  EXPECT_EQ(sent[0].Destination, kGroup);
  EXPECT_EQ(sent[0].Bytes, (std::vector<std::uint8_t>{
                               0x06, 0x00,                          // type 6
                               0x02, 0x4B, 0x59, 0x10, 0x00, 0x01,  // MAC
                               127, 0, 2, 9,                        // address, network order
                               0x00, 0x00, 0x00, 0xFF,              // mask 255.0.0.0, little-endian
                               0x00,                                // DHCP mode
                           }));

  // The node restarts (silent for 2 s) and answers from its new address.
  ASSERT_EQ(Run({"discover", "--seconds", "3", "--json"}), ExitOk);
  EXPECT_NE(out.str().find(R"("mac":"02:4B:59:10:00:01","ip":"127.0.2.9","firmware":"1.5.4.0","status":"Alive",)"
                           R"("predefined":false,"nodeIp":"127.0.2.9","mask":"255.0.0.0","dhcp":0,)"),
            std::string::npos)
      << out.str();
}


// ---- export and import ----

// The nodes kytctl export prints, read back as the import reads them.
std::vector<TNodeConfig> Exported(const std::string& document) {
  const TNodeConfigReadResult read = ReadNodeConfigDocument(document);
  // A document that cannot be read back is a failure, and is then treated as listing no nodes.
  if (!read.Nodes) ADD_FAILURE() << read.Error << "\n" << document;
  return read.Nodes.value_or(std::vector<TNodeConfig>{});
}

class CtlImportTest : public CtlCommandsTest {
 protected:
  // A document file holding the nodes.
  std::string Document(const std::vector<TNodeConfig>& nodes) {
    // The counter gives each document its own file, show1.json, show2.json and so on.
    const std::filesystem::path path = folder.Path() / ("show" + std::to_string(++files) + ".json");
    // The temporary stream is flushed and closed at the end of the statement, before the path is
    // handed to kytctl.
    std::ofstream(path) << WriteNodeConfigDocument(nodes);
    return path.string();
  }

  // What kytctl export lists now.
  std::vector<TNodeConfig> ExportNow() {
    EXPECT_EQ(Run({"export"}), ExitOk) << err.str();
    return Exported(out.str());
  }

  platform::testing::ScopedTempDir folder;
  int files = 0;
};

TEST_F(CtlImportTest, ExportListsEveryConfiguredNodeHeardOrTheNamedOnes) {
  StartNodes();
  const std::vector<TNodeConfig> all = ExportNow();
  ASSERT_EQ(all.size(), 2u);  // the uninitialised node has no settings
  EXPECT_EQ(all[0].Mac, kKyt2);
  // Port 2 as the simulator made it, with the remaining fields at their defaults.
  EXPECT_EQ(all[0].Ports[1], (TPortConfig{pmDmxIn, 4, 0, 1, false, 512, false, false, {}}));
  EXPECT_EQ(all[1].Model, KytModel::Kyt8);
  // export only reports what it has heard; it sends nothing.
  EXPECT_TRUE(CommandsSent().empty());

  // The same MAC named twice is exported once.
  ASSERT_EQ(Run({"export", "--mac", FormatMac(kKyt8), "--mac", FormatMac(kKyt8)}), ExitOk) << err.str();
  EXPECT_EQ(Exported(out.str()), std::vector<TNodeConfig>{all[1]});
  // Naming an absent node fails just as it does for node commands.
  EXPECT_EQ(Run({"export", "--mac", FormatMac(kAbsent), "--timeout", "1"}), ExitBadInput);
  EXPECT_EQ(err.str(), "kytctl: node 02:4B:59:10:00:99 does not answer\n");
}

TEST_F(CtlImportTest, DryRunShowsPerNodeWhatWouldChangeAndSendsNothing) {
  StartNodes();
  std::vector<TNodeConfig> show = ExportNow();
  show[0].Name = "Truss";
  show[0].Ports[0].Universe = 7;
  // A copy with a MAC no node has, so the plan has to report it as missing.
  TNodeConfig absent = show[0];
  absent.Mac = kAbsent;
  show.push_back(absent);
  ASSERT_EQ(Run({"import", Document(show), "--dry-run"}), ExitOk) << err.str();
  const std::string kyt2 = boxes->FindByMac(kKyt2)->GetCaption();
  const std::string kyt8 = boxes->FindByMac(kKyt8)->GetCaption();
  // Two changes for the KYT2-10: the name and the universe of port 1. The absent node is shown by
  // its document model, name and MAC.
  EXPECT_EQ(out.str(), kyt2 + ": changes (2)\n"
                              "  name: \"" + Peer(kKyt2).Name() + "\" -> \"Truss\"\n"
                              "  port 1 universe: 0 -> 7\n" +
                           kyt8 + ": unchanged\n"
                                  "KYT2-10 Truss (02:4B:59:10:00:99): not on the network\n");
  EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(CtlImportTest, AppliesAfterConfirmationOneConfirmedCommandAtATime) {
  StartNodes();
  std::vector<TNodeConfig> show = ExportNow();
  show[0].Name = "Truss";
  show[0].Ports[0].Protocol = PoolProtocol;  // the universe below is above Art-Net's 15
  show[0].Ports[0].Universe = 200;
  const std::string file = Document(show);

  // Answers no to the confirmation prompt.
  in.str("n\n");
  ASSERT_EQ(Run({"import", file}), ExitOk) << err.str();
  // The prompt is written to err, not to out.
  EXPECT_EQ(err.str(), "Apply these changes? [y/N] ");
  EXPECT_TRUE(out.str().ends_with("nothing was sent\n")) << out.str();
  EXPECT_TRUE(CommandsSent().empty());

  const std::string kyt2 = boxes->FindByMac(kKyt2)->GetCaption();  // as the plan names it
  in.str("y\n");
  // in.str() does not reset the stream's state flags, so clear() drops any flag left by the
  // earlier answer.
  in.clear();
  ASSERT_EQ(Run({"import", file}), ExitOk) << err.str();
  // The changes are confirmed in order: name, then protocol, then universe. Universe 200 is only
  // valid once the pool protocol is set.
  EXPECT_TRUE(out.str().ends_with(kyt2 + ": name \"Truss\": confirmed\n" + kyt2 +
                                  ": port 1 protocol VornNet DMX Pool: confirmed\n" + kyt2 +
                                  ": port 1 universe 200: confirmed\napplied: 3 confirmed, 0 refused, 0 timed out\n"))
      << out.str();
  const std::vector<KytCommand> sent = CommandsSent();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<KytSetNameCommand>(sent[0]));
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[1]).Ports[0].Protocol, PoolProtocol);
  EXPECT_EQ(std::get<KytPortSettingsCommand>(sent[2]).Ports[0].Universe, 200);
  EXPECT_EQ(Peer(kKyt2).Status().Ports[0].Universe, 200);
  // What the node now holds exports back as the document.
  EXPECT_EQ(ExportNow(), show);

  // Applied again, the document changes nothing.
  ASSERT_EQ(Run({"import", file, "--yes"}), ExitOk) << err.str();
  EXPECT_TRUE(out.str().ends_with("nothing to change\n")) << out.str();
  EXPECT_TRUE(CommandsSent().empty());
}

TEST_F(CtlImportTest, GivesTheDocumentsOnlyNodeToTheNodeNamedByMac) {
  StartNodes();
  TNodeConfig spare = ExportNow()[0];
  spare.Name = "Spare";
  spare.Mac = kAbsent;
  // With --mac, a document's single node is applied to that node, whatever MAC the document gives
  // it.
  ASSERT_EQ(Run({"import", Document({spare}), "--mac", FormatMac(kKyt2), "--yes"}), ExitOk) << err.str();
  EXPECT_EQ(Peer(kKyt2).Name(), "Spare");
  // --mac with two nodes in the document is bad input.
  EXPECT_EQ(Run({"import", Document({spare, spare}), "--mac", FormatMac(kKyt2)}), ExitBadInput);
}

TEST_F(CtlImportTest, ARefusedDocumentNamesThePlaceAndSendsNothing) {
  StartNodes();
  std::vector<TNodeConfig> show = ExportNow();
  show[1].Ports[2].Universe = 300;  // Art-Net
  const std::string file = Document(show);
  EXPECT_EQ(Run({"import", file, "--yes"}), ExitBadInput);
  // The place is given with zero-based indices, matching show[1].Ports[2].
  EXPECT_EQ(err.str(), "kytctl: import: " + file + ": nodes[1].ports[2].universe: universe 300 is above 15 for Art-Net\n"
                       "kytctl: import: nothing was sent\n");
  EXPECT_TRUE(CommandsSent().empty());
  // A missing file is bad input, and the message carries the system's reason.
  EXPECT_EQ(Run({"import", (folder.Path() / "none.json").string()}), ExitBadInput);
  EXPECT_TRUE(err.str().find("none.json: cannot read it: No such file or directory") != std::string::npos) << err.str();
}

}  // namespace
}  // namespace kyt::ctl
