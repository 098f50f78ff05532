/*
 * Parses the arguments of `console list` and prints what a TTambloNetworks holds, either as a JSON
 * document with the consoles nested in their networks or as a fixed-width table with one row per
 * console. Both outputs go through RowOf, which copies each console's number, name, node, role,
 * state and counters into a ConsoleRow. Both also use the sum helpers, which add the data and
 * command counters into one figure each.
 */
#include "console_commands.h"

#include <iomanip>

#include "platform/json_text.h"
#include "sub_command_options.h"

namespace kyt::ctl {

using platform::JsonString;

namespace {

// Upper bound of --seconds, one hour; the lower bound is 1.
constexpr int kMaxSeconds = 3600;

// One console as both printers show it; Network is already text, so in JSON it is written unquoted
// as a number.
struct ConsoleRow {
  std::string Network;
  std::string Name;
  std::string Node;
  std::string Role;
  bool Connected = false;
  TWOXConnection::Counters Counters;
};

// The braces fill ConsoleRow by position, so a field added to the struct must be added at the same
// place here.
ConsoleRow RowOf(TTambloConn& console) {
  return {std::to_string(console.NetworkNumber()), console.GetName(), console::NodeText(console.PeerNode()),
          TTambloConn::RoleText(console.Role()), console.IsConnected(), console.GetCounters()};
}

// Each total adds data and command counters, e.g. 120 accepted data packets and 3 accepted
// commands print as 123.
std::uint64_t Accepted(const TWOXConnection::Counters& c) { return c.Data.Accepted + c.Commands.Accepted; }
std::uint64_t Duplicates(const TWOXConnection::Counters& c) { return c.Data.Duplicates + c.Commands.Duplicates; }
std::uint64_t Failed(const TWOXConnection::Counters& c) { return c.Data.Failed + c.Commands.Failed; }

void PrintJson(const TTambloNetworks& networks, std::ostream& out) {
  out << "{\"networks\":[";
  for (std::int32_t index = 0; index < networks.SubCount(); ++index) {
    // Children of other types are skipped without output.
    auto* network = dynamic_cast<TTambloNetwork*>(networks.SubAt(index));
    if (!network) continue;
    // The number is widened to int so the stream writes it as digits.
    out << (index ? "," : "") << "{\"number\":" << int{network->NetworkNumber()}
        << ",\"name\":" << JsonString(network->GetName()) << ",\"consoles\":[";
    for (std::int32_t at = 0; at < network->SubCount(); ++at) {
      auto* console = dynamic_cast<TTambloConn*>(network->SubAt(at));
      if (!console) continue;
      const ConsoleRow row = RowOf(*console);
      out << (at ? "," : "") << "{\"name\":" << JsonString(row.Name) << ",\"node\":" << JsonString(row.Node)
          << ",\"network\":" << row.Network << ",\"role\":" << JsonString(row.Role)
          << ",\"connected\":" << (row.Connected ? "true" : "false") << ",\"accepted\":" << Accepted(row.Counters)
          << ",\"duplicates\":" << Duplicates(row.Counters) << ",\"failed\":" << Failed(row.Counters)
          << ",\"streams\":" << row.Counters.StreamsCompleted << "}";
    }
    out << "]}";
  }
  out << "]}\n";
}

}  // namespace

// args[0] is "console" and args[1] must be list; the struct's Seconds of 5 is passed as the value
// for when --seconds is absent.
ConsoleListOptions ParseConsoleCommandLine(const std::vector<std::string>& args) {
  if (args.size() < 2 || args[1] != "list") throw OptionFailure{"console: expected the verb list (see --help)"};
  const SubCommandOptions read(args, {"--seconds", "--json", "--interface"});
  ConsoleListOptions options;
  options.Seconds = static_cast<int>(read.Number("--seconds", 1, kMaxSeconds, options.Seconds));
  options.Json = read.Has("--json");
  if (read.Has("--interface")) options.InterfaceText = read.Text("--interface");
  return options;
}

std::string ConsoleUsageText() {
  return R"(  console list [--seconds S] [--json]                 listen on the console networks, switch every
                                                      console heard on for S seconds (default 5), then
                                                      list the networks and consoles with their role,
                                                      state and packet and stream counters
)";
}

void PrintConsoles(const TTambloNetworks& networks, bool json, std::ostream& out) {
  if (json) {
    PrintJson(networks, out);
    return;
  }
  // Left-aligned columns; a value longer than its width is not cut and pushes the rest of its row
  // right.
  out << std::left << std::setw(8) << "NETWORK" << std::setw(26) << "NAME" << std::setw(14) << "NODE"
      << std::setw(8) << "ROLE" << std::setw(10) << "CONNECTED" << std::setw(10) << "ACCEPTED" << std::setw(11)
      << "DUPLICATES" << std::setw(8) << "FAILED" << "STREAMS\n";
  for (TTambloConn* console : networks.Consoles()) {
    const ConsoleRow row = RowOf(*console);
    out << std::setw(8) << row.Network << std::setw(26) << row.Name << std::setw(14) << row.Node << std::setw(8)
        << row.Role << std::setw(10) << (row.Connected ? "yes" : "no") << std::setw(10) << Accepted(row.Counters)
        << std::setw(11) << Duplicates(row.Counters) << std::setw(8) << Failed(row.Counters)
        << row.Counters.StreamsCompleted << "\n";
  }
}

}  // namespace kyt::ctl
