/*
 * Implements the in-memory MIDI backend. Port state lives in a shared Devices record guarded by
 * one mutex, so ports made by OpenOutput and OpenInput keep working after the backend is gone.
 * Each port removes its own entry when destroyed. Messages sent to an output pile up in Sent and
 * stay there after the output closes. Deliver calls an input's handler while holding that mutex.
 */
#include "platform/fake/fake_midi_backend.h"

namespace kyt::platform {

class FakeMidiBackend::Output final : public MidiOutput {
 public:
  Output(std::shared_ptr<Devices> devices, std::uint32_t index) : devices_(std::move(devices)), index_(index) {}
  ~Output() override {
    const std::lock_guard lock(devices_->Mutex);
    devices_->OpenOutputs.erase(index_);
  }
  bool Send(std::span<const std::uint8_t> message) override {
    const std::lock_guard lock(devices_->Mutex);
    // Records a copy of each message and always reports success.
    devices_->Sent[index_].emplace_back(message.begin(), message.end());
    return true;
  }

 private:
  std::shared_ptr<Devices> devices_;
  std::uint32_t index_;
};

class FakeMidiBackend::Input final : public MidiInput {
 public:
  Input(std::shared_ptr<Devices> devices, std::uint32_t index) : devices_(std::move(devices)), index_(index) {}
  // Waits for a delivery in progress: the handler is not called after this returns.
  ~Input() override {
    const std::lock_guard lock(devices_->Mutex);
    devices_->Handlers.erase(index_);
  }

 private:
  std::shared_ptr<Devices> devices_;
  std::uint32_t index_;
};

FakeMidiBackend::FakeMidiBackend() : devices_(std::make_shared<Devices>()) {}
FakeMidiBackend::~FakeMidiBackend() = default;

std::vector<std::string> FakeMidiBackend::InputNames() {
  // While unavailable the backend lists no devices, whatever names the test has set.
  return unavailable_.empty() ? inputNames_ : std::vector<std::string>{};
}

std::vector<std::string> FakeMidiBackend::OutputNames() {
  return unavailable_.empty() ? outputNames_ : std::vector<std::string>{};
}

template <typename T>
MidiOpened<T> FakeMidiBackend::Refusal(std::uint32_t index, std::size_t count, bool taken) {
  // Checks run in this order: a queued test failure (one consumed per open), then unavailability,
  // then the index range, then a device already open. For example, FailNextOpen(Allocated)
  // followed by OpenOutput(0) answers Allocated, and the next OpenOutput(0) succeeds if index 0
  // exists and is free.
  if (!failures_.empty()) {
    const MidiOpenError error = failures_.front();
    failures_.erase(failures_.begin());
    return {nullptr, error, "refused by the test"};
  }
  if (!unavailable_.empty()) return {nullptr, MidiOpenError::Failed, unavailable_};
  if (index >= count) return {nullptr, MidiOpenError::BadDeviceId, "no device has index " + std::to_string(index)};
  if (taken) return {nullptr, MidiOpenError::Allocated, "the device is open already"};
  // Returns a default result; the callers go on with the open when its Error is None.
  return {};
}

MidiOpened<MidiOutput> FakeMidiBackend::OpenOutput(std::uint32_t index) {
  const std::lock_guard lock(devices_->Mutex);
  MidiOpened<MidiOutput> opened = Refusal<MidiOutput>(index, outputNames_.size(), devices_->OpenOutputs.count(index) > 0);
  if (opened.Error != MidiOpenError::None) return opened;
  // The taken check and this marking happen under the same lock, so two opens of one index cannot
  // both pass.
  devices_->OpenOutputs[index] = true;
  opened.Port = std::make_unique<Output>(devices_, index);
  return opened;
}

MidiOpened<MidiInput> FakeMidiBackend::OpenInput(std::uint32_t index, ReceiveHandler handler) {
  const std::lock_guard lock(devices_->Mutex);
  MidiOpened<MidiInput> opened = Refusal<MidiInput>(index, inputNames_.size(), devices_->Handlers.count(index) > 0);
  if (opened.Error != MidiOpenError::None) return opened;
  devices_->Handlers[index] = std::move(handler);
  opened.Port = std::make_unique<Input>(devices_, index);
  return opened;
}

std::vector<std::vector<std::uint8_t>> FakeMidiBackend::Sent(std::uint32_t outputIndex) const {
  const std::lock_guard lock(devices_->Mutex);
  const auto it = devices_->Sent.find(outputIndex);
  return it == devices_->Sent.end() ? std::vector<std::vector<std::uint8_t>>{} : it->second;
}

bool FakeMidiBackend::Deliver(std::uint32_t inputIndex, std::span<const std::uint8_t> message) {
  const std::lock_guard lock(devices_->Mutex);
  const auto it = devices_->Handlers.find(inputIndex);
  if (it == devices_->Handlers.end()) return false;
  // The handler runs with the mutex held, so it must not call this backend's methods or destroy a
  // port, since those take the same mutex.
  it->second(message);
  return true;
}

bool FakeMidiBackend::InputOpen(std::uint32_t inputIndex) const {
  const std::lock_guard lock(devices_->Mutex);
  return devices_->Handlers.count(inputIndex) > 0;
}

bool FakeMidiBackend::OutputOpen(std::uint32_t outputIndex) const {
  const std::lock_guard lock(devices_->Mutex);
  return devices_->OpenOutputs.count(outputIndex) > 0;
}

}  // namespace kyt::platform
