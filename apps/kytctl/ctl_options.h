#pragma once
// The command line of kytctl: a sub-command and its options, checked before anything is sent.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kyt/mac_address.h"
#include "platform/ipv4_address.h"

namespace kyt::ctl {

enum class Verb { Discover, Watch, SetIp, Identify, Name, Leds, WebAdmin, Port, Export, Import, Help, Version };

// One port field change requested with `kytctl port`, in the order they are applied.
struct PortChanges {
  int Port = 0;  // 0-based
  std::optional<std::uint8_t> Mode;
  std::optional<std::uint8_t> Protocol;
  std::optional<bool> OffsetMode;
  std::optional<std::uint16_t> Subnet;
  std::optional<std::uint16_t> Universe;
  std::optional<std::uint16_t> Size;
  std::optional<bool> Termination;
  std::optional<std::optional<platform::Ipv4Address>> Unicast;  // none inside: unicast off
  bool Empty() const {
    return !Mode && !Protocol && !OffsetMode && !Subnet && !Universe && !Size && !Termination && !Unicast;
  }
};

struct Options {
  Verb Command = Verb::Help;
  std::optional<std::string> Interface;  // an interface's name or address, as typed
  std::optional<std::size_t> MaxNodes;  // nodes heard on the network that are listed; none: the default
  int TimeoutMs = 5000;
  // discover: by default it listens one status period and a margin; Seconds fixes a longer window.
  // watch: how long it prints events; none: until interrupted
  std::optional<int> Seconds;
  int PeriodMs = 1000;  // how often the nodes send their status
  bool Json = false;
  std::vector<platform::Ipv4Address> Poll;
  // node commands; import: the one node that takes the document's only node, when HasMac
  MacAddress Mac{};
  bool HasMac = false;
  // export: the nodes to export (none: every node heard)
  std::vector<MacAddress> Macs;
  // import
  std::string File;
  bool DryRun = false;  // print the plan only
  bool Yes = false;     // apply without asking
  platform::Ipv4Address Ip;
  platform::Ipv4Address Mask{255, 255, 255, 0};
  std::uint8_t Dhcp = 2;
  std::string Text;    // name
  bool Force = false;  // name: send it even when the wire changes it
  bool On = false;     // leds on, webadmin disable
  PortChanges Changes;
};

// The options, or a one-line reason why the command line is wrong. Mode and protocol names are
// resolved here (protocol names from the list of the port's new mode when one is given, otherwise
// from either list).
struct ParseResult {
  std::optional<Options> Parsed;
  std::string Error;
};
ParseResult ParseCommandLine(const std::vector<std::string>& args);

std::string UsageText();

}  // namespace kyt::ctl
