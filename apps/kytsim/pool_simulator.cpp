/*
 * Drives the pool-protocol DMX of the simulated nodes from one timer. Each tick rebuilds the table
 * of DMX Out ports from the nodes' current port records, opens or moves each node's own socket,
 * and makes every DMX In port send the same generated frame to its group. Datagrams arrive on the
 * group socket, which is bound to any address on the pool port, or on a node's own socket. They
 * are decoded, matched by group and universe against that table, and handed to Take, which only
 * logs them. Start must run first, since it creates the group socket that Tick uses to join
 * groups.
 */
#include "pool_simulator.h"

#include <algorithm>

#include "datagram_log.h"
#include "ethernet_dmx/pool_packet.h"
#include "kyt/port_protocols.h"

namespace kyt::sim {
namespace {

// Packs the group into the high byte and the universe into the low one: group 1 and universe 3
// give 0x0103, the key used in outputs_.
std::uint16_t Key(std::uint8_t group, std::uint8_t universe) {
  return static_cast<std::uint16_t>(group << 8 | universe);
}

// Both the mode and the protocol go through WithoutBit7 before they are compared, and a port
// counts only when both match.
bool OnPool(const TKytPortRecord& port, std::uint8_t mode) {
  return WithoutBit7(port.Mode) == mode && WithoutBit7(port.Protocol) == PoolProtocol;
}

}  // namespace

PoolSimulator::PoolSimulator(const std::vector<SimulatedNode>& nodes, Settings settings,
                             platform::UdpSocketFactory& sockets, platform::TimerFactory& timers,
                             const platform::Clock& clock)
    : nodes_(nodes), settings_(std::move(settings)), socketFactory_(sockets), timerFactory_(timers), clock_(clock) {
  nodeSockets_.resize(nodes_.size());
}

bool PoolSimulator::Start(std::string& error) {
  groupSocket_ = socketFactory_.CreateUdpSocket();
  // The interface is set before Bind; if either step fails, the simulator stays unstarted and the
  // error carries the socket's text.
  if (!groupSocket_->SetMulticastInterface(settings_.MulticastInterface) ||
      !groupSocket_->Bind(Ipv4Address::Any(), PoolPort)) {
    error = "cannot open the pool socket: " + groupSocket_->ErrorText();
    return false;
  }
  // The group socket passes no node, so Receive hands its datagrams to every matching DMX Out
  // port.
  groupSocket_->SetDatagramReadyHandler([this] { Receive(*groupSocket_, std::nullopt); });
  startMs_ = clock_.NowMs();
  timer_ = timerFactory_.CreateTimer();
  timer_->SetIntervalMs(settings_.IntervalMs);
  timer_->SetCallback([this] { Tick(); });
  timer_->Start();
  // The first tick runs at once, so ports send and outputs_ is filled without waiting a whole
  // interval.
  Tick();
  return true;
}

PoolSimulator::Universe PoolSimulator::Frame(std::uint64_t frame) const {
  Universe slots{};
  if (!settings_.Levels.empty()) {
    // The levels fill slots from index 0 on and the rest stay 0; more than 512 levels are cut to
    // 512.
    std::copy_n(settings_.Levels.begin(), std::min(settings_.Levels.size(), slots.size()), slots.begin());
    return slots;
  }
  // The ramp wraps at 256: in frame 3, slot 0 holds 3 and slot 255 holds 2.
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = static_cast<std::uint8_t>(i + frame);
  return slots;
}

void PoolSimulator::Tick() {
  retiredSockets_.clear();
  // outputs_ is rebuilt from scratch on every tick, so a port whose mode, protocol, group or
  // universe a command changed starts or stops taking datagrams from this tick on.
  outputs_.clear();
  // One frame per tick, shared by every DMX In port.
  const Universe slots = Frame(frame_++);
  for (std::size_t n = 0; n < nodes_.size(); ++n) {
    const SimulatedNode& node = nodes_[n];
    // Uninitialised and restarting nodes neither send nor take anything this tick, because none of
    // their ports enter outputs_.
    if (node.Model() == KytModel::Uninitialized || node.IsRestarting(clock_.NowMs())) continue;
    const std::vector<TKytPortRecord>& ports = node.Ports();
    for (int p = 0; p < static_cast<int>(ports.size()); ++p) {
      const TKytPortRecord& port = ports[static_cast<std::size_t>(p)];
      const auto group = port.Subnet;
      // Only the low byte of the stored universe is used: 0x0103 becomes 3.
      const auto universe = static_cast<std::uint8_t>(port.Universe);
      if (OnPool(port, pmDmxOut)) {
        outputs_.emplace(Key(group, universe), OutPort{n, p});
        // The socket is opened for DMX Out too, so datagrams unicast to the node's address reach
        // Receive with the node's index.
        NodeSocketFor(n);  // for what is sent to the node itself
        const Ipv4Address address = PoolGroupAddress(group);
        // The address enters joined_ before the join is tried, so each group is joined, or
        // reported as failing, only once.
        if (joined_.insert(address).second && !groupSocket_->JoinMulticastGroup(address))
          Report("cannot join " + address.ToString() + ": " + groupSocket_->ErrorText());
      } else if (OnPool(port, pmDmxIn)) {
        // The packet carries the port's 0-based index; a node whose socket could not open sends
        // nothing.
        if (platform::UdpSocket* socket = NodeSocketFor(n))
          socket->SendTo(EncodePoolRawUniverse(group, universe, static_cast<std::uint8_t>(p), slots),
                         {PoolGroupAddress(group), PoolPort});
      }
    }
  }
}

platform::UdpSocket* PoolSimulator::NodeSocketFor(std::size_t node) {
  NodeSocket& slot = nodeSockets_[node];
  const Ipv4Address address = nodes_[node].SourceAddress();
  // An unchanged address keeps the slot as it is, a failed one included, so a failure is neither
  // retried nor reported again on each tick.
  if (slot.Address == address && (slot.Socket || slot.Failed)) return slot.Socket.get();
  auto socket = socketFactory_.CreateUdpSocket();
  if (!socket->SetMulticastInterface(settings_.MulticastInterface) || !socket->Bind(address, PoolPort)) {
    // Said once; the node stays without a pool socket until it moves.
    Report("cannot open a pool socket on " + address.ToString() + ": " + socket->ErrorText());
    if (slot.Socket) retiredSockets_.push_back(std::move(slot.Socket));
    slot = {nullptr, address, true};
    return nullptr;
  }
  platform::UdpSocket* raw = socket.get();
  // The handler captures the socket's own pointer and the node index, so a retired socket still
  // reads from itself and names the node it was opened for.
  socket->SetDatagramReadyHandler([this, raw, node] { Receive(*raw, node); });
  if (slot.Socket) retiredSockets_.push_back(std::move(slot.Socket));
  slot = {std::move(socket), address, false};
  return raw;
}

void PoolSimulator::Receive(platform::UdpSocket& socket, std::optional<std::size_t> node) {
  platform::UdpSocket::ReceiveBuffer buffer;
  // Drains every datagram waiting on the socket; those DecodePoolPacket rejects are skipped.
  while (const auto received = socket.Receive(buffer)) {
    const auto packet = DecodePoolPacket(std::span(buffer.data(), received->Length));
    if (!packet) continue;
    const auto ports = outputs_.equal_range(Key(packet->Group, packet->Universe));
    if (node) {
      // Sent to this node: its DMX Out port on the universe, or else its first one on the pool.
      auto found = std::find_if(ports.first, ports.second, [&](const auto& entry) { return entry.second.Node == *node; });
      // As a fallback, any DMX Out port the node has on the pool is used, whatever its group and
      // universe; a node with none logs nothing.
      if (found == ports.second)
        found = std::find_if(outputs_.begin(), outputs_.end(), [&](const auto& entry) { return entry.second.Node == *node; });
      if (found != outputs_.end())
        Take(*packet, received->Source, {nodeSockets_[*node].Address, PoolPort}, *node, found->second.Port);
      continue;
    }
    for (auto it = ports.first; it != ports.second; ++it) {
      // A node does not take back what it sent itself.
      if (nodes_[it->second.Node].SourceAddress() == received->Source.Address) continue;
      Take(*packet, received->Source, {PoolGroupAddress(packet->Group), PoolPort}, it->second.Node, it->second.Port);
    }
  }
}

void PoolSimulator::Take(const PoolPacket& packet, platform::UdpEndpoint from, platform::UdpEndpoint to,
                         std::size_t node, int port) {
  // Without a log stream, taking a datagram has no effect; ports are logged counted from 1, and
  // times are counted from Start.
  if (!settings_.Log) return;
  *settings_.Log << PoolJsonLine(clock_.NowMs() - startMs_, from, to, nodes_[node].Mac(), port + 1, packet) << '\n'
                 << std::flush;
}

void PoolSimulator::Report(const std::string& error) const {
  // Errors are dropped when no OnError is set.
  if (settings_.OnError) settings_.OnError(error);
}

}  // namespace kyt::sim
