#pragma once
// MIDI devices in memory for tests: the test names the inputs and outputs, makes opens fail with a
// chosen error, reads what each output was sent and delivers messages to an open input from any
// thread, as the library's thread would.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/midi_backend.h"

namespace kyt::platform {

class FakeMidiBackend final : public MidiBackend {
 public:
  FakeMidiBackend();
  ~FakeMidiBackend() override;

  void SetInputNames(std::vector<std::string> names) { inputNames_ = std::move(names); }
  void SetOutputNames(std::vector<std::string> names) { outputNames_ = std::move(names); }
  void SetUnavailable(std::string reason) { unavailable_ = std::move(reason); }
  // The next opens fail with the error, one per entry, before anything else is checked.
  void FailNextOpen(MidiOpenError error) { failures_.push_back(error); }

  // Every message sent to the output of that index since the start, oldest first.
  std::vector<std::vector<std::uint8_t>> Sent(std::uint32_t outputIndex) const;
  // Hands the message to the open input of that index, on the calling thread; false when that input
  // is not open. Blocks while the input is being closed, as a library's thread would.
  bool Deliver(std::uint32_t inputIndex, std::span<const std::uint8_t> message);
  bool InputOpen(std::uint32_t inputIndex) const;
  bool OutputOpen(std::uint32_t outputIndex) const;

  std::string Unavailable() const override { return unavailable_; }
  std::string ApiName() const override { return unavailable_.empty() ? "fake" : ""; }
  std::vector<std::string> InputNames() override;
  std::vector<std::string> OutputNames() override;
  MidiOpened<MidiOutput> OpenOutput(std::uint32_t index) override;
  MidiOpened<MidiInput> OpenInput(std::uint32_t index, ReceiveHandler handler) override;

 private:
  class Output;
  class Input;
  // What the ports share with the backend; they may outlive it.
  struct Devices {
    mutable std::mutex Mutex;
    std::map<std::uint32_t, std::vector<std::vector<std::uint8_t>>> Sent;
    std::map<std::uint32_t, ReceiveHandler> Handlers;  // of the open inputs
    std::map<std::uint32_t, bool> OpenOutputs;
  };
  template <typename T>
  MidiOpened<T> Refusal(std::uint32_t index, std::size_t count, bool taken);

  std::vector<std::string> inputNames_;
  std::vector<std::string> outputNames_;
  std::string unavailable_;
  std::vector<MidiOpenError> failures_;
  std::shared_ptr<Devices> devices_;
};

}  // namespace kyt::platform
