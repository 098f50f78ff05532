// libFuzzer target for the command lines of kytctl (its node, DMX, MIDI and console commands),
// kytsim and consolesim: the input is split at zero bytes into arguments. A command line is either
// taken or refused with a reason; the node set of a taken kytsim command line has as many nodes as
// it asks for.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console_commands.h"
#include "console_sim_options.h"
#include "ctl_options.h"
#include "dmx_options.h"
#include "midi_options.h"
#include "sim_options.h"
#include "sub_command_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> arguments;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    arguments.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  if (size == 0) arguments.clear();

  const ctl::ParseResult ctl = ctl::ParseCommandLine(arguments);
  if (!ctl.Parsed && ctl.Error.empty()) __builtin_trap();
  const ctl::DmxParseResult dmx = ctl::ParseDmxCommandLine(arguments);
  if (dmx.Parsed ? dmx.Parsed->Offset + dmx.Parsed->Count > 512 : dmx.Error.empty()) __builtin_trap();
  const ctl::MidiParseResult midi = ctl::ParseMidiCommandLine(arguments);
  if (!midi.Parsed && midi.Error.empty()) __builtin_trap();

  try {
    const ctl::ConsoleListOptions console = ctl::ParseConsoleCommandLine(arguments);
    if (console.Seconds < 1) __builtin_trap();
  } catch (const ctl::OptionFailure& failure) {
    if (failure.Message.empty()) __builtin_trap();
  }

  const std::vector<std::string_view> simArguments(arguments.begin(), arguments.end());
  const auto consoles = consolesim::ParseConsoleSimOptions(simArguments);
  if (const auto* reason = std::get_if<std::string>(&consoles); reason && reason->empty()) __builtin_trap();
  const auto sim = sim::ParseSimOptions(simArguments);
  if (const auto* reason = std::get_if<std::string>(&sim)) {
    if (reason->empty()) __builtin_trap();
  } else if (const auto& options = std::get<sim::SimOptions>(sim); options.NodeCount() <= 64) {
    if (sim::BuildNodeConfigs(options).size() != static_cast<std::size_t>(options.NodeCount())) __builtin_trap();
  }
  return 0;
}
