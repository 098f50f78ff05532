/*
 * TKytBoxes keeps the collection of KYT nodes and the network traffic that feeds it. Start opens a
 * command socket and an announcement socket, each joined to its multicast group; a read pacer
 * drains them in batches of up to 64 datagrams, and each decoded reply or announcement finds or
 * creates its node by MAC, or a predefined node by sender address. A MAC index holds a digest of
 * the last reply applied to each node, so an identical reply only refreshes a last-seen time,
 * which the poll tick hands to the node before ticking the children. New nodes are limited by a
 * per-sender budget and a maximum count, making room by evicting silent discovered nodes.
 * Predefined nodes are saved to and loaded from a settings section with their channel ranges, are
 * polled each poll tick, and forward DMX on the network tick.
 */
#include "kyt/kyt_boxes.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dmx/dmx_area.h"
#include "ethernet_dmx/pool_packet.h"
#include "kyt/datagram_digest.h"
#include "model/log_sink.h"
#include "platform/hex_text.h"
#include "platform/clock.h"
#include "platform/settings_store.h"

namespace kyt {
namespace {

// SupportsCompressedPool compares a node's firmware number with this value: a number strictly
// greater takes the compressed pool format, and an equal one does not.
constexpr std::uint32_t CompressedPoolFirmware = 0x010503FF;
// Commands for a node that is not predefined go to this multicast group on the command port, as do
// set-IP commands.
constexpr platform::UdpEndpoint NodeGroup{kKytNodeGroup, kKytCommandPort};
// Datagrams handled per ready call of a socket; the rest wait for the next turn of the event loop,
// so that a flood can never hold the window's thread.
constexpr std::size_t DatagramsPerTurn = 64;

// "received 130 bytes from 10.0.0.7:37895: 4B 59 02 00 ...": one datagram of the node traffic.
void TraceDatagram(const char* what, const platform::UdpEndpoint& peer, std::span<const std::uint8_t> bytes) {
  // Only the first 24 bytes are shown in hex; a 130-byte datagram shows 24 of them followed by "
  // ...".
  constexpr std::size_t ShownBytes = 24;
  // The first letter of what picks the direction word: "sent" gives "to", "received" gives "from".
  std::string line = std::string(what) + " " + std::to_string(bytes.size()) + " bytes " +
                     (what[0] == 's' ? "to " : "from ") + peer.Address.ToString() + ":" + std::to_string(peer.Port) +
                     ": " + platform::HexBytes(bytes.first(std::min(bytes.size(), ShownBytes)), ' ');
  if (bytes.size() > ShownBytes) line += " ...";
  TraceLine(TLogModule::Nodes, line);
}

// Asks the processor to fetch memory that is about to be read, so that several cache misses overlap.
void Prefetch(const void* start, std::size_t bytes) {
  // Prefetches once per 64-byte step from the start: for 100 bytes it touches offsets 0 and 64.
  constexpr std::size_t CacheLine = 64;
  const auto* first = static_cast<const char*>(start);
  for (std::size_t offset = 0; offset < bytes; offset += CacheLine) __builtin_prefetch(first + offset);
}

// True when any byte is non-zero; Index adds a node to the MAC index only when this holds.
bool IsKnownMac(const MacAddress& mac) {
  return std::any_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b != 0; });
}

// Keeps a stored channel in 1..512: 0 becomes 1, 600 becomes 512, 37 stays 37.
std::uint16_t ClampChannel(std::int32_t value) { return static_cast<std::uint16_t>(std::clamp(value, 1, 512)); }

}  // namespace

// Room for one read of a socket, kept for the collection's life: a batch of full receive buffers is
// too large for the stack.
struct TKytBoxes::ReceiveBatch {
  // Buffers[i] and Received[i] belong to the same datagram: the length and source of buffer i are
  // in Received[i].
  std::array<platform::UdpSocket::ReceiveBuffer, DatagramsPerTurn> Buffers;
  std::array<platform::UdpSocket::Received, DatagramsPerTurn> Received;
};

// With withDummies, one dummy TKytBox is added for each of two models, both marked dummy.
TKytBoxes::TKytBoxes(bool withDummies) {
  SetName(KytBoxesName);
  EnsureSubObjects();
  if (!withDummies) return;
  for (KytModel model : {KytModel::Kyt2_10, KytModel::Kyt8}) {
    TKytBox* dummy = Create<TKytBox>(model, "00:00:00");
    dummy->SetDummy(true);
    AddSub(dummy, false);
  }
}

TKytBoxes::~TKytBoxes() = default;

// ---- network ----

void TKytBoxes::Start(const TKytNetwork& network) {
  network_ = network;
  traceTraffic_ = TraceWanted(TLogModule::Nodes);
  // The pacer calls ReadWaiting whenever a socket reports datagrams waiting, so it must exist
  // before OpenSockets installs the ready handlers.
  pacer_ = std::make_unique<platform::ReadPacer>(*network.Timers, network.ReadPacing, [this] { return ReadWaiting(); });
  // When the sockets fail to open, no batch or poll timer is made: SwitchInterface then answers
  // false, and ReadWaiting returns before touching the missing batch.
  if (!OpenSockets()) return;
  batch_ = std::make_unique<ReceiveBatch>();
  pollTimer_ = network.Timers->CreateTimer();
  pollTimer_->SetIntervalMs(kKytPollPeriod.count());
  pollTimer_->SetCallback([this] { PollTick(); });
  pollTimer_->Start();
}

// Moves both sockets to another interface, or to the default one for an empty optional; answers
// whether the new sockets opened.
bool TKytBoxes::SwitchInterface(std::optional<platform::Ipv4Address> interface) {
  if (!pollTimer_) return false;  // never started: there is nothing to move
  network_.Interface = interface;
  return OpenSockets();
}

bool TKytBoxes::OpenSockets() {
  // The old sockets go first: the new ones bind the same ports.
  commandSocket_.reset();
  announcementSocket_.reset();
  // Sets the multicast interface, binds, sets the TTL and joins the group in that order; any
  // failed step yields a null socket. The ready handler only tells the pacer, which reads later
  // through ReadWaiting.
  auto openSocket = [this](std::uint16_t port, platform::Ipv4Address group) {
    std::unique_ptr<platform::UdpSocket> socket = network_.Sockets->CreateUdpSocket();
    const bool ok = socket->SetMulticastInterface(network_.Interface) &&
                    socket->Bind(platform::Ipv4Address::Any(), port) && socket->SetMulticastTtl(kKytMulticastTtl) &&
                    socket->JoinMulticastGroup(group);
    if (!ok) return std::unique_ptr<platform::UdpSocket>();
    socket->SetDatagramReadyHandler([this] { pacer_->DatagramsWaiting(); });
    return socket;
  };
  commandSocket_ = openSocket(kKytCommandPort, kKytNodeGroup);
  // The announcement socket is opened only when the command socket opened; if either fails, both
  // are closed and the collection takes the failed name until a later open succeeds.
  announcementSocket_ = commandSocket_ ? openSocket(kKytAnnouncementPort, kKytAnnouncementGroup) : nullptr;
  if (!commandSocket_ || !announcementSocket_) {
    commandSocket_.reset();
    announcementSocket_.reset();
    SetName(KytBoxesFailedName);
    return false;
  }
  if (GetName() == KytBoxesFailedName) SetName(KytBoxesName);
  return true;
}

platform::ReadPacer::Outcome TKytBoxes::ReadWaiting() {
  if (!commandSocket_ || !announcementSocket_) return {0, false};  // sockets that failed to move
  const std::size_t replies = ReadBatch(*commandSocket_, false);
  const std::size_t announcements = ReadBatch(*announcementSocket_, true);
  // The second value says whether either read filled a whole batch: 64 replies and 3 announcements
  // give {67, true}.
  return {replies + announcements, replies == DatagramsPerTurn || announcements == DatagramsPerTurn};
}

std::size_t TKytBoxes::ReadBatch(platform::UdpSocket& socket, bool announcements) {
  ReceiveBatch& batch = *batch_;
  // Fills at most DatagramsPerTurn entries of the batch; anything beyond waits for a later call.
  const std::size_t count = socket.ReceiveMany(batch.Buffers, batch.Received);
  if (count == 0) return 0;
  // One update bracket for the batch: views rebuild their rows once, not once for every new node.
  BeginUpdate();
  // EndUpdate runs when the function leaves, however it leaves, so every BeginUpdate is matched.
  struct Bracket {
    TKytBoxes& boxes;
    ~Bracket() { boxes.EndUpdate(); }
  } bracket{*this};
  // One clock reading serves the whole batch as the last-seen time of nodes skipped by the digest
  // check.
  const std::int64_t now = NowMs();
  for (std::size_t i = 0; i < count; ++i) {
    const std::span<const std::uint8_t> datagram(batch.Buffers[i].data(), batch.Received[i].Length);
    const platform::Ipv4Address sender = batch.Received[i].Source.Address;
    if (traceTraffic_) TraceDatagram("received", batch.Received[i].Source, datagram);
    if (announcements) {
      HandleAnnouncementDatagram(datagram, sender);
    } else {
      HandleReply(datagram, sender, now);
    }
  }
  return count;
}

std::int64_t TKytBoxes::NowMs() const {
  const platform::Clock* clock = TimeSource();
  // Without a clock the time is 0.
  return clock ? clock->NowMs() : 0;
}

void TKytBoxes::HandleReplyDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender) {
  HandleReply(datagram, sender, NowMs());
}

void TKytBoxes::HandleReply(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender, std::int64_t nowMs) {
  // The MAC key is read from the bytes at offset 2, and only from a datagram at least as long as
  // the command header.
  const std::uint64_t key = datagram.size() >= kKytCommandHeaderSize ? MacIndex::KeyAt(datagram.data() + 2) : 0;
  std::uint64_t digest = 0;
  const TCustomKytBox* known = nullptr;
  if (MacIndex::Slot* slot = byMac_.Find(key)) {
    // A slot holds a digest only when its node's last reply was remembered; the digest covers the
    // bytes and the sender address, so the same bytes from another address are applied in full.
    if (slot->ReplyDigest != 0) {
      digest = DatagramDigest(datagram, sender.ToUint32());
      // An identical reply would change nothing: only its time is noted, and decoding and node
      // work are skipped.
      if (digest == slot->ReplyDigest) {
        slot->SeenMs = nowMs;
        return;
      }
    }
    known = slot->Node;
    // The node is read once the datagram is decoded: its memory comes meanwhile.
    Prefetch(known, sizeof(TKytBox));
  }

  const std::optional<KytStatusReply> reply = DecodeStatusReply(datagram);
  if (!reply) return;
  if (const auto* box = dynamic_cast<const TKytBox*>(known)) {
    const std::span<const TKytBox::Port> ports = box->Ports();
    Prefetch(ports.data(), ports.size_bytes());
  }
  const TNodeSource kind = reply->Type == KytMessageType::TwoPortStatus ? nsTwoPortReply : nsEightPortReply;
  // A reply shorter than its layout still refreshes a node that is known, but introduces none.
  const bool complete = datagram.size() >= StatusReplySize(reply->Type);
  // A short reply first looks the node up without creating it; only a node already known goes on
  // to be refreshed.
  if (!complete && !FindOrCreateNode(kind, reply->Name.View(), reply->Mac, sender, false)) return;
  // With create true, an uninitialised node may be replaced by a configured one here, so the node
  // returned need not be the one looked up.
  TCustomKytBox* node = FindOrCreateNode(kind, reply->Name.View(), reply->Mac, sender, true);
  if (!node) return;
  node->SetOnline(true);
  auto* box = dynamic_cast<TKytBox*>(node);
  // Identity-only nodes take no status; a reply arriving while another is being applied is dropped
  // after the node is marked online.
  if (!box || box->ReplyDepth() != 0) return;
  box->SetIp(sender);
  box->ApplyStatusReply(*reply);

  // Applied again, the same datagram would now change nothing, as long as nothing else changes the
  // node (which then forgets the digest): remember it for the short way.
  MacIndex::Slot* slot = byMac_.Find(key);
  // The digest is kept only when applying left the node stable: the slot still points to it, it is
  // alive, enabled and unedited, and at the sending address. An edited node must apply its next
  // reply in full to settle the edit.
  if (slot && slot->Node == box && box->Alive() && !box->Edited() && box->ReplyDepth() == 0 && box->Ip() == sender &&
      box->IsEnabled()) {
    // Reuses the digest computed by the earlier check when there was one.
    slot->ReplyDigest = digest != 0 ? digest : DatagramDigest(datagram, sender.ToUint32());
    slot->SeenMs = nowMs;
  }
}

void TKytBoxes::HandleAnnouncementDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender) {
  const std::optional<KytAnnouncement> announcement = DecodeAnnouncement(datagram);
  if (!announcement) return;
  // An announcement never carries status: it only finds, creates or re-identifies a node and marks
  // it online.
  const bool complete = datagram.size() >= kKytAnnouncementSize;
  if (!complete && !FindOrCreateNode(nsAnnouncement, announcement->Name, announcement->Mac, sender, false)) return;
  if (TCustomKytBox* node = FindOrCreateNode(nsAnnouncement, announcement->Name, announcement->Mac, sender, true))
    node->SetOnline(true);
}

void TKytBoxes::PollTick() {
  // The tick reads the nodes' last-seen times: first the ones only their index slot knows.
  byMac_.ForEach([](const MacIndex::Slot& slot) { HandOverSighting(slot); });
  PollPredefined();
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    TObjectMessage tick{vmOwnerTick};
    if (TVornObject* child = SubAt(i)) child->Dispatch(tick);
  }
  // The tick may make nodes not alive, so the next eviction gathers its candidates again.
  evictableGathered_ = false;  // the tick may have made nodes not alive
}

void TKytBoxes::PollPredefined() {
  // The index holds every predefined node that has an address: without one, nobody is polled, and
  // a network of discovered nodes is not walked every second for nothing.
  if (!commandSocket_ || predefinedByIp_.empty()) return;
  // The poll is encoded once and sent to each predefined node that has an address.
  const std::vector<std::uint8_t> poll = EncodeCommand(KytPoll{});
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    auto* node = dynamic_cast<TCustomKytBox*>(SubAt(i));
    // A predefined node without an address yet has nobody to poll.
    if (node && node->Predefined() && !node->Ip().IsAny()) SendDatagram(poll, {node->Ip(), kKytCommandPort});
  }
}

bool TKytBoxes::SendDatagram(std::span<const std::uint8_t> bytes, const platform::UdpEndpoint& to) {
  // Without a command socket nothing is sent and the answer is false.
  if (!commandSocket_) return false;
  if (traceTraffic_) TraceDatagram("sent", to, bytes);
  return commandSocket_->SendTo(bytes, to);
}

bool TKytBoxes::SendToGroup(std::span<const std::uint8_t> bytes) { return SendDatagram(bytes, NodeGroup); }

bool TKytBoxes::SetIpByMac(const KytSetIpCommand& command) { return SendToGroup(EncodeCommand(command)); }

void TKytBoxes::ReportNodeEvent(const TCustomKytBox& node, TNodeEventKind kind, std::string text) {
  if (OnNodeEvent) OnNodeEvent(TNodeEvent{kind, FormatMac(node.Mac()), node.NameOrEmpty(), std::move(text)});
}

void TKytBoxes::SendCommandFor(const TCustomKytBox& node, std::span<const std::uint8_t> datagram) {
  // A predefined node is addressed directly at its own address; any other node is reached through
  // the node group.
  SendDatagram(datagram, node.Predefined() ? platform::UdpEndpoint{node.Ip(), kKytCommandPort} : NodeGroup);
}

// ---- nodes ----

TCustomKytBox* TKytBoxes::CreateNode(TNodeSource kind) {
  // Two-port replies make a Kyt2_10_100 node, eight-port replies a Kyt8 node; any other source,
  // such as an announcement, makes an identity-only node of uninitialised model.
  switch (kind) {
    case nsTwoPortReply:
      return Create<TKytBox>(KytModel::Kyt2_10_100, "00:00:00");
    case nsEightPortReply:
      return Create<TKytBox>(KytModel::Kyt8, "00:00:00");
    default:
      return Create<TCustomKytBox>(KytModel::Uninitialized, "00:00:00");
  }
}

TCustomKytBox* TKytBoxes::FindOrCreateNode(TNodeSource kind, std::string_view name, const MacAddress& mac,
                                          platform::Ipv4Address ip, bool create) {
  // Looks up by MAC first, then among predefined nodes by sender address; with create false the
  // lookup is all it does.
  if (!IsNodeMac(mac)) return nullptr;
  TCustomKytBox* node = FindByMac(mac);
  if (!node) node = FindPredefinedByIp(ip);
  if (!create) return node;

  if (!node) {
    if (!AdmitNewNode(ip)) return nullptr;
    // A new two-port node takes the model its MAC gives; other sources use CreateNode.
    node = kind == nsTwoPortReply ? Create<TKytBox>(TwoPortModelFromMac(mac), "00:00:00") : CreateNode(kind);
    node->ApplyIdentity(std::string(name), ip, mac);
    AddSub(node, true);
  } else if (node->Model() == KytModel::Uninitialized && kind != nsAnnouncement) {
    // A status reply is never applied to an uninitialised node: a configured node takes its place.
    const std::int32_t position = IndexOfSub(node);
    // The replacement goes back to the uninitialised node's former position, bounded by the child
    // count.
    DeleteSub(node, true);
    node = Create<TKytBox>(KytModel::Kyt2_10_100, "00:00:00");
    node->ApplyIdentity(std::string(name), ip, mac);
    InsertSubAt(node, std::min(position, SubCount()), true);
  } else if (node->IsEnabled()) {
    return node;  // known and identified: silence never clears this
  } else {
    node->ApplyIdentity(std::string(name), ip, mac);
  }
  // Fires for new, replaced and re-identified nodes, but not for an enabled node already known.
  if (OnNodeFound) OnNodeFound(*node);
  return node;
}

bool TKytBoxes::AdmitNewNode(platform::Ipv4Address sender) {
  const platform::Clock* clock = TimeSource();
  // The sender's budget is checked first, so a sender that exhausts it is refused even when there
  // is room.
  if (!senderBudget_.TrySpend(sender, clock ? clock->NowMs() : 0)) return false;
  if (discoveredCount_ < maxDiscovered_ || EvictSilentNode()) return true;
  // The limit handler runs once; nodeLimitReached_ is not cleared here, so later refusals stay
  // silent.
  if (!nodeLimitReached_) {
    nodeLimitReached_ = true;
    if (OnNodeLimitReached) OnNodeLimitReached();
  }
  return false;
}

bool TKytBoxes::EvictSilentNode() {
  auto evictable = [](const TCustomKytBox* node) { return node && !node->Predefined() && !node->Alive(); };
  if (!evictableGathered_) {
    evictableGathered_ = true;
    std::vector<const TCustomKytBox*> silent;
    for (std::int32_t i = 0; i < SubCount(); ++i) {
      const auto* node = dynamic_cast<const TCustomKytBox*>(SubAt(i));
      if (evictable(node) && IsNodeMac(node->Mac())) silent.push_back(node);
    }
    // Sorted newest sighting first, so popping from the back evicts the longest-silent node first:
    // sightings 3, 7 and 5 become 7, 5, 3 and the node seen at 3 goes first.
    std::sort(silent.begin(), silent.end(), [](auto* a, auto* b) { return a->LastSeen() > b->LastSeen(); });
    evictable_.clear();
    // MACs rather than pointers are kept, so a node deleted since the gathering is simply not
    // found later.
    for (const TCustomKytBox* node : silent) evictable_.push_back(node->Mac());
  }
  // Gathered earlier: a node may have been deleted or come back since.
  while (!evictable_.empty()) {
    TCustomKytBox* node = FindByMac(evictable_.back());
    evictable_.pop_back();
    // A node that is missing, predefined or alive again is skipped and the next candidate tried.
    if (!evictable(node)) continue;
    DeleteSub(node, true);
    return true;
  }
  return false;
}

std::string TKytBoxes::NodeLimitWarning() const {
  return "More than " + std::to_string(maxDiscovered_) +
         " nodes are answering: new nodes are not listed while every listed node is alive.";
}

TCustomKytBox* TKytBoxes::FindByMac(const MacAddress& mac) const {
  const MacIndex::Slot* slot = byMac_.Find(MacIndex::KeyOf(mac));
  return slot ? slot->Node : nullptr;
}

TCustomKytBox* TKytBoxes::FindPredefinedByIp(platform::Ipv4Address ip) const {
  const auto it = predefinedByIp_.find(ip);
  return it == predefinedByIp_.end() ? nullptr : it->second;
}

TKytBox* TKytBoxes::AddPredefinedNode() {
  // A predefined node starts as a Kyt2_10 with an empty name and an out area sized to its ports;
  // it enters the address index only once SetPredefinedAddress gives it an address.
  TKytBox* node = Create<TKytBox>(KytModel::Kyt2_10, "00:00:00");
  node->SetName("");
  node->SetPredefined(true);
  node->CreateOutArea(node->PortCount(), 0);
  AddSub(node, true);
  return node;
}

void TKytBoxes::SetPredefinedAddress(TCustomKytBox& node, platform::Ipv4Address ip) {
  // Nodes owned by another collection are left unchanged.
  if (node.Owner() == this) node.SetIp(ip);
}

void TKytBoxes::SetPredefinedRanges(TCustomKytBox& node, TKytBox::ChannelRange port1, TKytBox::ChannelRange port2) {
  if (node.Owner() != this) return;
  if (auto* box = dynamic_cast<TKytBox*>(&node)) box->SetRanges(port1, port2);
}

void TKytBoxes::SaveDefinitions(platform::SettingsStore& store, const std::string& section) {
  // The section is erased and rewritten from the predefined nodes: each address is a key whose
  // value is the node's definition text, and its channel ranges go in a section named by that
  // address.
  store.EraseSection(section);
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    auto* node = dynamic_cast<TKytBox*>(SubAt(i));
    if (!node || !node->Predefined()) continue;
    const std::string address = node->Ip().ToString();
    store.WriteString(section, address, node->DefinitionText());
    store.WriteInteger(address, "Min1", node->Range(0).First);
    store.WriteInteger(address, "Max1", node->Range(0).Last);
    store.WriteInteger(address, "Min2", node->Range(1).First);
    store.WriteInteger(address, "Max2", node->Range(1).Last);
  }
  store.Save();
}

void TKytBoxes::LoadDefinitions(platform::SettingsStore& store, const std::string& section) {
  for (const std::string& address : store.Keys(section)) {
    const std::optional<platform::Ipv4Address> ip = platform::Ipv4Address::Parse(address);
    // Keys that do not parse as an address, or whose address already belongs to a predefined node,
    // are skipped.
    if (!ip || FindPredefinedByIp(*ip)) continue;
    TKytBox* node = AddPredefinedNode();
    SetPredefinedAddress(*node, *ip);
    auto range = [&](const char* first, const char* last) {
      const std::uint16_t from = ClampChannel(store.ReadInteger(address, first, 1));
      // Missing values read as 1 and 512, and the last channel never falls below the first: Min1
      // 300 with Max1 100 gives the range 300..300.
      return TKytBox::ChannelRange{from, std::max(from, ClampChannel(store.ReadInteger(address, last, 512)))};
    };
    SetPredefinedRanges(*node, range("Min1", "Max1"), range("Min2", "Max2"));
  }
}

bool TKytBoxes::SupportsCompressedPool(const TCustomKytBox* node) {
  // With a node given, only its own firmware decides.
  if (node) return node->Firmware() > CompressedPoolFirmware;
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    auto* child = dynamic_cast<TCustomKytBox*>(SubAt(i));
    // Without a node, predefined nodes are ignored, and one discovered node at or below the
    // firmware number makes the answer false; an empty collection answers true.
    if (child && !child->Predefined() && child->Firmware() <= CompressedPoolFirmware) return false;
  }
  return true;
}

void TKytBoxes::DeliverPoolData(platform::Ipv4Address sender, std::span<const std::uint8_t> datagram) {
  // A raw universe: the node's port index in the byte before the slots.
  TCustomKytBox* node = FindPredefinedByIp(sender);
  // Only datagrams from the address of a predefined node that has an out area, and at least a raw
  // universe long, are taken.
  if (!node || !node->OutArea() || datagram.size() < PoolRawUniverseSize) return;
  const std::uint8_t port = datagram[PoolRawSlotsOffset - 1];
  // Only port indexes 0 and 1 are written; any other index drops the datagram.
  if (port > 1) return;
  if (TDmxBlock* block = node->OutArea()->Block(port)) {
    std::size_t offset = PoolRawSlotsOffset;
    block->NoteSender(sender);
    block->WriteFrom(datagram, offset, PoolRawUniverseSize);
  }
}

// ---- index ----

void TKytBoxes::HandOverSighting(const MacIndex::Slot& slot) {
  // A slot's time is meaningful only while it holds a digest, since both are set together; the
  // milliseconds are converted to days for the node.
  if (slot.ReplyDigest != 0) slot.Node->NoteSeenAt(DaysFromMs(slot.SeenMs));
}

void TKytBoxes::Index(TCustomKytBox& node) {
  if (IsKnownMac(node.Mac())) {
    auto [slot, added] = byMac_.Add(MacIndex::KeyOf(node.Mac()), &node);
    // When the MAC is already held by another node, the one earlier in the child list wins; the
    // displaced slot first hands over its sighting and is reset with no digest.
    if (!added && slot->Node != &node && IndexOfSub(&node) < IndexOfSub(slot->Node)) {
      HandOverSighting(*slot);
      *slot = MacIndex::Slot{slot->Key, &node, 0, 0};
    }
  }
  if (node.Predefined() && !node.Ip().IsAny()) {
    auto [it, inserted] = predefinedByIp_.try_emplace(node.Ip(), &node);
    // The same rule settles two predefined nodes with one address: the earlier child keeps it.
    if (!inserted && it->second != &node && IndexOfSub(&node) < IndexOfSub(it->second)) it->second = &node;
  }
}

void TKytBoxes::UnindexMac(TCustomKytBox& node, const MacAddress& mac) {
  const MacIndex::Slot* slot = byMac_.Find(MacIndex::KeyOf(mac));
  // A slot held by another node with the same MAC is left alone.
  if (!slot || slot->Node != &node) return;
  HandOverSighting(*slot);
  byMac_.Erase(slot->Key);
}

void TKytBoxes::Unindex(TCustomKytBox& node) {
  const bool wasByMac = FindByMac(node.Mac()) == &node;
  UnindexMac(node, node.Mac());
  const auto ipIt = predefinedByIp_.find(node.Ip());
  const bool wasByIp = ipIt != predefinedByIp_.end() && ipIt->second == &node;
  if (wasByIp) predefinedByIp_.erase(ipIt);
  if (!wasByMac && !wasByIp) return;
  // Another child may share the key it held; give the key to the first such child.
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    auto* other = dynamic_cast<TCustomKytBox*>(SubAt(i));
    if (!other || other == &node) continue;
    if ((wasByMac && other->Mac() == node.Mac()) || (wasByIp && other->Predefined() && other->Ip() == node.Ip()))
      Index(*other);
  }
}

void TKytBoxes::NodeMacChanged(TCustomKytBox& node, const MacAddress& oldMac) {
  if (node.Owner() != this) return;
  // The slot under the old MAC is dropped before the node is indexed under its new one.
  UnindexMac(node, oldMac);
  Index(node);
}

void TKytBoxes::ForgetLastReply(const TCustomKytBox& node) {
  MacIndex::Slot* slot = byMac_.Find(MacIndex::KeyOf(node.Mac()));
  // Dropping the digest makes the node's next reply apply in full instead of taking the short way.
  if (!slot || slot->Node != &node || slot->ReplyDigest == 0) return;
  HandOverSighting(*slot);
  slot->ReplyDigest = 0;
}

void TKytBoxes::NodeAddressChanged(TCustomKytBox& node, platform::Ipv4Address oldIp) {
  if (!node.Predefined() || node.Owner() != this) return;
  const auto it = predefinedByIp_.find(oldIp);
  // The old address is released only when this node held it, so another node's entry survives.
  if (it != predefinedByIp_.end() && it->second == &node) predefinedByIp_.erase(it);
  Index(node);
}

void TKytBoxes::AfterInsertSub(TVornObject* object) {
  TDmxAdapter::AfterInsertSub(object);
  if (auto* node = dynamic_cast<TCustomKytBox*>(object); node && node->Owner() == this) {
    Index(*node);
    // Only discovered nodes count toward the limit that AdmitNewNode checks.
    if (!node->Predefined()) ++discoveredCount_;
  }
}

void TKytBoxes::BeforeRemoveSub(TVornObject* object) {
  if (auto* node = dynamic_cast<TCustomKytBox*>(object)) {
    Unindex(*node);
    // The count never goes below zero.
    if (!node->Predefined() && discoveredCount_ > 0) --discoveredCount_;
  }
  TDmxAdapter::BeforeRemoveSub(object);
}

// ---- the collection's answers ----

int TKytBoxes::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddParamDef(list, 0, FK_Text, 0, "Name", KytNameColumnWidth);
  return 1;
}

std::int32_t TKytBoxes::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  // Deleting children and exploring without editing are always allowed; other operations go to the
  // base class.
  if (operation == cdDeleteSub || operation == cdNoEditExplore) return 1;
  return TDmxAdapter::CanDo(operation, object, a, depth);
}

bool TKytBoxes::UniverseRange(std::int32_t direction, std::int32_t value, std::int32_t& lowest, std::int32_t& highest,
                              std::int32_t& otherDirection) {
  lowest = 0;
  // Direction 1 allows 0..255, any other direction 0..32766; otherDirection flips the low bit, so
  // 0 and 1 name each other.
  highest = direction == 1 ? 255 : 32766;
  otherDirection = direction ^ 1;
  return value >= lowest && value <= highest;
}

void TKytBoxes::Dispatch(TObjectMessage& message) {
  // Only nodes entered by address forward DMX: without any, the tick (40 a second) does not walk
  // the nodes heard on the network, which may be thousands.
  if (message.Msg == vmNetworkTick && pool_ && !predefinedByIp_.empty()) {
    for (std::int32_t i = 0; i < SubCount(); ++i)
      if (auto* node = dynamic_cast<TKytBox*>(SubAt(i))) node->ForwardDmx(*pool_);
  }
  TDmxAdapter::Dispatch(message);
}

}  // namespace kyt
