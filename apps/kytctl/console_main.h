#pragma once
// `kytctl console ...` as a program: the console link on real sockets and the Qt event loop.
#include <string>
#include <vector>

namespace kyt::ctl {

// args as after the program name, starting with "console".
int ConsoleMain(int argc, char** argv, const std::vector<std::string>& args);

}  // namespace kyt::ctl
