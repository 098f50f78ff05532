/*
 * Drives a connected channel with three workers that share stop_, the core and the run gates. The
 * connect pass shuts the send gate and broadcasts a request through the global channel, then waits
 * for a ConnectReply in the core's Control mailbox; after a settle delay it opens the send gate
 * and shuts its own. The send pass takes one queued packet and resends it until an Acknowledgement
 * with its sequence comes into Control; when none comes it disconnects and Pauses, which reopens
 * the connect gate. The receive side acknowledges each Data packet, does not deliver a repeat of
 * the last accepted sequence, and answers a refused packet with a NegativeAcknowledgement.
 */
#include "console/vconn_comm.h"

#include <chrono>
#include <thread>

namespace kyt::console {
namespace {

// Milliseconds left until the deadline, never negative.
int MsLeft(std::chrono::steady_clock::time_point deadline) {
  // For example, a deadline 30 ms ahead gives 30, and one already passed gives 0, so the wait that
  // follows ends at once.
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

// global_ is the link's global channel, which carries the connect broadcasts.
TVConnComm::TVConnComm(ConsoleLink& link, Settings settings, ChannelStatusListener* listener)
    : TVComm(link, settings),
      global_(link.Global()),
      sendAhead_(settings.SendSlots, true, static_cast<std::int32_t>(settings.SlotSize)),
      sendBuffer_(settings.SlotSize) {
  core_->SetListener(listener);
  // Receive waits shrink to one stop check, so a receive gate suspended by Disconnect takes effect
  // within that time.
  receiveWaitMs_ = link.Timing().StopCheckMs;
  // The base starts its receive worker only from SetReceiveEvent; here it starts at once, and
  // until a handler is bound CallReceiveEvent answers false, so Data packets get a
  // NegativeAcknowledgement.
  StartReceiveWorker();
}

TVConnComm::~TVConnComm() {
  // stop_ goes up before any worker is destroyed, so each wait in a pass ends; the connect and
  // send workers go first, then StopWorkers wakes and ends the receive worker.
  stop_.Set();
  connectWorker_.reset();
  sendWorker_.reset();
  StopWorkers();
  // Detached last, once no worker is left that could change Connected.
  core_->SetListener(nullptr);
}

void TVConnComm::StartAuto() {
  if (!sendWorker_) sendWorker_ = MakeWorker(".AutoSend", [this] { SendPass(); });
  if (!connectWorker_) connectWorker_ = MakeWorker(".AutoConnect", [this] { ConnectPass(); });
}

bool TVConnComm::QueueSend(std::span<const std::uint8_t> packet, int attempts, int timeoutMs) {
  if (packet.size() != SlotSize()) throw std::length_error("SendFromMailbox error - ASize <> SlotSize");
  // Attempts below 1 still make one try; for example, attempts 3 with every Put timing out makes
  // three Puts, each followed by a QueueRetryMs pause while connected.
  for (int attempt = 0; attempt < std::max(attempts, 1); ++attempt) {
    if (sendAhead_.Put(packet.data(), timeoutMs)) return true;
    // A closed or disconnected channel gives up at once rather than waiting for room.
    if (!Opened() || !Connected()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(link_.Timing().QueueRetryMs));
  }
  return false;
}

// fetch_add answers the old value, so the first call gives 1, and the 65536th gives 0 as the
// 16-bit counter wraps.
std::uint16_t TVConnComm::NextSequence() { return static_cast<std::uint16_t>(sequence_.fetch_add(1) + 1); }

void TVConnComm::SetConnected(bool connected) {
  // exchange reads and stores in one step, so the listener hears each real change once and nothing
  // for a repeat.
  if (core_->Connected.exchange(connected) != connected) core_->TellListener();
}

void TVConnComm::Disconnect() {
  SetConnected(false);
  receiveGate_.Suspend();
  core_->ForgetPeerLinkId();
}

void TVConnComm::Pause() {
  std::lock_guard lock(gateMutex_);
  // The new generation overrules the outcome of a connect pass already running.
  ++gateGeneration_;
  // Clearing held_ lets Connect try again.
  held_.store(false);
  sendGate_.Suspend();
  connectGate_.Resume();
}

void TVConnComm::Hold() {
  {
    std::lock_guard lock(gateMutex_);
    ++gateGeneration_;
    held_.store(true);
    connectGate_.Suspend();
    sendGate_.Suspend();
  }
  // Disconnect runs outside gateMutex_; held_ is already set, so a Connect in flight also ends
  // down.
  Disconnect();
}

void TVConnComm::EmptyControl() {
  ControlSlot slot{};
  void* buffer = slot.data();
  // Drains stale replies, so a wait that follows sees only answers to what is sent next.
  while (core_->Control.TryGet(buffer)) {
  }
}

bool TVConnComm::Connect() {
  if (ChannelNumber() == 0) throw std::logic_error("Error: TVComm tries to connect with invalid CHANNEL");
  // One Connect at a time; a second caller waits for the first to finish.
  std::lock_guard connecting(connectMutex_);
  // Starts from a down state, with receiving suspended until a reply comes.
  Disconnect();
  const LinkTiming& timing = link_.Timing();
  const auto request = EncodeConnectRequest({core_->Id, PeerNode(), ChannelNumber()});
  bool replied = false;
  ControlSlot slot{};
  // For example, Attempts 3 and ReplyWaitMs 200 send up to three requests over about 600 ms.
  for (int attempt = 0; attempt < timing.Attempts && !replied; ++attempt) {
    // Stop, a closing link or Hold ends the attempts early, with replied still false.
    if (stop_.IsSet() || link_.Closing() || held_.load()) break;
    EmptyControl();
    global_.SendTo(request, kBroadcastNode, kGlobalChannelSocket);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.ReplyWaitMs);
    // Other replies taken during the wait are skipped, not put back.
    while (!replied && TakeMail(core_->Control, slot.data(), MsLeft(deadline), stop_, timing.StopCheckMs)) {
      const std::optional<Reply> reply = DecodeReply(slot);
      if (!reply || reply->Type != static_cast<std::uint8_t>(PacketType::ConnectReply)) continue;
      core_->PeerChannel.store(reply->Channel);
      core_->LinkId.store(reply->LinkId);
      replied = true;
    }
  }
  // A connect that ends after Hold leaves the channel down.
  replied = replied && !held_.load();
  SetConnected(replied);
  if (replied) {
    receiveGate_.Resume();
  } else {
    receiveGate_.Suspend();
  }
  return replied;
}

void TVConnComm::ConnectPass() {
  const LinkTiming& timing = link_.Timing();
  // The gate check comes first, so a Hold or an earlier success keeps this pass from connecting
  // again.
  if (!PassMayRun(connectGate_)) return;
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(gateMutex_);
    generation = gateGeneration_;
    // Sending stops while connecting, under the lock, so this cannot cross a Pause or Hold.
    sendGate_.Suspend();
  }
  if (Connect()) {
    // A stop during the settle delay leaves the gates as they are.
    if (!stop_.SleepFor(std::chrono::milliseconds(timing.ConnectedSettleMs))) return;
    std::lock_guard lock(gateMutex_);
    // A Pause or Hold since this pass began decides what the workers do next, not this pass.
    if (gateGeneration_ != generation) return;
    // The connect worker suspends itself; only Pause opens its gate again.
    connectGate_.Suspend();
    sendGate_.Resume();
  } else {
    // After a failed connect the gate stays open, so passes repeat every ConnectRetryMs.
    stop_.SleepFor(std::chrono::milliseconds(timing.ConnectRetryMs));
  }
}

void TVConnComm::SendPass() {
  const LinkTiming& timing = link_.Timing();
  if (!PassMayRun(sendGate_)) return;
  if (!TakeMail(sendAhead_, sendBuffer_.data(), timing.StopCheckMs, stop_, timing.StopCheckMs)) return;
  // A packet taken while down is counted as dropped, not put back.
  if (!Connected()) {
    core_->Count(&ChannelCounters::Dropped);
    return;
  }
  if (SendUntilAcknowledged(sendBuffer_)) {
    core_->Count(&ChannelCounters::Sent);
    return;
  }
  // A stop or a closing link is not a lost peer, so nothing is counted and no reconnect starts.
  if (stop_.IsSet() || link_.Closing()) return;
  // Nothing came back after every attempt: the peer is gone. Connect again until it returns.
  core_->Count(&ChannelCounters::Dropped);
  Disconnect();
  // Pause shuts the send gate and opens the connect gate, so connecting starts again; it also
  // clears held_.
  Pause();
}

bool TVConnComm::SendUntilAcknowledged(std::span<const std::uint8_t> packet) {
  const LinkTiming& timing = link_.Timing();
  const std::optional<PacketHeader> header = DecodeHeader(packet);
  // A packet whose header cannot be decoded is given up without being sent.
  if (!header) return false;
  EmptyControl();
  ControlSlot slot{};
  for (int attempt = 0; attempt < timing.Attempts; ++attempt) {
    if (stop_.IsSet() || link_.Closing()) return false;
    SendNow(packet);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.ReplyWaitMs);
    bool refused = false;
    // A NegativeAcknowledgement ends this attempt's wait early and the next attempt resends. Each
    // attempt without an Acknowledgement counts Failed; for example, Attempts 3 all timing out
    // counts 3 and answers false.
    while (!refused && TakeMail(core_->Control, slot.data(), MsLeft(deadline), stop_, timing.StopCheckMs)) {
      const std::optional<Reply> reply = DecodeReply(slot);
      // A late answer to an earlier packet says nothing about this one.
      if (!reply || reply->Sequence != header->Sequence) continue;
      if (reply->Type == static_cast<std::uint8_t>(PacketType::Acknowledgement)) return true;
      refused = reply->Type == static_cast<std::uint8_t>(PacketType::NegativeAcknowledgement);
    }
    core_->Count(&ChannelCounters::Failed);
  }
  return false;
}

void TVConnComm::HandlePacket(std::span<const std::uint8_t> packet, const IpxAddress& sender) {
  if (link_.Closing()) return;
  const std::optional<PacketHeader> header = DecodeHeader(packet);
  // Packets from a node the link calls local are dropped.
  if (!header || link_.IsLocal(sender.Node)) {
    core_->Count(&ChannelCounters::Dropped);
    return;
  }
  // UnacknowledgedData is delivered without an answer, and the handler's result is ignored.
  if (header->Type == static_cast<std::uint8_t>(PacketType::UnacknowledgedData)) {
    CallReceiveEvent(packet, sender);
    core_->Count(&ChannelCounters::Accepted);
    return;
  }
  if (header->Type != static_cast<std::uint8_t>(PacketType::Data)) return;
  // A repeat of the last accepted sequence means the sender missed the acknowledgement; it is
  // acknowledged again but not delivered twice.
  if (core_->IsLastAccepted(header->Sequence)) {
    Acknowledge(header->Sequence, header->LinkId, PacketType::Acknowledgement);
    core_->Count(&ChannelCounters::Duplicates);
    return;
  }
  bool taken = false;
  try {
    taken = CallReceiveEvent(packet, sender);
  } catch (const std::exception&) {
    taken = false;
  }
  if (taken) {
    core_->NoteAccepted(header->Sequence);
    Acknowledge(header->Sequence, header->LinkId, PacketType::Acknowledgement);
    core_->Count(&ChannelCounters::Accepted);
    return;
  }
  // The delay holds this receive worker too, and spaces out the peer's resends.
  stop_.SleepFor(std::chrono::milliseconds(link_.Timing().NegativeAckDelayMs));
  Acknowledge(header->Sequence, header->LinkId, PacketType::NegativeAcknowledgement);
  core_->Count(&ChannelCounters::Failed);
}

void TVConnComm::Acknowledge(std::uint16_t sequence, std::uint32_t linkId, PacketType type) {
  const std::optional<IpxAddress> requester = core_->Requester();
  // With no requester address nothing can be answered; the failure is counted.
  if (!requester) {
    core_->Count(&ChannelCounters::Failed);
    return;
  }
  const auto reply = EncodeReply({sequence, linkId, static_cast<std::uint8_t>(type), core_->PeerChannel.load()});
  link_.Send(core_->Id, reply, *requester);
}

}  // namespace kyt::console
