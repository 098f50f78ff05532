/*
 * Runs two TTambloNetworks against each other over a LinkRig, with ours_ listening on network 1
 * and theirs_ playing the console. Announce injects the console's broadcast announcement, then
 * waits until it is heard and the dispatcher's pending work has run. Connect builds the console
 * side's network and client connection by hand and switches both ends on. The tests check what
 * announcements create, when commands can be sent, what arrives at the console, and how switching
 * and restart mail bring a connection down and back up.
 */
#include "consoles/tamblo_networks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "console/announcement.h"
#include "consoles/register_consoles.h"
#include "link_rig.h"

namespace kyt::test {
namespace {

using console::IpxNode;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kNetwork = 1;
constexpr std::uint8_t kOurs = 2;
constexpr std::uint8_t kConsole = 3;

// What a console's connection was given, readable from the test thread.
struct Received {
  std::mutex Mutex;
  std::vector<console::Command> Commands;
  std::vector<Bytes> Streams;
  std::vector<std::uint16_t> DataKinds;

  TWOXConnection::Events Events() {
    TWOXConnection::Events events;
    events.OnCommand = [this](TWOXConnection&, const console::Command& command) {
      std::lock_guard lock(Mutex);
      Commands.push_back(command);
    };
    events.OnStream = [this](TWOXConnection&, std::uint16_t, const console::CompletedStream& stream) {
      std::lock_guard lock(Mutex);
      Streams.push_back(stream.Data);
    };
    events.OnData = [this](TWOXConnection&, const console::DataRecord& record) {
      std::lock_guard lock(Mutex);
      DataKinds.push_back(record.Fields.Kind);
    };
    return events;
  }
  // Read holds the same mutex for the whole callback, so one check sees all three lists in a
  // single consistent state.
  template <class F>
  auto Read(F read) {
    std::lock_guard lock(Mutex);
    return read();
  }
};

class TambloNetworksTest : public ::testing::Test {
 protected:
  TambloNetworksTest() {
    RegisterConsoleTypes();
    ours_->SetComputerName("Booth PC");
    ours_->Start(*ourLink_, {kNetwork});
    theirs_->SetComputerName("Desk");
    theirs_->Start(*consoleLink_, {});
  }
  // ours_ is reset before theirs_, the reverse of plain member destruction order. Both go before
  // the links and the rig they run on.
  ~TambloNetworksTest() override {
    ours_.reset();
    theirs_.reset();
  }

  // The console's announcement as it arrives on network 1's broadcast channel.
  void Announce(const std::string& name, std::uint16_t kind = 0, std::uint8_t role = console::kRoleServer) {
    // A zeroed header with only the type byte at offset 6 set, followed by the announcement
    // record.
    Bytes packet(console::kHeaderSize);
    packet[6] = static_cast<std::uint8_t>(console::PacketType::UnacknowledgedData);
    const auto record = console::EncodeAnnouncement({name, kNetwork, role, kind});
    packet.insert(packet.end(), record.begin(), record.end());
    const std::uint16_t socket = *console::NetworkChannelSocket(3, kNetwork);
    rig_.Network().Inject(
        {{platform::Ipv4Address(10, 0, 0, kConsole), socket}, {LinkRig::kBroadcast, socket}, std::move(packet)});
    // The wait ends once the heard count passes its value from before pumping. Pending dispatcher
    // work then runs, so whatever the announcement created exists when Announce returns.
    const std::uint64_t heard = ours_->AnnouncementsHeard();
    ASSERT_TRUE(rig_.Pump([&] { return ours_->AnnouncementsHeard() > heard; }));
    rig_.Dispatcher().RunPending();
  }

  // Both sides connected: we heard the console's announcement, the console has a connection to us.
  std::pair<TTambloConn*, TTambloConn*> Connect(Received& atConsole) {
    Announce("Desk");
    TTambloConn* ours = ours_->FindConn(TestNode(kConsole));
    EXPECT_TRUE(ours);
    // The console side's network and a client-role connection to our node are made directly, not
    // from an announcement.
    TTambloNetwork* network = Create<TTambloNetwork>();
    network->Setup(*consoleLink_, kNetwork, 0);
    theirs_->AddSub(network, false);
    TTambloConn* theirs = network->AddConn(TestNode(kOurs), console::kRoleClient);
    theirs->SetEvents(atConsole.Events());
    theirs->SetWanted(true);
    ours->SetWanted(true);
    // Both ends are wanted at this point, and the pump waits until each reports connected.
    EXPECT_TRUE(rig_.Pump([&] { return ours->IsConnected() && theirs->IsConnected(); }));
    return {ours, theirs};
  }

  LinkRig rig_;
  std::unique_ptr<console::ConsoleLink> ourLink_ = rig_.MakeLink(kOurs);
  std::unique_ptr<console::ConsoleLink> consoleLink_ = rig_.MakeLink(kConsole);
  Owned<TTambloNetworks> ours_ = MakeOwned<TTambloNetworks>();
  Owned<TTambloNetworks> theirs_ = MakeOwned<TTambloNetworks>();
};

TEST_F(TambloNetworksTest, AnAnnouncementCreatesTheNetworkAndTheConsoleOnce) {
  Announce("Desk");
  Announce("Desk 2");
  // Two announcements from one node yield one network holding one connection, and its caption
  // takes the latest name.
  ASSERT_EQ(ours_->SubCount(), 1);
  TTambloNetwork* network = ours_->FindNetwork(kNetwork);
  ASSERT_TRUE(network);
  EXPECT_EQ(network->GetName(), "Tamblo Net 1");
  ASSERT_EQ(network->SubCount(), 1);
  TTambloConn* console = ours_->FindConn(TestNode(kConsole));
  ASSERT_TRUE(console);
  EXPECT_EQ(console->GetCaption(), "Desk 2 as Server");
  // The image index is kServerImage while connected and one more while not.
  EXPECT_EQ(console->GetImageIndex(0, 0), TTambloConn::kServerImage + 1) << "not connected";
  EXPECT_TRUE(console->LastAnnounceMs());
}

TEST_F(TambloNetworksTest, OwnNameAndIgnoredKindsCreateNothing) {
  // Neither our own computer name nor kind 65284 creates a network.
  Announce("Booth PC");
  Announce("Desk", 65284);
  EXPECT_EQ(ours_->SubCount(), 0);
}

TEST_F(TambloNetworksTest, SendCommandBeforeThePeerChannelIsKnownSendsNothing) {
  Announce("Desk");
  TTambloConn* console = ours_->FindConn(TestNode(kConsole));
  ASSERT_TRUE(console);
  EXPECT_FALSE(console->SendCommand(1, 2, 3, 4, false)) << "switched off";
  console->SetWanted(true);  // nobody answers: the peer channel stays unknown
  rig_.Network().ClearSentLog();
  // The send is refused with either value of the last argument.
  EXPECT_FALSE(console->SendCommand(1, 2, 3, 4, false));
  EXPECT_FALSE(console->SendCommand(1, 2, 3, 4, true));
  rig_.Dispatcher().RunPending();
  // After the log was cleared, only connect requests to the global channel socket may have gone
  // out.
  for (const auto& datagram : rig_.Network().SentLog())
    EXPECT_EQ(datagram.Destination.Port, console::kGlobalChannelSocket) << "only connect requests";
}

TEST_F(TambloNetworksTest, CommandsStringsNamePairsAndStreamsArrive) {
  Received atConsole;
  auto [ours, theirs] = Connect(atConsole);
  EXPECT_EQ(ours->GetImageIndex(0, 0), TTambloConn::kServerImage);

  EXPECT_TRUE(ours->SendCommand(40, 1, 2, 3, true));
  EXPECT_TRUE(ours->SendCommand(41, 4, 5, 6, false));
  EXPECT_TRUE(ours->SendString(7, 100, 9, "Cue 12", 0));
  EXPECT_TRUE(ours->SendGlobalPointer(7, 101, 1, 2, "Left", "Right", 3, 0));
  // 981 bytes make three 490-byte chunks, the last holding one byte.
  Bytes stream(981);
  for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 7);
  EXPECT_TRUE(ours->SendStream(5, 0, stream, 7));
  EXPECT_FALSE(ours->SendStream(5, 0, {}, 7)) << "an empty stream";

  ASSERT_TRUE(rig_.Pump([&] {
    return atConsole.Read([&] { return atConsole.Commands.size() == 2 && atConsole.Streams.size() == 1 &&
                                       atConsole.DataKinds.size() == 2; });
  }));
  atConsole.Read([&] {
    // The immediate command may overtake the queued one.
    auto commands = atConsole.Commands;
    std::sort(commands.begin(), commands.end(), [](const auto& a, const auto& b) { return a.Code < b.Code; });
    EXPECT_EQ(commands[0], (console::Command{40, 1, 2, 3}));
    EXPECT_EQ(commands[1], (console::Command{41, 4, 5, 6}));
    EXPECT_EQ(atConsole.Streams[0], stream);
    // Kinds 100 and 101 are the second arguments given to SendString and SendGlobalPointer.
    EXPECT_EQ(atConsole.DataKinds, (std::vector<std::uint16_t>{100, 101}));
    return 0;
  });
  const auto counters = theirs->GetCounters();
  // The console counts each stream chunk as an accepted data packet, so the total is 1 + 1 + 3 =
  // 5.
  EXPECT_EQ(counters.Data.Accepted, 5u) << "a string, a name pair and three chunks";
  EXPECT_EQ(counters.StreamsCompleted, 1u);
}

// Also right after connecting, while the connect worker still settles: the switch-on must win.
TEST_F(TambloNetworksTest, BroadcastMailSayingTheConsoleRestartedSwitchesItsConnectionOffAndOn) {
  Received atConsole;
  auto [ours, theirs] = Connect(atConsole);
  const std::uint32_t before = ours->ConnectionNumber();
  // 40 zero bytes apart from the type byte at offset 6 and two marked bytes, injected on the same
  // broadcast channel as announcements.
  Bytes mail(40);
  mail[6] = static_cast<std::uint8_t>(console::PacketType::UnacknowledgedData);
  mail[18] = 33;
  mail[30] = 49;
  const std::uint16_t socket = *console::NetworkChannelSocket(3, kNetwork);
  rig_.Network().Inject(
      {{platform::Ipv4Address(10, 0, 0, kConsole), socket}, {LinkRig::kBroadcast, socket}, std::move(mail)});
  // A new connection number shows the connection was taken down and set up again. It must stay
  // wanted and come back up.
  ASSERT_TRUE(rig_.Pump([&] { return ours->ConnectionNumber() != before; }));
  EXPECT_TRUE(ours->Wanted());
  EXPECT_TRUE(rig_.Pump([&] { return ours->IsConnected(); }));
}

TEST_F(TambloNetworksTest, SwitchingOffTakesTheConnectionDownAndOnBringsItBack) {
  Received atConsole;
  auto [ours, theirs] = Connect(atConsole);
  ours->SetWanted(false);
  EXPECT_TRUE(rig_.Pump([&] { return !ours->IsConnected(); }));
  // Waits the full 100 ms with nothing to wait for, which gives any unwanted reconnect time to
  // happen.
  rig_.Pump([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_FALSE(ours->IsConnected()) << "stays down";
  ours->SetWanted(true);
  EXPECT_TRUE(rig_.Pump([&] { return ours->IsConnected(); }));
}

}  // namespace
}  // namespace kyt::test
