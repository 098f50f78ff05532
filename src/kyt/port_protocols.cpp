/*
 * Looks up a port's protocol and mode numbers in two constant tables indexed by those numbers.
 * Names, subnet labels and limits all come from those tables. Any number past the end of a table
 * gives an empty name or a limit of 0. The choice lists offer only names that are non-empty and
 * carry no "*" at either end.
 */
#include "kyt/port_protocols.h"

#include <array>

namespace kyt {
namespace {

// One row per protocol, holding the name and subnet label for each direction and the highest
// subnet and universe values.
struct ProtocolInfo {
  std::string_view OutputName;
  std::string_view InputName;
  std::string_view OutputSubnetLabel;
  std::string_view InputSubnetLabel;
  std::uint16_t HighestSubnet;
  std::uint16_t HighestUniverse;
};

// Row i is protocol number i, and the array holds exactly ProtocolCount rows. An input name of "*"
// keeps the protocol out of the input list. An empty label means the protocol has no subnet field.
constexpr std::array<ProtocolInfo, ProtocolCount> Protocols{{
    {"--------", "--------", "", "", 255, 511},
    {"Internal DMX Controller*", "*", "", "", 255, 511},
    {"VornNet DMX Pool", "VornNet DMX Pool", "Group", "Group", 255, 255},
    {"From VornNet Node*", "*", "", "", 255, 511},
    {"Art-Net", "Art-Net", "SubNet", "SubNet", 15, 15},
    {"Horizon Wyg-Output", "*", "", "", 0, 511},
    {"Compulite", "Compulite", "VC", "VC", 15, 15},
    {"AVAB IPX", "*", "Net#", "Group", 9, 11},
    {"Pathport", "*", "", "", 0, 31},
    {"ShowNet", "ShowNet", "Slot/512", "Slot/512", 31, 511},
    {"Hydra network", "*", "Net#", "Net#", 9, 7},
    {"Multi Protocol Patch*", "*", "", "", 255, 511},
    {"Thru from the other port", "*", "", "", 255, 511},
    {"VornNet IPX", "VornNet IPX", "Group", "Group", 255, 255},
    {"Streaming ACN", "Streaming ACN", "", "", 255, 65535},
    {"ColorNet", "ColorNet", "", "", 255, 511},
}};

// Index is the mode number. A leading "*" keeps the two MIDI modes out of the choices.
constexpr std::array<std::string_view, 6> Modes{"Disabled", "DMX Out", "DMX In", "*MIDI Out", "*MIDI In",
                                                "Pipe other port"};

// The empty check must come first, because front() and back() on an empty view are undefined.
bool Offered(std::string_view name) { return !name.empty() && name.back() != '*' && name.front() != '*'; }

}  // namespace

std::string_view ProtocolName(std::uint8_t protocol, bool output) {
  if (protocol >= ProtocolCount) return {};
  return output ? Protocols[protocol].OutputName : Protocols[protocol].InputName;
}

std::string_view SubnetLabel(std::uint8_t protocol, bool output) {
  if (protocol >= ProtocolCount) return {};
  return output ? Protocols[protocol].OutputSubnetLabel : Protocols[protocol].InputSubnetLabel;
}

std::uint16_t HighestSubnet(std::uint8_t protocol) {
  return protocol < ProtocolCount ? Protocols[protocol].HighestSubnet : 0;
}

std::uint16_t HighestUniverse(std::uint8_t protocol, bool offsetMode) {
  // The offset-mode case is tested before the table, so AVAB IPX (7) gives 6144 in offset mode and
  // 11 otherwise.
  if (protocol == AvabIpxProtocol && offsetMode) return AvabOffsetModeMaxUniverse;
  return protocol < ProtocolCount ? Protocols[protocol].HighestUniverse : 0;
}

// These are the three protocols whose output names end in "*".
bool IsUnsupportedOutput(std::uint8_t protocol) { return protocol == 1 || protocol == 3 || protocol == 11; }

std::string_view ModeName(std::uint8_t mode) { return mode < Modes.size() ? Modes[mode] : std::string_view(); }

std::vector<TKytChoice> ModeChoices() {
  std::vector<TKytChoice> choices;
  for (std::uint8_t mode = 0; mode < Modes.size(); ++mode)
    if (Offered(Modes[mode])) choices.push_back({std::string(Modes[mode]), mode});
  return choices;
}

std::vector<TKytChoice> ProtocolChoices(bool output) {
  std::vector<TKytChoice> choices;
  for (std::uint8_t protocol = 0; protocol < ProtocolCount; ++protocol) {
    const std::string_view name = ProtocolName(protocol, output);
    // Only the output list decides between names for protocols 1, 3 and 11. For inputs, the
    // offered numbers are 0, 2, 4, 6, 9, 13, 14 and 15.
    if (Offered(name)) choices.push_back({std::string(name), protocol});
  }
  return choices;
}

}  // namespace kyt
