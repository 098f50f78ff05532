#pragma once
// MIDI devices as the MIDI ports use them: list the inputs and outputs, open one by its index,
// send whole messages to an output, and receive whole messages from an input through a callback.
// Production uses RtMidi (ALSA sequencer or JACK); tests use an in-memory fake.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kyt::platform {

// Why an open failed, in the numbering the MIDI ports show in their captions.
enum class MidiOpenError : std::int32_t {
  None = 0,
  BadDeviceId = 2,       // no device has that index
  Allocated = 4,         // the device is taken by another program
  NoMemory = 7,          // the system could not allocate or lock memory for it
  InvalidParameter = 11,
  Failed = -1,           // the library raised an error while opening
};

class MidiOutput {
 public:
  virtual ~MidiOutput() = default;
  // Sends one complete message; false when the library refused it.
  virtual bool Send(std::span<const std::uint8_t> message) = 0;
};

// An open input. Destroying it stops the callbacks: when the destructor returns, no callback runs
// or will run.
class MidiInput {
 public:
  virtual ~MidiInput() = default;
};

// The opened port, or why there is none.
template <typename T>
struct MidiOpened {
  std::unique_ptr<T> Port;
  MidiOpenError Error = MidiOpenError::None;
  std::string Reason;  // one line, empty on success
};

class MidiBackend {
 public:
  // Called with each complete message on the library's own thread, never on the main thread.
  using ReceiveHandler = std::function<void(std::span<const std::uint8_t> message)>;

  virtual ~MidiBackend() = default;

  // Empty while the backend can reach MIDI devices; otherwise one line saying why not (the lists are
  // then empty and every open fails).
  virtual std::string Unavailable() const = 0;
  // The system's name of the library and API in use ("ALSA sequencer", "JACK"); empty when none.
  virtual std::string ApiName() const = 0;

  // Device names in the order of their indexes.
  virtual std::vector<std::string> InputNames() = 0;
  virtual std::vector<std::string> OutputNames() = 0;

  virtual MidiOpened<MidiOutput> OpenOutput(std::uint32_t index) = 0;
  // The handler must be callable from another thread until the returned input is destroyed.
  virtual MidiOpened<MidiInput> OpenInput(std::uint32_t index, ReceiveHandler handler) = 0;
};

}  // namespace kyt::platform
