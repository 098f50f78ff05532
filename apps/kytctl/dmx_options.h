#pragma once
// The command line of `kytctl dmx send` and `kytctl dmx listen`, checked whole before any socket
// is opened, so that nothing is sent after a refusal.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ipv4_address.h"

namespace kyt::ctl {

enum class DmxVerb { Send, Listen };
enum class DmxProtocol { Pool, ShowNet, Pathport };

struct DmxOptions {
  DmxVerb Verb = DmxVerb::Send;
  DmxProtocol Protocol = DmxProtocol::Pool;
  std::optional<std::string> Interface;  // an interface's name or address, as typed
  // The pool names a universe by group and universe; ShowNet and Pathport by its flat address.
  std::uint8_t Group = 0;
  std::uint8_t Universe = 0;
  std::uint16_t Address = 0;
  // send
  std::uint16_t Offset = 0;  // the first slot of the levels, and of a pool slot run
  std::uint16_t Count = 512;
  std::optional<platform::Ipv4Address> Target;     // pool: this node instead of the group
  std::optional<platform::Ipv4Address> Broadcast;  // ShowNet: instead of the interface's broadcast address
  std::array<std::uint8_t, 512> Levels{};
  int Repeat = 1;
  int IntervalMs = 25;
  // listen
  int Seconds = 10;
  std::optional<int> Frames;
  bool Json = false;
};

struct DmxParseResult {
  std::optional<DmxOptions> Parsed;
  std::string Error;  // one line
};

// args as after the program name, starting with "dmx".
DmxParseResult ParseDmxCommandLine(const std::vector<std::string>& args);

std::string DmxUsageText();

const char* DmxProtocolName(DmxProtocol protocol);

}  // namespace kyt::ctl
