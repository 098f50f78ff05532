/*
 * Runs one console connection over two channels to the peer node: a data channel and a command
 * channel, both made from the console link found among the owners. Incoming data packets are
 * copied into fixed-size records in a mailbox; the data-receive worker takes them, passes plain
 * records to OnData and feeds stream chunks into the shared reassembly until a stream completes.
 * Outgoing streams are cut into chunks and placed in an outbox, which the stream-send worker
 * queues one by one, while commands and single data packets go straight to their channel. The two
 * channels' status is combined into one connected flag, told to OnStatus at once and to the main
 * thread through a posted task guarded by a weak pointer.
 */
#include "consoles/wox_connection.h"

#include <algorithm>
#include <array>

namespace kyt {
namespace {

using console::TVConnComm;

// Kinds whose data records are stream chunks.
constexpr std::array<std::uint16_t, 9> kStreamKinds{5, 6, 9, 12, 15, 16, 4100, 4101, 4102};

// Switching on takes a new number from one counter shared by every connection.
std::atomic<std::uint32_t> connectionNumbers{0};

// A linear search over the nine stream kinds; any other kind is delivered as a plain data record.
bool IsStreamKind(std::uint16_t kind) {
  return std::find(kStreamKinds.begin(), kStreamKinds.end(), kind) != kStreamKinds.end();
}

// The time atomics start at -1 for "never", so any negative value becomes an empty optional.
std::optional<std::int64_t> Known(std::int64_t ms) {
  if (ms < 0) return std::nullopt;
  return ms;
}

}  // namespace

TWOXConnection::TWOXConnection() = default;

// Stops the workers again in case BeforeDestruction did not run; resetting pointers that are
// already empty does nothing.
TWOXConnection::~TWOXConnection() { StopChannels(); }

void TWOXConnection::BeforeDestruction() {
  // The channels call SetChannelStatus, a virtual of this object: they stop while it is whole.
  StopChannels();
  TNetConnection::BeforeDestruction();
}

// The flag and the stop signal are set, and outbox waiters woken, before any worker is reset, so
// that a stream-send pass in wait_for or in its QueueSend loop sees shuttingDown_ and returns. The
// workers are reset before the channels and the mailbox they use, and the mailbox goes last.
void TWOXConnection::StopChannels() {
  shuttingDown_.store(true);
  stop_.Set();
  outboxChanged_.notify_all();
  streamWorker_.reset();
  dataWorker_.reset();
  command_.reset();
  data_.reset();
  dataMail_.reset();
}

console::ConsoleLink* TWOXConnection::Link() {
  // Walks up the owner chain and takes the link of the first owner that is a TConsoleLinkHost;
  // with none, the answer is null and switching on creates no channels.
  for (TVornObject* object = Owner(); object; object = object->Owner()) {
    if (auto* host = dynamic_cast<TConsoleLinkHost*>(object)) return host->ConsoleLinkOf();
  }
  return nullptr;
}

void TWOXConnection::SetWanted(bool wanted) {
  // Repeating the current value does nothing, so a connection number is drawn only on a real
  // switch-on.
  if (wanted_ == wanted) return;
  wanted_ = wanted;
  if (wanted) {
    // Pre-increment on the process-wide counter: the third switch-on across all connections gets
    // 3, and 0 is not handed out until the counter wraps.
    connectionNumber_ = ++connectionNumbers;
    // Channels from an earlier switch-on are only resumed through Pause; they are created once, on
    // the first switch-on that finds a link.
    if (data_ && command_) {
      data_->Pause();
      command_->Pause();
    } else if (console::ConsoleLink* link = Link()) {
      ActivateNetwork();
      CreateChannels(*link);
    }
  } else if (data_ && command_) {
    data_->Hold();
    command_->Hold();
    {
      std::lock_guard lock(outboxMutex_);
      outbox_.clear();
    }
    std::lock_guard lock(reassemblyMutex_);
    reassembly_.Clear();
  }
  // The change is announced with FK_Undefined whichever branch ran.
  FieldChanged(FK_Undefined, 0, false);
}

void TWOXConnection::CreateChannels(console::ConsoleLink& link) {
  // Clock, dispatcher and timing are noted before any channel or worker exists, because workers
  // and status callbacks read them without locks.
  clock_ = &link.Clock();
  dispatcher_ = &link.Dispatcher();
  timing_ = link.Timing();
  const std::string name = console::NodeText(peerNode_);

  TVConnComm::Settings data;
  data.Name = name + ".Data";
  data.SlotSize = console::kQueuedDataSize;
  data.SendSlots = kDataSendSlots;
  data.PeerNode = peerNode_;
  data.ChannelNumber = kDataChannel;
  // DataRecordArrived fills this mailbox and DataReceivePass drains it, one kDataRecordSize record
  // per slot.
  dataMail_ = std::make_unique<TVMailBox>(kDataMailSlots, true, static_cast<std::int32_t>(console::kDataRecordSize));
  console::ChannelStatusListener* listener = this;
  data_ = std::make_unique<TVConnComm>(link, data, listener);
  data_->SetReceiveEvent(
      [this](std::span<const std::uint8_t> packet, const console::IpxAddress&) { return DataRecordArrived(packet); });
  // The workers are made before either channel's StartAuto, so the consumers of records and chunks
  // exist before the channels connect.
  dataWorker_ = std::make_unique<TVThread>(TVThread::Settings{name + ".DataReceive", -1, [this] { DataReceivePass(); }});
  streamWorker_ = std::make_unique<TVThread>(TVThread::Settings{name + ".StreamSend", -1, [this] { StreamSendPass(); }});

  // The command settings copy the data settings, which keeps the peer node, and change only the
  // name, slot size, send slots and channel number.
  TVConnComm::Settings command = data;
  command.Name = name + ".Cmd";
  command.SlotSize = console::kCommandPacketSize;
  command.SendSlots = kCommandSendSlots;
  command.ChannelNumber = kCommandChannel;
  command_ = std::make_unique<TVConnComm>(link, command, listener);
  command_->SetReceiveEvent(
      [this](std::span<const std::uint8_t> packet, const console::IpxAddress&) { return CommandArrived(packet); });

  data_->StartAuto();
  command_->StartAuto();
}

void TWOXConnection::SetChannelStatus(const console::ChannelStatus& status) {
  // Once stopping has begun, channel status is ignored so that no task is posted for an object
  // being torn down.
  if (shuttingDown_.load()) return;
  (status.ChannelNumber == kDataChannel ? dataUp_ : commandUp_).store(status.Connected);
  const bool both = dataUp_.load() && commandUp_.load();
  // exchange returns the previous value, so TellStatus runs only when the combined state actually
  // flips.
  if (isConnected_.exchange(both) != both) TellStatus(both);
  const std::int64_t now = clock_ ? clock_->NowMs() : 0;
  // A connect request less than 1000 ms old counts as a fresh connect by the peer: its time is
  // recorded and true is told again even when the combined state did not change.
  if (status.LastConnectRequestMs && now - *status.LastConnectRequestMs < 1000) {
    lastConnectMs_.store(*status.LastConnectRequestMs);
    TellStatus(true);
  }
}

void TWOXConnection::TellStatus(bool connected) {
  // OnStatus runs at once on the reporting channel's thread; the status bit and ConnectionChanged
  // follow later on the main thread.
  if (events_.OnStatus) events_.OnStatus(*this, connected);
  dispatcher_->Post([weak = std::weak_ptr<int>(alive_), this] {
    // Objects are destroyed on the main thread: alive here means alive for the whole task.
    if (weak.expired()) return;
    // The task reads isConnected_ when it runs, not the value passed in, so a burst of flips
    // leaves the bit at the latest state.
    SetStatusBit(ST_1, isConnected_.load());
    ConnectionChanged();
  });
}

bool TWOXConnection::DataRecordArrived(std::span<const std::uint8_t> packet) {
  // Packets no longer than the record offset carry no record and are refused; a longer record part
  // is cut to kDataRecordSize, and a shorter one is padded with zeros.
  if (packet.size() <= console::kRecordOffset) return false;
  std::array<std::uint8_t, console::kDataRecordSize> record{};
  const auto from = packet.subspan(console::kRecordOffset);
  std::copy_n(from.begin(), std::min(from.size(), record.size()), record.begin());
  // The result of Put is the answer given back to the receive event.
  return dataMail_->Put(record.data(), 10);
}

bool TWOXConnection::CommandArrived(std::span<const std::uint8_t> packet) {
  const std::optional<console::Command> command = console::DecodeCommandPacket(packet);
  // Command packets that fail to decode are dropped without notice, and the event still answers
  // true.
  if (command && events_.OnCommand) events_.OnCommand(*this, *command);
  return true;
}

void TWOXConnection::DataReceivePass() {
  std::array<std::uint8_t, console::kDataRecordSize> record{};
  // Waits up to StopCheckMs for a record while watching stop_; when nothing is taken, the pass
  // returns without handling anything.
  if (!console::TakeMail(*dataMail_, record.data(), timing_.StopCheckMs, stop_, timing_.StopCheckMs)) return;
  HandleRecord(record);
}

void TWOXConnection::HandleRecord(std::span<const std::uint8_t> record) {
  const std::optional<console::DataRecord> decoded = console::DecodeDataRecord(record);
  if (!decoded) return;
  const std::uint16_t kind = decoded->Fields.Kind;
  // Non-stream kinds go straight to OnData; stream kinds carry chunks and never reach OnData.
  if (!IsStreamKind(kind)) {
    if (events_.OnData) events_.OnData(*this, *decoded);
    return;
  }
  const std::optional<console::StreamChunk> chunk = console::DecodeChunk(decoded->Payload);
  if (!chunk) return;
  std::optional<console::CompletedStream> completed;
  {
    std::lock_guard lock(reassemblyMutex_);
    // Add sets completed only when this chunk finishes a stream; the event is raised outside the
    // lock so a slow handler does not hold up reassembly.
    reassembly_.Add(*chunk, completed);
  }
  if (!completed) return;
  streamsCompleted_.fetch_add(1);
  // Type and time are updated only for completed streams, so GetLastobjtype sees streams and never
  // plain records.
  lastObjectType_.store(kind);
  lastObjectMs_.store(clock_->NowMs());
  if (events_.OnStream) events_.OnStream(*this, kind, *completed);
}

TWOXConnection::Counters TWOXConnection::GetCounters() const {
  Counters counters;
  // Before the first switch-on there are no channels, and their counters stay default.
  if (data_) counters.Data = data_->Counters();
  if (command_) counters.Commands = command_->Counters();
  counters.StreamsCompleted = streamsCompleted_.load();
  return counters;
}

std::optional<std::int64_t> TWOXConnection::LastObjectMs() const { return Known(lastObjectMs_.load()); }

std::optional<std::int64_t> TWOXConnection::LastConnectMs() const { return Known(lastConnectMs_.load()); }

// Example: last object at 10000 ms, now 12500 ms and seconds 3.0 give 2500 < 3000, so true; a
// different kind, no object yet or no clock gives false.
bool TWOXConnection::GetLastobjtype(std::uint16_t kind, double seconds) const {
  const std::optional<std::int64_t> at = LastObjectMs();
  if (!at || !clock_ || kind != lastObjectType_.load()) return false;
  return static_cast<double>(clock_->NowMs() - *at) < seconds * 1000.0;
}

// Queued packets are typed Data and immediate ones UnacknowledgedData; each header takes its
// channel's next sequence number.
console::PacketHeader TWOXConnection::NextHeader(console::TVConnComm& channel, bool queued) {
  const auto type = queued ? console::PacketType::Data : console::PacketType::UnacknowledgedData;
  return {channel.NextSequence(), channel.LinkId(), static_cast<std::uint8_t>(type), channel.PeerChannel(),
          channel.OwnNode()};
}

bool TWOXConnection::SendOn(console::TVConnComm* channel, std::span<const std::uint8_t> packet, bool queued) {
  // Queued sends make kQueueAttempts tries of kQueueTimeoutMs each and report the outcome;
  // immediate sends always report true.
  if (queued) return channel->QueueSend(packet, kQueueAttempts, kQueueTimeoutMs);
  channel->SendNow(packet);
  return true;
}

bool TWOXConnection::SendCommand(std::uint32_t command, std::uint16_t value1, std::uint16_t value2,
                                 std::uint32_t value3, bool queued) {
  // The checks come before encoding, so NextSequence is not called for a packet that is never
  // sent.
  if (!command_ || !command_->Connected() || command_->PeerChannel() == 0) return false;
  const auto packet = console::EncodeCommandPacket(NextHeader(*command_, queued), {command, value1, value2, value3});
  return SendOn(command_.get(), packet, queued);
}

bool TWOXConnection::SendData(std::uint32_t objectId, std::uint16_t kind, std::uint16_t extra,
                              std::span<const std::uint8_t> payload, bool queued) {
  if (!data_ || !data_->Connected() || data_->PeerChannel() == 0) return false;
  // Queued packets are encoded at kQueuedDataSize; immediate ones are passed size 0.
  const auto packet = console::EncodeDataPacket(NextHeader(*data_, queued), {objectId, kind, extra}, payload,
                                                queued ? console::kQueuedDataSize : 0);
  return SendOn(data_.get(), packet, queued);
}

bool TWOXConnection::SendString(std::uint32_t objectId, std::uint16_t kind, std::uint32_t value,
                                const std::string& text, std::uint16_t extra) {
  // Strings, like name pairs below, always go queued.
  return SendData(objectId, kind, extra, console::EncodeStringPayload(value, text), true);
}

bool TWOXConnection::SendGlobalPointer(std::uint32_t objectId, std::uint16_t kind, std::uint32_t value1,
                                       std::uint32_t value2, const std::string& first, const std::string& second,
                                       std::uint16_t value3, std::uint16_t extra) {
  return SendData(objectId, kind, extra, console::EncodeNamePair({value1, value2, value3, first, second}), true);
}

bool TWOXConnection::SendStream(std::uint16_t kind, std::uint16_t extra, std::span<const std::uint8_t> stream,
                                std::uint32_t objectId) {
  // An empty stream answers false and takes no stream id.
  if (stream.empty()) return false;
  // The id advances even when the channel is down, and skips 0 on wrap: after 65535 comes 1.
  if (++streamId_ == 0) streamId_ = 1;
  // With the data channel down, the stream is dropped yet true is answered, because it had
  // content.
  if (!data_ || !data_->Connected()) return true;
  const std::size_t count = console::ChunkCount(stream.size());
  std::lock_guard lock(outboxMutex_);
  for (std::size_t index = 0; index < count; ++index) {
    const std::size_t from = index * console::kChunkDataSize;
    // With 490-byte chunks, a 1000-byte stream gives pieces of 490, 490 and 20 bytes at offsets 0,
    // 490 and 980, and only the last is flagged final.
    const std::size_t length = std::min(console::kChunkDataSize, stream.size() - from);
    console::StreamChunk chunk{objectId, index + 1 == count, static_cast<std::uint16_t>(index), streamId_,
                               {stream.begin() + static_cast<std::ptrdiff_t>(from),
                                stream.begin() + static_cast<std::ptrdiff_t>(from + length)}};
    // All chunks go in under one lock, so chunks of two streams never interleave in the outbox.
    outbox_.push_back({kind, extra, objectId, console::EncodeChunk(chunk)});
  }
  outboxChanged_.notify_all();
  return true;
}

void TWOXConnection::StreamSendPass() {
  OutgoingChunk chunk;
  {
    std::unique_lock lock(outboxMutex_);
    // Wakes on a new chunk or a stop, or after StopCheckMs at the latest, so a stop is noticed
    // even without a notification.
    outboxChanged_.wait_for(lock, std::chrono::milliseconds(timing_.StopCheckMs),
                            [this] { return !outbox_.empty() || shuttingDown_.load(); });
    if (outbox_.empty() || shuttingDown_.load()) return;
    // One chunk per pass; the lock is released before sending so SendStream can keep appending
    // while this pass waits for room.
    chunk = outbox_.front();
    outbox_.pop_front();
  }
  // A stream goes out only while connected: once the link drops, the rest of it is dropped.
  if (!data_->Connected() || data_->PeerChannel() == 0) {
    std::lock_guard lock(outboxMutex_);
    outbox_.clear();
    return;
  }
  // The header, and with it the sequence number, is made once per chunk before the retry loop, so
  // every retry sends the same packet.
  const auto packet = console::EncodeDataPacket(NextHeader(*data_, true), {chunk.ObjectId, chunk.Kind, chunk.Extra},
                                                chunk.Payload, console::kQueuedDataSize);
  // Waits for room as long as the channel stays connected: the peer's acknowledgements make it.
  while (!shuttingDown_.load() && data_->Connected()) {
    // Each try waits at most StopCheckMs, so a stop or a lost link ends the loop within about that
    // time and the chunk is not sent.
    if (data_->QueueSend(packet, 1, timing_.StopCheckMs)) return;
  }
}

}  // namespace kyt
