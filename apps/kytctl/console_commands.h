#pragma once
// `kytctl console list [--seconds S] [--json]`: listens on the console networks, switches every
// console heard on, and after S seconds lists the networks and their consoles with their state and
// counters, as a table or JSON.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "consoles/tamblo_networks.h"

namespace kyt::ctl {

struct ConsoleListOptions {
  int Seconds = 5;
  bool Json = false;
  std::string InterfaceText;  // --interface, empty when not given
};

// Reads the arguments from "console" on; throws OptionFailure when they are not right.
ConsoleListOptions ParseConsoleCommandLine(const std::vector<std::string>& args);

std::string ConsoleUsageText();

// Lists what `networks` holds.
void PrintConsoles(const TTambloNetworks& networks, bool json, std::ostream& out);

}  // namespace kyt::ctl
