#pragma once
// `kytctl dmx ...` as a program: its command line, real sockets on the Qt event loop, and the exit
// status of the command.
#include <string>
#include <vector>

namespace kyt::ctl {

// args as after the program name, starting with "dmx".
int DmxMain(int argc, char** argv, const std::vector<std::string>& args);

}  // namespace kyt::ctl
