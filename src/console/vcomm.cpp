/*
 * Runs one channel: the socket's ready handler, on the socket's thread, packs each datagram behind
 * a RecordHead into the received_ mailbox without waiting. The receive worker's pass takes one
 * record out, trims it to the slot size and hands it to HandlePacket, which by default calls the
 * bound receive event under eventMutex_. Sends go straight to the link with the channel id and the
 * peer address kept in the shared core. Stopping sets stop_ and posts an empty record, so a
 * waiting worker wakes before it is destroyed.
 */
#include "console/vcomm.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace kyt::console {
namespace {

// What precedes the packet bytes in a receive mailbox slot.
struct RecordHead {
  // Bytes of packet that follow the head; 0 in the wake record that StopWorkers posts.
  std::uint32_t Length = 0;
  IpxAddress Sender;
};

}  // namespace

// Each mailbox slot holds the head plus a full slot, so any packet the socket accepts fits whole;
// for example, SlotSize 512 gives slots of sizeof(RecordHead)+512 bytes. workerRecord_ takes
// record_'s size so a taken slot always fits.
TVComm::TVComm(ConsoleLink& link, Settings settings)
    : link_(link),
      core_(std::make_shared<ChannelCore>(link.NewChannelId(), settings.PeerNode.value_or(kBroadcastNode),
                                          settings.ChannelNumber)),
      receiveWaitMs_(link.Timing().ReceiveWaitMs),
      name_(settings.Name.substr(0, kMaxNameLength)),
      slotSize_(settings.SlotSize),
      socket_(link.Sockets(), link.Interface(), link.Numbers(), link.Clock(), settings.SlotSize),
      received_(kReceiveSlots, true, static_cast<std::int32_t>(sizeof(RecordHead) + settings.SlotSize)),
      record_(sizeof(RecordHead) + settings.SlotSize),
      workerRecord_(record_.size()) {
  // Network 0, the peer node (the broadcast node when none was given) and the destination socket.
  core_->SetPeer({0, core_->PeerNode, settings.DestinationSocket});
  socket_.Open(settings.FixedSocket, settings.Broadcast);
  socket_.SetDatagramReadyHandler([this] { TakeWaitingDatagrams(); });
  link_.Register(*this, core_);
}

TVComm::~TVComm() {
  // Workers end before the link forgets the channel, so no pass still running sends under an id
  // the link no longer lists.
  StopWorkers();
  link_.Unregister(core_->Id);
}

void TVComm::StopWorkers() {
  stop_.Set();
  // An empty record wakes a receive worker waiting for a packet; it then sees the stop and ends.
  // When the box is full the worker is not waiting.
  const RecordHead wake{};
  std::memcpy(record_.data(), &wake, sizeof wake);
  received_.TryPut(record_.data());
  // reset on a worker that never started does nothing, so this also holds for a channel without a
  // handler.
  receiveWorker_.reset();
}

std::unique_ptr<TVThread> TVComm::MakeWorker(const std::string& suffix, std::function<void()> pass) {
  TVThread::Settings settings;
  // For example, name "Conn1" with ".AutoReceive" gives the thread name "Conn1.AutoReceive".
  settings.ThreadName = name_ + suffix;
  settings.Work = std::move(pass);
  return std::make_unique<TVThread>(std::move(settings));
}

void TVComm::SetReceiveEvent(ReceiveEvent event) {
  {
    std::lock_guard lock(eventMutex_);
    receiveEvent_ = std::move(event);
  }
  // Binding a second handler starts no second worker, since StartReceiveWorker makes one only
  // while none exists.
  StartReceiveWorker();
}

void TVComm::StartReceiveWorker() {
  // With the socket closed no worker is made, and a later call can still make one.
  if (socket_.Opened() && !receiveWorker_) receiveWorker_ = MakeWorker(".AutoReceive", [this] { ReceivePass(); });
}

bool TVComm::PassMayRun(RunGate& gate) {
  const int stopCheckMs = link_.Timing().StopCheckMs;
  // While the link closes, the pass pauses up to one stop check instead of spinning, then returns
  // without work.
  if (link_.Closing()) {
    stop_.SleepFor(std::chrono::milliseconds(stopCheckMs));
    return false;
  }
  return gate.WaitOpen(stopCheckMs);
}

void TVComm::SendNow(std::span<const std::uint8_t> packet) { link_.Send(core_->Id, packet, core_->Peer()); }

void TVComm::SendTo(std::span<const std::uint8_t> packet, const IpxNode& node, std::uint16_t socket) {
  IpxAddress destination = core_->Peer();
  destination.Node = node;
  // Only the node and, when given, the socket change; the network stays the peer's.
  if (socket != 0) destination.Socket = socket;
  link_.Send(core_->Id, packet, destination);
}

void TVComm::TakeWaitingDatagrams() {
  // Each datagram lands straight behind the head of the slot being filled.
  const std::span<std::uint8_t> payload = std::span(record_).subspan(sizeof(RecordHead));
  RecordHead head;
  while (const auto received = socket_.Receive(payload)) {
    // Datagrams that come while the link closes are still read, emptying the socket, but are not
    // queued.
    if (link_.Closing()) continue;
    head.Length = static_cast<std::uint32_t>(received->Length);
    head.Sender = received->Sender;
    std::memcpy(record_.data(), &head, sizeof head);
    // Never waits: the main thread must not stall behind a busy worker.
    if (!received_.TryPut(record_.data())) core_->Count(&ChannelCounters::Dropped);
  }
}

void TVComm::ReceivePass() {
  if (!PassMayRun(receiveGate_)) return;
  std::vector<std::uint8_t>& record = workerRecord_;
  // A stop seen after a take drops the record taken, such as the empty wake record.
  if (!TakeMail(received_, record.data(), receiveWaitMs_, stop_, receiveWaitMs_) || stop_.IsSet()) return;
  RecordHead head;
  std::memcpy(&head, record.data(), sizeof head);
  // Keeps the span inside the slot; for example, a head Length of 700 with SlotSize 512 delivers
  // 512 bytes.
  const std::size_t length = std::min<std::size_t>(head.Length, slotSize_);
  HandlePacket(std::span(record).subspan(sizeof head, length), head.Sender);
}

void TVComm::HandlePacket(std::span<const std::uint8_t> packet, const IpxAddress& sender) {
  CallReceiveEvent(packet, sender);
}

bool TVComm::CallReceiveEvent(std::span<const std::uint8_t> packet, const IpxAddress& sender) {
  std::lock_guard lock(eventMutex_);
  // False when no handler is bound; the lock makes SetReceiveEvent wait for a running handler to
  // return.
  return receiveEvent_ && receiveEvent_(packet, sender);
}

}  // namespace kyt::console
