/*
 * Emulates the box behind one State, shared by the FakeUsbBox and every handle from Open and
 * guarded by one mutex and condition variable. Write counts each command by its first byte and
 * lets State::Answer queue replies on the read pipes. Read waits until its pipe has data, the
 * handle closes or the box is unplugged. The test controls take the same mutex and notify, so a
 * test thread and reader threads see one state.
 */
#include "platform/fake/fake_usb_box.h"

#include <algorithm>

namespace kyt::platform {
namespace {

// Every reply and input record is Record bytes long, an input batch holds BatchRecords records,
// and each input record carries up to Chunk slots.
constexpr std::size_t Record = 64;
constexpr std::size_t BatchRecords = 11;
constexpr std::size_t Chunk = 59;
constexpr std::uint8_t HelloCommand = 2;
constexpr std::uint8_t InputRequest = 5;

// Little-endian: 0x0102 stored at 3 gives bytes 0x02 then 0x01.
void PutU16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

struct FakeUsbBox::State {
  explicit State(Identity identity) : Box(std::move(identity)) {}

  const Identity Box;
  mutable std::mutex Mutex;
  mutable std::condition_variable Changed;
  bool AnswersHello = true;
  bool Plugged = true;
  std::map<std::uint8_t, std::deque<Command>> Pipes;  // by pipe number
  std::array<Universe, 4> InputSlots{};
  std::array<std::uint8_t, 4> InputLevels{};
  std::uint8_t OutOfStepRecords = 0;
  std::map<std::uint8_t, std::size_t> Counts;
  std::map<std::uint8_t, Command> Last;
  int Closes = 0;

  // Called with the mutex held.
  void Answer(const Command& command) {
    // A hello gets three replies on pipe 1 in fixed order. An input request names its port in byte
    // 2, and ports from 4 up are ignored.
    if (command.empty()) return;
    if (command[0] == HelloCommand && AnswersHello) {
      Pipes[1].push_back(HelloReply());
      Pipes[1].push_back(IdentityReply());
      Pipes[1].push_back(ExtraIdentityReply());
    } else if (command[0] == InputRequest && command.size() >= 3 && command[2] < 4) {
      QueueInput(command[2]);
    }
  }

  // With four ports, ports 0-1 use pipe 3 and ports 2-3 pipe 5; with two, port 0 uses pipe 3 and
  // any other port pipe 5.
  std::uint8_t InputPipe(std::uint8_t port) const {
    if (Box.TwoPorts) return port == 0 ? 3 : 5;
    return port < 2 ? 3 : 5;
  }

  static Command HelloReply() {
    Command reply(Record, 0);
    reply[0] = 2;
    reply[2] = 0x5A;  // hello byte
    PutU16(reply, 3, 0x0102);
    reply[5] = 7;
    return reply;
  }

  Command IdentityReply() const {
    Command reply(Record, 0);
    reply[0] = 9;
    PutU16(reply, 5, Box.ManufacturerId);
    PutU16(reply, 7, Box.ProductId);
    PutU16(reply, 9, Box.Revision);
    PutU32(reply, 13, Box.Serial[0]);
    PutU32(reply, 17, Box.Serial[1]);
    // The name starts at byte 23 and is cut to 40 bytes, so the last byte of the record stays
    // zero.
    const std::size_t length = std::min(Box.Name.size(), Record - 24);
    std::copy_n(Box.Name.begin(), length, reply.begin() + 23);
    return reply;
  }

  static Command ExtraIdentityReply() {
    Command reply(Record, 0);
    reply[0] = 9;
    reply[2] = 64;
    for (std::size_t i = 0; i < 32; ++i) reply[4 + i] = static_cast<std::uint8_t>(i + 1);
    return reply;
  }

  // Nine records carry the universe, after the records out of step; empty ones fill the batch. The
  // records pushed out of the batch by those out of step follow record by record.
  void QueueInput(std::uint8_t port) {
    std::vector<Command> records;
    // Records out of step carry the highest level: a reader that keeps them reports it.
    for (std::size_t r = 0; r < OutOfStepRecords; ++r) records.push_back(InputRecord(port, 0xFF, Chunk, Chunk, 0xEE));
    // Nine records cover the 512 slots, starting at 0, 59, …, 472; the last record holds 512 - 472
    // = 40 slots.
    for (std::size_t first = 0; first < 512; first += Chunk) {
      Command record = InputRecord(port, InputLevels[port], first, std::min(Chunk, 512 - first), 0);
      // record[4] holds the count, so at most 59 slots land from byte 5, ending within the 64-byte
      // record.
      std::copy_n(InputSlots[port].begin() + static_cast<std::ptrdiff_t>(first), record[4], record.begin() + 5);
      records.push_back(std::move(record));
    }
    while (records.size() < BatchRecords + OutOfStepRecords) records.emplace_back(Record, 0);
    Command batch;
    for (std::size_t r = 0; r < BatchRecords; ++r) batch.insert(batch.end(), records[r].begin(), records[r].end());
    auto& pipe = Pipes[InputPipe(port)];
    pipe.push_back(std::move(batch));
    for (std::size_t r = BatchRecords; r < records.size(); ++r) pipe.push_back(records[r]);
  }

  static Command InputRecord(std::uint8_t port, std::uint8_t level, std::size_t first, std::size_t count,
                             std::uint8_t fill) {
    Command record(Record, fill);
    record[0] = port;
    record[1] = level;
    // Slot 472 (0x1D8) is stored as 0xD8, 0x01.
    record[2] = static_cast<std::uint8_t>(first);
    record[3] = static_cast<std::uint8_t>(first >> 8);
    record[4] = static_cast<std::uint8_t>(count);
    return record;
  }
};

class FakeUsbBox::Handle final : public UsbPipeDevice {
 public:
  explicit Handle(std::shared_ptr<State> state) : state_(std::move(state)) {}
  // Close ignores repeated calls, so each handle counts once in Closes and wakes the readers
  // blocked on it.
  ~Handle() override { Close(); }

  UsbTransfer Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds) override {
    std::lock_guard lock(state_->Mutex);
    // Writes to a closed handle or an unplugged box are neither counted nor answered, and empty
    // writes succeed uncounted.
    if (closed_ || !state_->Plugged) return {UsbTransferStatus::Gone, 0};
    Command command(bytes.begin(), bytes.end());
    if (!command.empty()) {
      ++state_->Counts[command[0]];
      state_->Last[command[0]] = command;
    }
    state_->Answer(command);
    state_->Changed.notify_all();
    return {UsbTransferStatus::Done, bytes.size()};
  }

  UsbTransfer Read(UsbInPipe pipe, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    std::unique_lock lock(state_->Mutex);
    auto& queue = state_->Pipes[static_cast<std::uint8_t>(pipe)];
    // Returns early on data, close or unplug, and otherwise at the timeout. Gone takes precedence
    // over queued data.
    state_->Changed.wait_for(lock, timeout, [&] { return closed_ || !state_->Plugged || !queue.empty(); });
    if (closed_ || !state_->Plugged) return {UsbTransferStatus::Gone, 0};
    if (queue.empty()) return {UsbTransferStatus::TimedOut, 0};
    // A transfer takes what fits; the rest of a longer reply waits for the next read.
    Command& next = queue.front();
    const std::size_t length = std::min(buffer.size(), next.size());
    std::copy_n(next.begin(), length, buffer.begin());
    if (length == next.size()) {
      queue.pop_front();
    } else {
      // Example: a 704-byte batch read into 512 bytes returns 512 and leaves 192 bytes at the
      // front of the pipe.
      next.erase(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(length));
    }
    return {UsbTransferStatus::Done, length};
  }

  void Close() override {
    std::lock_guard lock(state_->Mutex);
    if (closed_) return;
    closed_ = true;
    ++state_->Closes;
    state_->Changed.notify_all();
  }

 private:
  std::shared_ptr<State> state_;
  bool closed_ = false;  // guarded by the state's mutex
};

FakeUsbBox::FakeUsbBox(Identity identity) : state_(std::make_shared<State>(std::move(identity))) {}

FakeUsbBox::~FakeUsbBox() = default;

// The handle holds its own reference to State, so it keeps working after the FakeUsbBox is
// destroyed.
std::unique_ptr<UsbPipeDevice> FakeUsbBox::Open() { return std::make_unique<Handle>(state_); }

void FakeUsbBox::SetAnswersHello(bool on) {
  std::lock_guard lock(state_->Mutex);
  state_->AnswersHello = on;
}

void FakeUsbBox::SetInput(std::uint8_t port, const Universe& slots, std::uint8_t level) {
  std::lock_guard lock(state_->Mutex);
  // at() throws std::out_of_range for a port from 4 up.
  state_->InputSlots.at(port) = slots;
  state_->InputLevels.at(port) = level;
}

void FakeUsbBox::SetOutOfStepRecords(std::uint8_t count) {
  std::lock_guard lock(state_->Mutex);
  state_->OutOfStepRecords = count;
}

void FakeUsbBox::QueueMidi(const std::vector<std::uint8_t>& bytes) {
  std::lock_guard lock(state_->Mutex);
  Command reply(Record, 0);
  reply[0] = 8;
  // The payload is cut to 61 bytes so that its length byte and data fit in one record.
  reply[2] = static_cast<std::uint8_t>(std::min(bytes.size(), Record - 3));
  std::copy_n(bytes.begin(), reply[2], reply.begin() + 3);
  state_->Pipes[1].push_back(std::move(reply));
  state_->Changed.notify_all();
}

void FakeUsbBox::Unplug() {
  std::lock_guard lock(state_->Mutex);
  state_->Plugged = false;
  // Queued replies are dropped, so they do not survive a replug.
  state_->Pipes.clear();
  state_->Changed.notify_all();
}

void FakeUsbBox::Plug() {
  std::lock_guard lock(state_->Mutex);
  state_->Plugged = true;
}

std::size_t FakeUsbBox::CountOf(std::uint8_t type) const {
  std::lock_guard lock(state_->Mutex);
  const auto found = state_->Counts.find(type);
  return found == state_->Counts.end() ? 0 : found->second;
}

FakeUsbBox::Command FakeUsbBox::LastOf(std::uint8_t type) const {
  std::lock_guard lock(state_->Mutex);
  const auto found = state_->Last.find(type);
  return found == state_->Last.end() ? Command{} : found->second;
}

bool FakeUsbBox::WaitForCount(std::uint8_t type, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->Mutex);
  return state_->Changed.wait_for(lock, timeout, [&] {
    const auto found = state_->Counts.find(type);
    return found != state_->Counts.end() && found->second >= count;
  });
}

int FakeUsbBox::Closes() const {
  std::lock_guard lock(state_->Mutex);
  return state_->Closes;
}

}  // namespace kyt::platform
