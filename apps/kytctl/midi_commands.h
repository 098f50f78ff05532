#pragma once
// Runs `kytctl midi list|mtc|listen` through the MIDI port objects the window uses, on whatever
// devices the session gives: RtMidi in the program, the fake backend in tests.
#include <functional>
#include <iosfwd>

#include "midi_options.h"

namespace kyt::platform {
class Dispatcher;
class MidiBackend;
}  // namespace kyt::platform

namespace kyt::ctl {

// Exit codes of the midi commands.
enum MidiExit { MidiExitOk = 0, MidiExitBadInput = 2, MidiExitNoPort = 3 };

struct MidiSession {
  platform::MidiBackend& Backend;
  platform::Dispatcher& Dispatcher;  // input reaches the port through it
  // Lets events run until the condition holds or timeoutMs has passed; answers the condition.
  std::function<bool(const std::function<bool()>& condition, int timeoutMs)> WaitUntil;
  std::ostream& Out;
  std::ostream& Err;
};

int RunMidiCommand(const MidiOptions& options, MidiSession& session);

}  // namespace kyt::ctl
