#pragma once
// MIDI devices through RtMidi: the ALSA sequencer when the system has one, else a running JACK
// server, or the one API asked for. Without either, the lists are empty and Unavailable() says why.
#include <optional>
#include <string>
#include <string_view>

#include "platform/midi_backend.h"

namespace kyt::platform {

enum class MidiApiChoice { Automatic, Alsa, Jack };

// "alsa" or "jack"; none for another text.
std::optional<MidiApiChoice> ParseMidiApiChoice(std::string_view text);

class RtMidiBackend final : public MidiBackend {
 public:
  // clientName names this program's ports in the MIDI system.
  explicit RtMidiBackend(MidiApiChoice choice, std::string clientName);
  ~RtMidiBackend() override;

  std::string Unavailable() const override { return unavailable_; }
  std::string ApiName() const override;
  std::vector<std::string> InputNames() override;
  std::vector<std::string> OutputNames() override;
  MidiOpened<MidiOutput> OpenOutput(std::uint32_t index) override;
  MidiOpened<MidiInput> OpenInput(std::uint32_t index, ReceiveHandler handler) override;

 private:
  int api_;  // an RtMidi::Api; kept as int so that RtMidi stays out of this header
  std::string clientName_;
  std::string unavailable_;
};

}  // namespace kyt::platform
