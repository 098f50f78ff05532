#pragma once
// consolesim's command line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/ipv4_address.h"
#include "simulator_options.h"

namespace kyt::consolesim {

// --help, --version, --log and --duration come from the options every simulator takes.
struct ConsoleSimOptions : simulator::SharedOptions {
  int Count = 1;
  platform::Ipv4Address BaseIp{127, 0, 2, 1};
  std::string NameTemplate = "Desk #";
  std::uint8_t Network = 1;
  std::uint8_t Role = 4;  // server
  std::int64_t IntervalMs = 1000;        // announcements
  std::size_t StreamSize = 100 * 1024;   // what a stream request or the stream timer sends
  std::int64_t StreamIntervalMs = 0;     // 0: streams only on request
};

std::variant<ConsoleSimOptions, std::string> ParseConsoleSimOptions(std::span<const std::string_view> arguments);
std::string ConsoleSimUsage();
// The name of console n (from 1): the template with '#' standing for n.
std::string ConsoleName(const std::string& nameTemplate, int number);

}  // namespace kyt::consolesim
