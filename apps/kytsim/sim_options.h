#pragma once
// The simulator's command line, and the node set it describes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "simulated_node.h"
#include "simulator_options.h"

namespace kyt::sim {

// Settings of one port number, given to every node that has that port.
struct PortPreset {
  int PortIndex = 0;  // 0-based
  std::uint8_t Mode = 0;
  std::uint8_t Protocol = 0;
  std::uint8_t Subnet = 0;
  std::uint16_t Universe = 0;
};

// --help, --version, --log and --duration come from the options every simulator takes.
struct SimOptions : simulator::SharedOptions {
  int Kyt2_10 = 0;
  int Kyt2_10_100 = 0;
  int Kyt8 = 0;
  int Uninitialized = 0;
  Ipv4Address BaseIp{127, 0, 1, 1};
  std::uint32_t Firmware = 0x01050400;
  std::string NameTemplate = "Sim #";
  std::vector<PortPreset> Ports;
  std::int64_t IntervalMs = 1000;
  bool IgnoreCommands = false;  // the nodes hear (and log) commands but never take them
  std::vector<std::uint8_t> DmxLevels;  // what DMX In ports send, from slot 1; empty: a moving pattern
  std::int64_t DmxIntervalMs = 25;
  std::optional<std::string> Interface;  // an interface's name or address, as typed

  int NodeCount() const { return Kyt2_10 + Kyt2_10_100 + Kyt8 + Uninitialized; }
};

// The options, or the reason they are refused.
std::variant<SimOptions, std::string> ParseSimOptions(std::span<const std::string_view> arguments);

std::string SimUsage();

// The nodes in command-line order of the models (KYT2-10, KYT2-10/100, KYT8, uninitialised),
// numbered from 1. Node n sends from BaseIp + n - 1 and has the MAC 02:4B:59:MM:hh:ll, where MM
// tells the model (0x10 for the KYT2-10, as a real one has) and hh:ll is n.
std::vector<NodeConfig> BuildNodeConfigs(const SimOptions& options);

}  // namespace kyt::sim
