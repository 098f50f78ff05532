/*
 * Chooses an RtMidi API once, at construction. The ALSA sequencer is used when its device is
 * accessible and a probe client opens, otherwise a running JACK server, within the choice given;
 * if neither works, unavailable_ holds the reason. While unavailable_ is set, the name lists are
 * empty and every open fails. Each opened port gets its own ErrorSink as its RtMidi error
 * callback, so errors are collected instead of thrown or printed. Send reports failure when the
 * sink caught an error during the call.
 */
#include "platform/rtmidi/rtmidi_backend.h"

#include <jack/jack.h>
#include <unistd.h>

#include <RtMidi.h>

#include <exception>
#include <memory>
#include <mutex>
#include <utility>

namespace kyt::platform {
namespace {

constexpr const char* AlsaSequencerDevice = "/dev/snd/seq";

// Collects what RtMidi reports instead of letting it print or throw; callbacks may come from the
// library's input thread.
class ErrorSink {
 public:
  // Static, with the sink passed as void*, so it fits RtMidi's error callback. Warnings are
  // dropped, and only the latest error text is kept.
  static void Record(RtMidiError::Type type, const std::string& text, void* sink) {
    auto& self = *static_cast<ErrorSink*>(sink);
    const std::lock_guard lock(self.mutex_);
    if (type == RtMidiError::WARNING || type == RtMidiError::DEBUG_WARNING) return;
    self.text_ = text;
  }
  // The last error since the previous call, then forgets it.
  std::string Take() {
    const std::lock_guard lock(mutex_);
    // Returns the stored text and clears it in one step under the lock.
    return std::exchange(text_, std::string());
  }

 private:
  std::mutex mutex_;
  std::string text_;
};

// JACK speaks on stderr when no server runs; its errors reach the caller through RtMidi instead.
void Quiet(const char*) {}

bool JackServerRuns(const std::string& clientName) {
  // These JACK handlers are set for the whole process and stay in place after the probe.
  jack_set_error_function(Quiet);
  jack_set_info_function(Quiet);
  jack_status_t status{};
  // JackNoStartServer keeps the probe from launching a server; a client that opens is closed
  // straight away.
  jack_client_t* client = jack_client_open(clientName.c_str(), JackNoStartServer, &status);
  if (!client) return false;
  jack_client_close(client);
  return true;
}

// Empty when the ALSA sequencer opens, else why not.
std::string AlsaProblem(const std::string& clientName) {
  // Checks the device before building an RtMidi client, so the common missing-device case gets a
  // plain message.
  if (::access(AlsaSequencerDevice, R_OK | W_OK) != 0) return std::string("no ALSA sequencer (") + AlsaSequencerDevice + ")";
  try {
    // The probe client exists only to test opening the sequencer, and is discarded at once.
    RtMidiIn probe(RtMidi::LINUX_ALSA, clientName);
    return {};
  } catch (const RtMidiError& error) {
    return "the ALSA sequencer does not open: " + error.getMessage();
  }
}

class RtOutput final : public MidiOutput {
 public:
  explicit RtOutput(std::unique_ptr<RtMidiOut> out, std::unique_ptr<ErrorSink> sink)
      : sink_(std::move(sink)), out_(std::move(out)) {}
  bool Send(std::span<const std::uint8_t> message) override {
    out_->sendMessage(message.data(), message.size());
    // The send counts as successful only if no error was recorded since the last Take.
    return sink_->Take().empty();
  }

 private:
  std::unique_ptr<ErrorSink> sink_;  // outlives the port that reports to it
  std::unique_ptr<RtMidiOut> out_;
};

class RtInput final : public MidiInput {
 public:
  RtInput(std::unique_ptr<ErrorSink> sink, MidiBackend::ReceiveHandler handler)
      : sink_(std::move(sink)), handler_(std::move(handler)) {}
  // Closing the port and ending the client stop the library's thread before the handler goes.
  ~RtInput() override {
    if (in_) {
      in_->closePort();
      in_.reset();
    }
  }
  void Attach(std::unique_ptr<RtMidiIn> in) { in_ = std::move(in); }
  // Runs on the library's input thread with the RtInput pointer given to setCallback. Empty
  // messages are dropped.
  static void Receive(double, std::vector<unsigned char>* message, void* self) {
    if (message && !message->empty()) static_cast<RtInput*>(self)->handler_(*message);
  }

 private:
  std::unique_ptr<ErrorSink> sink_;
  MidiBackend::ReceiveHandler handler_;
  std::unique_ptr<RtMidiIn> in_;  // last: it goes first
};

// Uses a temporary port with a stack sink declared before it, so the port is destroyed first. Any
// RtMidiError leaves the list empty or partly filled.
template <typename Port>
std::vector<std::string> PortNames(RtMidi::Api api, const std::string& clientName) {
  std::vector<std::string> names;
  try {
    ErrorSink sink;
    Port port(api, clientName);
    port.setErrorCallback(&ErrorSink::Record, &sink);
    const unsigned count = port.getPortCount();
    for (unsigned i = 0; i < count; ++i) names.push_back(port.getPortName(i));
  } catch (const RtMidiError&) {
    // A system that cannot list has no ports to offer.
  }
  return names;
}

// Makes the port object with its sink, or says why not.
template <typename Port, typename Opened>
std::unique_ptr<Port> MakePort(RtMidi::Api api, const std::string& clientName, std::uint32_t index, ErrorSink& sink,
                               Opened& result) {
  // On failure it fills result and returns null. The sink is attached before getPortCount, so
  // errors while counting reach it.
  std::unique_ptr<Port> port;
  try {
    port = std::make_unique<Port>(api, clientName);
  } catch (const RtMidiError& error) {
    result = {nullptr, MidiOpenError::Failed, error.getMessage()};
    return nullptr;
  }
  port->setErrorCallback(&ErrorSink::Record, &sink);
  // With 3 ports, indexes 0 to 2 open; index 3 gives BadDeviceId.
  if (index >= port->getPortCount()) {
    result = {nullptr, MidiOpenError::BadDeviceId, "no device has index " + std::to_string(index)};
    return nullptr;
  }
  return port;
}

}  // namespace

std::optional<MidiApiChoice> ParseMidiApiChoice(std::string_view text) {
  if (text == "alsa") return MidiApiChoice::Alsa;
  if (text == "jack") return MidiApiChoice::Jack;
  return std::nullopt;
}

// Tracing Automatic with ALSA missing and no JACK server: unavailable_ becomes the ALSA reason
// followed by " and no JACK server runs". For Jack, the ALSA probe is skipped.
RtMidiBackend::RtMidiBackend(MidiApiChoice choice, std::string clientName)
    : api_(RtMidi::UNSPECIFIED), clientName_(std::move(clientName)) {
  std::string alsaProblem;
  if (choice != MidiApiChoice::Jack) {
    alsaProblem = AlsaProblem(clientName_);
    if (alsaProblem.empty()) {
      api_ = RtMidi::LINUX_ALSA;
      return;
    }
  }
  if (choice != MidiApiChoice::Alsa) {
    if (JackServerRuns(clientName_)) {
      api_ = RtMidi::UNIX_JACK;
      return;
    }
  }
  switch (choice) {
    case MidiApiChoice::Alsa: unavailable_ = alsaProblem; break;
    case MidiApiChoice::Jack: unavailable_ = "no JACK server runs"; break;
    case MidiApiChoice::Automatic: unavailable_ = alsaProblem + " and no JACK server runs"; break;
  }
}

RtMidiBackend::~RtMidiBackend() = default;

std::string RtMidiBackend::ApiName() const {
  switch (api_) {
    case RtMidi::LINUX_ALSA: return "ALSA sequencer";
    case RtMidi::UNIX_JACK: return "JACK";
    default: return {};
  }
}

std::vector<std::string> RtMidiBackend::InputNames() {
  if (!unavailable_.empty()) return {};
  // api_ is stored as an int, so it is cast back to RtMidi::Api for each call.
  return PortNames<RtMidiIn>(static_cast<RtMidi::Api>(api_), clientName_);
}

std::vector<std::string> RtMidiBackend::OutputNames() {
  if (!unavailable_.empty()) return {};
  return PortNames<RtMidiOut>(static_cast<RtMidi::Api>(api_), clientName_);
}

MidiOpened<MidiOutput> RtMidiBackend::OpenOutput(std::uint32_t index) {
  MidiOpened<MidiOutput> result;
  if (!unavailable_.empty()) return {nullptr, MidiOpenError::Failed, unavailable_};
  auto sink = std::make_unique<ErrorSink>();
  std::unique_ptr<RtMidiOut> out = MakePort<RtMidiOut>(static_cast<RtMidi::Api>(api_), clientName_, index, *sink, result);
  if (!out) return result;
  out->openPort(index, clientName_ + " out");
  // The failure text comes from the sink, which recorded the error instead of RtMidi throwing it.
  if (!out->isPortOpen()) return {nullptr, MidiOpenError::Failed, sink->Take()};
  result.Port = std::make_unique<RtOutput>(std::move(out), std::move(sink));
  return result;
}

MidiOpened<MidiInput> RtMidiBackend::OpenInput(std::uint32_t index, ReceiveHandler handler) {
  MidiOpened<MidiInput> result;
  if (!unavailable_.empty()) return {nullptr, MidiOpenError::Failed, unavailable_};
  auto sink = std::make_unique<ErrorSink>();
  // Keeps a reference, because the sink is moved into the RtInput on the next line.
  ErrorSink& errors = *sink;
  // The RtInput is made before the port, so its address can serve as the callback context.
  auto input = std::make_unique<RtInput>(std::move(sink), std::move(handler));
  std::unique_ptr<RtMidiIn> in = MakePort<RtMidiIn>(static_cast<RtMidi::Api>(api_), clientName_, index, errors, result);
  if (!in) return result;
  // Time code and system exclusive messages are wanted; active sensing is not.
  in->ignoreTypes(false, false, true);
  // The callback is set before openPort, so no message can arrive while there is no handler.
  in->setCallback(&RtInput::Receive, input.get());
  in->openPort(index, clientName_ + " in");
  // On failure the port was never attached, so it is destroyed when this function returns.
  if (!in->isPortOpen()) return {nullptr, MidiOpenError::Failed, errors.Take()};
  input->Attach(std::move(in));
  result.Port = std::move(input);
  return result;
}

}  // namespace kyt::platform
