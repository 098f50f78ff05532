/*
 * Simulates one host's UDP stack in memory. Sockets created here register in the network's
 * id-keyed table, and each send appends the datagram to a shared wire and to the sent log. Nothing
 * reaches a socket until the test drains the wire. For each datagram, Receivers() picks the target
 * sockets from their bound endpoints, the groups joined on the host and the host address. The
 * delivery calls then copy the datagram into each target's inbox and run its ready handler. Socket
 * and network point at each other, so a dying socket erases its entry, and a dying network
 * detaches the sockets still alive.
 */
#include "platform/fake/fake_network.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>

namespace kyt::platform {

// Holds a raw pointer back to its network, which becomes null once the network is destroyed; calls
// that need the network check it first and record an error text rather than fail silently.
class FakeNetwork::FakeUdpSocket final : public UdpSocket {
 public:
  FakeUdpSocket(FakeNetwork& network, std::uint64_t id) : network_(&network), id_(id) {}
  ~FakeUdpSocket() override {
    if (network_) network_->Forget(this);
  }

  // Refused ports are checked before port 0 is replaced, so refusing port 0 makes every ephemeral
  // bind fail. Port 0 takes 49152, then 49153 and so on. The bind-order stamp decides which
  // wildcard socket wins unicast and the order that SocketsBoundTo reports.
  bool Bind(Ipv4Address address, std::uint16_t port) override {
    if (!network_) return Fail("the network is gone");
    if (info_.Bound) return Fail("the socket is already bound");
    if (network_->refusedPorts_.count(port)) return Fail("Address in use");
    if (port == 0) port = network_->nextEphemeralPort_++;
    info_.Bound = UdpEndpoint{address, port};
    bindOrder_ = network_->nextBindOrder_++;
    return true;
  }

  bool SetMulticastInterface(std::optional<Ipv4Address> interfaceAddress) override {
    if (!network_) return Fail("the network is gone");
    if (interfaceAddress && *interfaceAddress != network_->hostAddress_) {
      return Fail("no network interface has the address " + interfaceAddress->ToString());
    }
    info_.MulticastInterface = interfaceAddress;
    return true;
  }

  bool SetMulticastTtl(int ttl) override {
    info_.MulticastTtl = ttl;
    // Fail returns false, so this yields true while the network exists and otherwise records the
    // error and yields false.
    return network_ != nullptr || Fail("the network is gone");
  }

  bool JoinMulticastGroup(Ipv4Address group) override {
    if (!network_) return Fail("the network is gone");
    if (!info_.Bound) return Fail("cannot join " + group.ToString() + ": the socket is not bound");
    if (!group.IsMulticast()) return Fail(group.ToString() + " is not a multicast group");
    info_.Groups.insert(group);
    return true;
  }

  bool SetBroadcast(bool on) override {
    info_.Broadcast = on;
    return network_ != nullptr || Fail("the network is gone");
  }

  void SetDatagramReadyHandler(DatagramReadyHandler handler) override { handler_ = std::move(handler); }

  // The buffer is zeroed even when nothing waits. A datagram longer than the buffer is cut to the
  // buffer's size, and the rest is dropped; the returned length is the copied count.
  std::optional<Received> Receive(ReceiveBuffer& buffer) override {
    buffer.fill(0);
    if (inbox_.empty()) return std::nullopt;
    Datagram datagram = std::move(inbox_.front());
    inbox_.pop_front();
    const std::size_t length = std::min(datagram.Bytes.size(), buffer.size());
    std::copy_n(datagram.Bytes.begin(), length, buffer.begin());
    return Received{length, datagram.Source};
  }

  bool SendTo(std::span<const std::uint8_t> bytes, UdpEndpoint destination) override {
    if (!network_) return Fail("the network is gone");
    if (!info_.Bound && !Bind(Ipv4Address::Any(), 0)) return false;
    if (network_->IsBroadcast(destination.Address) && !info_.Broadcast) return Fail("Permission denied");
    // A wildcard-bound sender reports the host address as its source, so a reply to that source
    // reaches wildcard sockets on the host.
    const Ipv4Address source = info_.Bound->Address.IsAny() ? network_->hostAddress_ : info_.Bound->Address;
    Datagram datagram{{source, info_.Bound->Port}, destination, {bytes.begin(), bytes.end()}};
    network_->sentLog_.push_back(datagram);
    network_->wire_.push_back(std::move(datagram));
    return true;
  }

  std::optional<UdpEndpoint> LocalEndpoint() const override { return info_.Bound; }

  std::string ErrorText() const override { return error_; }

  // Used by the network.
  void Detach() { network_ = nullptr; }
  // Queue and Notify are separate so that DeliverBurst can queue several datagrams before a single
  // handler call.
  void Deliver(Datagram datagram) {
    Queue(std::move(datagram));
    Notify();
  }
  void Queue(Datagram datagram) { inbox_.push_back(std::move(datagram)); }
  void Notify() {
    if (handler_) handler_();
  }
  bool HasWaiting() const { return !inbox_.empty(); }

 private:
  bool Fail(std::string text) {
    error_ = std::move(text);
    return false;
  }

  FakeNetwork* network_;
  std::uint64_t id_;
  std::uint64_t bindOrder_ = 0;
  SocketInfo info_;
  std::deque<Datagram> inbox_;
  DatagramReadyHandler handler_;
  std::string error_;

  friend class FakeNetwork;
};

FakeNetwork::FakeNetwork() = default;

// Detached sockets keep working objects but fail every call, and their destructors no longer touch
// the freed network.
FakeNetwork::~FakeNetwork() {
  for (auto& [id, socket] : sockets_) socket->Detach();
}

std::unique_ptr<UdpSocket> FakeNetwork::CreateUdpSocket() {
  const std::uint64_t id = nextSocketId_++;
  auto socket = std::make_unique<FakeUdpSocket>(*this, id);
  sockets_[id] = socket.get();
  return socket;
}

void FakeNetwork::SetHostAddress(Ipv4Address address) { hostAddress_ = address; }

Ipv4Address FakeNetwork::HostAddress() const { return hostAddress_; }

void FakeNetwork::SetHostNetmask(Ipv4Address netmask) { hostNetmask_ = netmask; }

std::vector<InterfaceAddress> FakeNetwork::InterfaceAddresses() const {
  InterfaceAddress address{hostAddress_, hostNetmask_, std::nullopt, hostAddress_.IsLoopback(),
                           hostAddress_.IsLoopback() ? "lo" : "eth0"};
  if (!address.Loopback) address.Broadcast = Ipv4Address(hostAddress_.ToUint32() | ~hostNetmask_.ToUint32());
  return {address};
}

bool FakeNetwork::IsBroadcast(Ipv4Address address) const {
  const auto interface = InterfaceAddresses().front();
  return address == Ipv4Address::LimitedBroadcast() || (interface.Broadcast && address == *interface.Broadcast);
}

// Membership of any socket counts for the whole host, which is why non-member sockets on the port
// also get group traffic.
bool FakeNetwork::HostJoined(Ipv4Address group) const {
  return std::any_of(sockets_.begin(), sockets_.end(),
                     [group](const auto& entry) { return entry.second->info_.Groups.count(group) > 0; });
}

void FakeNetwork::Inject(Datagram datagram) { wire_.push_back(std::move(datagram)); }

// The wire is swapped out first, so datagrams sent by handlers land in the emptied wire for the
// next call. Receivers are computed per datagram, so a socket bound by an earlier handler in the
// batch already counts.
std::size_t FakeNetwork::DeliverPending() {
  std::vector<Datagram> batch;
  batch.swap(wire_);
  for (const Datagram& datagram : batch) {
    // Receivers are looked up again one by one: a handler may destroy another socket.
    for (std::uint64_t id : Receivers(datagram)) {
      const auto found = sockets_.find(id);
      if (found != sockets_.end()) found->second->Deliver(datagram);
    }
  }
  return batch.size();
}

// The set gives each reached socket one handler call, in id order, after all queuing. No handler
// runs inside the loop, so every id found there is still alive.
std::size_t FakeNetwork::DeliverBurst() {
  std::vector<Datagram> batch;
  batch.swap(wire_);
  std::set<std::uint64_t> reached;
  for (const Datagram& datagram : batch) {
    for (std::uint64_t id : Receivers(datagram)) {
      sockets_.at(id)->Queue(datagram);
      reached.insert(id);
    }
  }
  Notify(reached);
  return batch.size();
}

void FakeNetwork::NotifyWaiting() {
  // Ids are collected before any handler runs, so a handler destroying sockets cannot disturb the
  // scan.
  std::set<std::uint64_t> waiting;
  for (const auto& [id, socket] : sockets_)
    if (socket->HasWaiting()) waiting.insert(id);
  Notify(waiting);
}

void FakeNetwork::Notify(const std::set<std::uint64_t>& ids) {
  for (std::uint64_t id : ids) {
    const auto found = sockets_.find(id);
    if (found != sockets_.end()) found->second->Notify();
  }
}

std::size_t FakeNetwork::PendingCount() const { return wire_.size(); }

const std::vector<FakeNetwork::Datagram>& FakeNetwork::SentLog() const { return sentLog_; }

void FakeNetwork::ClearSentLog() { sentLog_.clear(); }

void FakeNetwork::RefuseBinds(std::uint16_t port) { refusedPorts_.insert(port); }

std::vector<FakeNetwork::SocketInfo> FakeNetwork::SocketsBoundTo(UdpEndpoint endpoint) const {
  std::vector<const FakeUdpSocket*> bound;
  for (const auto& [id, socket] : sockets_) {
    if (socket->info_.Bound == endpoint) bound.push_back(socket);
  }
  std::sort(bound.begin(), bound.end(), [](auto* a, auto* b) { return a->bindOrder_ < b->bindOrder_; });
  std::vector<SocketInfo> infos;
  for (const auto* socket : bound) infos.push_back(socket->info_);
  return infos;
}

std::vector<std::uint64_t> FakeNetwork::Receivers(const Datagram& datagram) const {
  const UdpEndpoint& to = datagram.Destination;
  std::vector<std::uint64_t> receivers;
  const bool multicast = to.Address.IsMulticast();
  if ((multicast && HostJoined(to.Address)) || IsBroadcast(to.Address)) {
    for (const auto& [id, socket] : sockets_) {
      const SocketInfo& info = socket->info_;
      if (info.Bound && info.Bound->Port == to.Port && (info.Bound->Address.IsAny() || info.Bound->Address == to.Address))
        receivers.push_back(id);
    }
    return receivers;
  }
  if (multicast) return receivers;
  const FakeUdpSocket* wildcard = nullptr;
  std::uint64_t wildcardId = 0;
  for (const auto& [id, socket] : sockets_) {
    const auto& bound = socket->info_.Bound;
    if (!bound || bound->Port != to.Port) continue;
    if (bound->Address == to.Address) return {id};
    if (bound->Address.IsAny() && to.Address == hostAddress_ &&
        (!wildcard || socket->bindOrder_ < wildcard->bindOrder_)) {
      wildcard = socket;
      wildcardId = id;
    }
  }
  if (wildcard) receivers.push_back(wildcardId);
  return receivers;
}

void FakeNetwork::Forget(const FakeUdpSocket* socket) { sockets_.erase(socket->id_); }

}  // namespace kyt::platform
