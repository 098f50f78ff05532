/*
 * Runs a set of simulated nodes over UDP. One socket bound to the node group receives commands and
 * routes them by MAC, and each node has its own socket bound to its source address for unicast and
 * periodic sends. Start must run before any traffic: it opens every socket, spreads the nodes'
 * first sends across one interval and starts a timer whose Tick sends whatever is due. Incoming
 * datagrams go to the node's handler, and any answer returns to the sender from the node's socket.
 * A node that changes address gets a new socket, and the old one is kept until the next Tick.
 */
#include "node_simulator.h"

#include <algorithm>

#include "datagram_log.h"
#include "kyt/kyt_wire.h"

namespace kyt::sim {

NodeSimulator::NodeSimulator(std::vector<NodeConfig> nodes, Settings settings, platform::UdpSocketFactory& sockets,
                             platform::TimerFactory& timers, const platform::Clock& clock)
    : settings_(settings), socketFactory_(sockets), timerFactory_(timers), clock_(clock) {
  nodes_.reserve(nodes.size());
  for (auto& config : nodes) {
    // Maps each MAC to its index in nodes_; with a duplicate MAC the first index stays, because
    // emplace does not overwrite.
    nodeByMac_.emplace(config.Mac, nodes_.size());
    nodes_.emplace_back(std::move(config));
  }
}

bool NodeSimulator::Start(std::string& error) {
  if (!OpenGroupSocket(error)) return false;
  nodeSockets_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (!OpenNodeSocket(i, error)) return false;
  }

  // Spread the nodes evenly over one interval, so that they do not all send at once.
  startMs_ = clock_.NowMs();
  nextDueMs_.resize(nodes_.size());
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    // Example: with IntervalMs 1000 and four nodes, the first sends are due at start +0, +250,
    // +500 and +750 ms.
    nextDueMs_[i] = startMs_ + settings_.IntervalMs * static_cast<std::int64_t>(i) /
                                   static_cast<std::int64_t>(nodes_.size());
  }
  timer_ = timerFactory_.CreateTimer();
  // The timer fires at least every kLongestTickMs even when the interval is longer; the per-node
  // due times decide which nodes send.
  timer_->SetIntervalMs(std::min(kLongestTickMs, settings_.IntervalMs));
  timer_->SetCallback([this] { Tick(); });
  timer_->Start();
  // An immediate Tick sends for node 0, whose due time is the start time itself.
  Tick();
  return true;
}

bool NodeSimulator::OpenGroupSocket(std::string& error) {
  // Bound to the group address rather than 0.0.0.0, so that unicast sent to this host's
  // command port (a node's answer to a poll) still reaches the program that polled.
  groupSocket_ = socketFactory_.CreateUdpSocket();
  auto& socket = *groupSocket_;
  if (!socket.SetMulticastInterface(settings_.MulticastInterface) || !socket.Bind(kKytNodeGroup, kKytCommandPort) ||
      !socket.JoinMulticastGroup(kKytNodeGroup)) {
    error = "cannot open the node group socket: " + socket.ErrorText();
    return false;
  }
  // Group reads go through a ReadPacer, which calls ReceiveOnGroup once datagrams are waiting.
  groupPacer_ = std::make_unique<platform::ReadPacer>(timerFactory_, settings_.GroupReadPacing, [this] { return ReceiveOnGroup(); });
  socket.SetDatagramReadyHandler([this] { groupPacer_->DatagramsWaiting(); });
  return true;
}

bool NodeSimulator::OpenNodeSocket(std::size_t index, std::string& error) {
  const Ipv4Address address = nodes_[index].SourceAddress();
  auto socket = socketFactory_.CreateUdpSocket();
  if (!socket->SetMulticastInterface(settings_.MulticastInterface) || !socket->SetMulticastTtl(kKytMulticastTtl) ||
      !socket->Bind(address, kKytCommandPort)) {
    error = "cannot open a socket on " + address.ToString() + ": " + socket->ErrorText();
    return false;
  }
  socket->SetDatagramReadyHandler([this, index] { ReceiveOnNode(index); });
  NodeSocket& slot = nodeSockets_[index];
  // When a node's socket is replaced, the old address's count drops. The old socket is retired
  // instead of destroyed, because this can run inside that socket's own ready handler; Tick frees
  // retired sockets.
  if (slot.Socket) {
    if (--ownAddresses_[slot.Address] == 0) ownAddresses_.erase(slot.Address);
    retiredSockets_.push_back(std::move(slot.Socket));
  }
  slot = {std::move(socket), address};
  // ownAddresses_ counts the nodes on each address, so an address shared by two nodes stays listed
  // until both have moved.
  ++ownAddresses_[address];
  return true;
}

platform::ReadPacer::Outcome NodeSimulator::ReceiveOnGroup() {
  platform::UdpSocket::ReceiveBuffer buffer;
  std::size_t read = 0;
  while (const auto received = groupSocket_->Receive(buffer)) {
    ++read;
    // The simulator's own nodes' sends on the command port also arrive here; they are skipped
    // unlogged but still counted as read.
    if (received->Source.Port == kKytCommandPort && ownAddresses_.count(received->Source.Address)) continue;
    const std::span<const std::uint8_t> datagram(buffer.data(), received->Length);
    Log(received->Source, {kKytNodeGroup, kKytCommandPort}, datagram);
    // Shorter datagrams are logged but cannot name a node.
    if (datagram.size() < kKytCommandHeaderSize) continue;
    MacAddress mac{};
    std::copy_n(datagram.begin() + 2, mac.size(), mac.begin());
    const auto node = nodeByMac_.find(mac);
    if (node != nodeByMac_.end()) Deliver(node->second, datagram, received->Source);
  }
  return {read, false};
}

void NodeSimulator::ReceiveOnNode(std::size_t index) {
  platform::UdpSocket::ReceiveBuffer buffer;
  // The socket may be replaced while a datagram is handled (set-IP); read from the current one.
  while (const auto received = nodeSockets_[index].Socket->Receive(buffer)) {
    const std::span<const std::uint8_t> datagram(buffer.data(), received->Length);
    Log(received->Source, {nodeSockets_[index].Address, kKytCommandPort}, datagram);
    Deliver(index, datagram, received->Source);
  }
}

void NodeSimulator::Deliver(std::size_t index, std::span<const std::uint8_t> datagram, platform::UdpEndpoint source) {
  const auto answer = nodes_[index].HandleDatagram(datagram, clock_.NowMs());
  // The answer goes back to the datagram's source from the node's current socket, before any
  // address change replaces that socket.
  if (answer) nodeSockets_[index].Socket->SendTo(*answer, source);
  FollowAddressChange(index);
}

void NodeSimulator::FollowAddressChange(std::size_t index) {
  if (nodes_[index].SourceAddress() == nodeSockets_[index].Address) return;
  std::string error;
  if (!OpenNodeSocket(index, error) && settings_.OnError) settings_.OnError(error);
}

void NodeSimulator::Tick() {
  // Sockets retired by address changes are freed here, outside their handlers.
  retiredSockets_.clear();
  const std::int64_t now = clock_.NowMs();
  for (std::size_t i = 0; i < nodes_.size(); ++i) {
    if (nextDueMs_[i] > now) continue;
    nextDueMs_[i] += settings_.IntervalMs;
    // Example: with an interval of 1000, a due time of 5000 and a tick at 7300, 6000 is still in
    // the past, so the next send is due at 8300 instead of three sends in a row.
    if (nextDueMs_[i] <= now) nextDueMs_[i] = now + settings_.IntervalMs;  // fell behind: no burst
    if (const auto datagram = nodes_[i].PeriodicDatagram(now)) {
      nodeSockets_[i].Socket->SendTo(*datagram, nodes_[i].PeriodicDestination());
    }
  }
}

void NodeSimulator::Log(platform::UdpEndpoint from, platform::UdpEndpoint to, std::span<const std::uint8_t> datagram) {
  // Times are logged in ms since Start, and each line is flushed as soon as it is written.
  if (!settings_.Log) return;
  *settings_.Log << DatagramJsonLine(clock_.NowMs() - startMs_, from, to, datagram) << '\n' << std::flush;
}

}  // namespace kyt::sim
