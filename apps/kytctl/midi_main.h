#pragma once
// `kytctl midi ...` as a program: its command line, the system's MIDI devices through RtMidi, input
// handed over on the Qt event loop, and the exit status of the command.
#include <string>
#include <vector>

namespace kyt::ctl {

// args as after the program name, starting with "midi".
int MidiMain(int argc, char** argv, const std::vector<std::string>& args);

}  // namespace kyt::ctl
