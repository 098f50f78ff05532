/*
 * Runs one simulated lighting console: a ConsoleLink bound to a loopback interface, a console
 * network holding one connection per node that asks to connect, an announcement timer and an
 * optional stream timer. Start must run first; it hooks packet logging, sets up the network and
 * registers the unknown-request handler. Work triggered by link callbacks is posted to the
 * dispatcher and guarded by a weak pointer to alive_, so a task that runs after the console is
 * destroyed does nothing. Streams and mail go to a peer when it sends command 100 or, with a
 * stream interval, to every connected peer on each tick.
 */
#include "simulated_console.h"

#include <stdexcept>
#include <vector>

#include "console/announcement.h"
#include "console/console_payloads.h"
#include "platform/byte_io.h"

namespace kyt::consolesim {
namespace {

constexpr int kBroadcastKind = 3;
constexpr int kConnectionMailKind = 2;

platform::InterfaceAddress LoopbackInterface(platform::Ipv4Address address) {
  return {address, platform::Ipv4Address(255, 0, 0, 0), std::nullopt, true};
}

// An unacknowledged packet from this node: the header, then what follows it.
std::vector<std::uint8_t> UnacknowledgedPacket(const console::IpxNode& own, std::span<const std::uint8_t> body) {
  // Header fields other than the packet type and the own node are zero. The body follows the
  // header in one buffer sized exactly for both.
  const auto header =
      console::EncodeHeader({0, 0, static_cast<std::uint8_t>(console::PacketType::UnacknowledgedData), 0, own});
  platform::ByteWriter packet(header.size() + body.size());
  packet.Bytes(header);
  packet.Bytes(body);
  return std::move(packet).Take();
}

}  // namespace

// link_ is built from config_.Address, which works only because config_ is declared, and so
// initialised, before link_.
SimulatedConsole::SimulatedConsole(Config config, Settings settings, console::ConsoleLink::Services services,
                                   platform::TimerFactory& timers)
    : config_(std::move(config)),
      settings_(settings),
      services_(services),
      timers_(timers),
      link_(services, LoopbackInterface(config_.Address)),
      networks_(MakeOwned<TTambloNetworks>()) {}

// The timers are released first, since their callbacks use this console, and then the networks,
// which were started on link_.
SimulatedConsole::~SimulatedConsole() {
  streamTimer_.reset();
  announceTimer_.reset();
  networks_.reset();
}

bool SimulatedConsole::Start(std::string& error) {
  try {
    // link_.Global() or Watch may throw runtime_error when a socket cannot be opened. The failure
    // is then reported as "NAME (ADDRESS): reason" and nothing else is started.
    Watch(&link_.Global());
  } catch (const std::runtime_error& failure) {
    error = config_.Name + " (" + config_.Address.ToString() + "): " + failure.what();
    return false;
  }
  networks_->SetComputerName(config_.Name);
  networks_->Start(link_, {config_.Network});
  network_ = Create<TTambloNetwork>();
  network_->Setup(link_, config_.Network, 0);
  networks_->AddSub(network_, false);
  // Asked to connect by a node it has no channel for: it makes one (on the main thread), so the
  // requester's next attempt is answered.
  link_.SetUnknownRequestHandler([this, weak = std::weak_ptr<int>(alive_)](const console::IpxNode& node, std::uint8_t) {
    // The handler may run off the main thread, so AddPeer is posted. weak expires when the console
    // is destroyed, so a late task does not touch it.
    services_.Dispatcher.Post([this, weak, node] {
      if (!weak.expired()) AddPeer(node);
    });
  });

  announceTimer_ = timers_.CreateTimer();
  announceTimer_->SetIntervalMs(settings_.AnnounceIntervalMs);
  announceTimer_->SetCallback([this] { Announce(); });
  announceTimer_->Start();
  // With an interval of 0 there is no stream timer, and streams go out only on request.
  if (settings_.StreamIntervalMs > 0) {
    streamTimer_ = timers_.CreateTimer();
    streamTimer_->SetIntervalMs(settings_.StreamIntervalMs);
    streamTimer_->SetCallback([this] { SendToEveryPeer(); });
    streamTimer_->Start();
  }
  // Sends one announcement at once rather than waiting a full interval for the first tick.
  Announce();
  return true;
}

void SimulatedConsole::Announce() {
  const auto record = console::EncodeAnnouncement({config_.Name, config_.Network, config_.Role, 0});
  // NetworkChannelSocket may give no socket; nothing is then announced this time.
  const auto socket = console::NetworkChannelSocket(kBroadcastKind, config_.Network);
  if (socket) link_.Global().SendTo(UnacknowledgedPacket(Node(), record), console::kBroadcastNode, *socket);
}

void SimulatedConsole::AddPeer(const console::IpxNode& node) {
  // A node that already has a connection is left as it is, so repeated requests from one node add
  // only one connection.
  if (network_->FindConn(node)) return;
  TTambloConn* peer = network_->AddConn(node, console::kRoleClient);
  peer->SetName(console::NodeText(node));
  peer->SetEvents(PeerEvents());
  peer->SetWanted(true);
  Watch(peer->DataChannel());
  Watch(peer->CommandChannel());
  if (settings_.Log) settings_.Log->Event(Now(), config_.Name, "peer", console::NodeText(node), 0);
}

// Builds the callbacks for each peer connection. note copies the log pointer and the name but
// holds the clock by reference, so it depends on services_.Clock staying alive.
TWOXConnection::Events SimulatedConsole::PeerEvents() {
  ConsoleLog* log = settings_.Log;
  const std::string name = config_.Name;
  const platform::Clock& clock = services_.Clock;
  const auto note = [log, name, &clock](const std::string& event, const TWOXConnection& peer, std::uint64_t value) {
    if (log) log->Event(clock.NowMs(), name, event, console::NodeText(peer.PeerNode()), value);
  };
  TWOXConnection::Events events;
  // Logs connected as value 1 and disconnected as 0.
  events.OnStatus = [note](TWOXConnection& peer, bool connected) { note("connected", peer, connected ? 1 : 0); };
  events.OnStream = [note](TWOXConnection& peer, std::uint16_t, const console::CompletedStream& stream) {
    note("stream", peer, stream.Data.size());
  };
  events.OnData = [note](TWOXConnection& peer, const console::DataRecord& record) {
    note("data", peer, record.Fields.Kind);
  };
  events.OnCommand = [this, note, weak = std::weak_ptr<int>(alive_)](TWOXConnection& peer,
                                                                     const console::Command& command) {
    note("command", peer, command.Code);
    if (command.Code != kStreamRequest) return;
    // A Value3 of 0 falls back to the configured stream size. For example, value3 4096 sends 4,096
    // bytes, while 0 sends the default 102,400.
    const std::size_t size = command.Value3 != 0 ? command.Value3 : settings_.StreamSize;
    // The send runs in a posted task that looks the connection up again by node, and skips the
    // send if the connection is no longer there.
    services_.Dispatcher.Post([this, weak, node = peer.PeerNode(), size] {
      if (weak.expired()) return;
      if (TTambloConn* found = network_->FindConn(node)) SendStreamAndMail(*found, size);
    });
  };
  return events;
}

void SimulatedConsole::Watch(console::TVComm* channel) {
  // Nothing is hooked without a channel or a log.
  if (!channel || !settings_.Log) return;
  channel->Socket().SetMonitorEvent([this, channel](const console::SocketActivity& activity) {
    // Only successful receives are logged, with the channel's own address as the destination.
    if (activity.Receive && activity.Success)
      settings_.Log->Packet(Now(), config_.Name, channel->Socket().OwnAddress(), activity);
  });
}

void SimulatedConsole::SendStreamAndMail(TTambloConn& peer, std::size_t size) {
  std::vector<std::uint8_t> stream(size);
  // Byte i holds i mod 251, so byte 250 is 250, byte 251 is 0 and byte 252 is 1.
  for (std::size_t i = 0; i < size; ++i) stream[i] = static_cast<std::uint8_t>(i % 251);
  peer.SendStream(kStreamKind, 0, stream, 1);
  const auto socket = console::NetworkChannelSocket(kConnectionMailKind, config_.Network);
  if (!socket) return;
  // Sends three records numbered 1 to 3 with text such as "mail 1 from Desk 1". The payload index
  // starts at 0, while the record number starts at 1.
  for (int index = 0; index < kMailRecords; ++index) {
    const std::string text = "mail " + std::to_string(index + 1) + " from " + config_.Name;
    const auto payload = console::EncodeStringPayload(static_cast<std::uint32_t>(index), text);
    const auto body = console::EncodeDataPacket({}, {static_cast<std::uint32_t>(index + 1), kMailKind, 0}, payload);
    // The data fields without their header: the mail packet gets a header of its own.
    const std::span<const std::uint8_t> fields = std::span(body).subspan(console::kHeaderSize);
    // Each record is sent unacknowledged on the network's mail channel straight to the peer's
    // node.
    link_.Global().SendTo(UnacknowledgedPacket(Node(), fields), peer.PeerNode(), *socket);
  }
}

void SimulatedConsole::SendToEveryPeer() {
  // Only subs that are TTambloConn and currently connected get a stream, each of the configured
  // size.
  for (std::int32_t index = 0; index < network_->SubCount(); ++index) {
    auto* peer = dynamic_cast<TTambloConn*>(network_->SubAt(index));
    if (peer && peer->IsConnected()) SendStreamAndMail(*peer, settings_.StreamSize);
  }
}

}  // namespace kyt::consolesim
