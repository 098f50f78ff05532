#pragma once
// The command line of `kytctl midi list|mtc|listen`, checked whole before any port is opened.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi/midi_time_code.h"

namespace kyt::ctl {

enum class MidiVerb { List, Mtc, Listen };

struct MidiOptions {
  MidiVerb Verb = MidiVerb::List;
  std::string Api;   // "alsa", "jack", or empty: the ALSA sequencer when there is one, else JACK
  bool Json = false;
  std::string Port;  // mtc: part of an output's name; listen: of an input's
  // mtc
  TMidiTimeCode Time;  // with its rate code
  int Repeat = 1;
  int IntervalMs = 25;
  // listen
  int Seconds = 10;
};

struct MidiParseResult {
  std::optional<MidiOptions> Parsed;
  std::string Error;  // one line
};

// args as after the program name, starting with "midi".
MidiParseResult ParseMidiCommandLine(const std::vector<std::string>& args);

std::string MidiUsageText();

}  // namespace kyt::ctl
