/*
 * Decides whether a value may be given to one port setting and, if not, builds the message that
 * says why. Limits for subnet and universe come from the protocol tables and depend on the port's
 * protocol and offset mode. Mode, protocol and size are checked without the port's state.
 */
#include "kyt/port_limits.h"

#include "kyt/port_protocols.h"

namespace kyt {
namespace {

// The protocol's name in the list of the port's direction, as the refusals quote it.
std::string ProtocolNameFor(const TPortLimitState& port) {
  // Only DMX Out quotes the output list's name. Every other mode quotes the input name, including
  // Disabled and the pipe mode.
  return std::string(ProtocolName(port.Protocol, port.Mode == pmDmxOut));
}

// For example, "subnet", 20, 15 and "Art-Net" give "subnet 20 is above 15 for Art-Net".
std::string AboveHighest(const char* what, std::int64_t value, std::uint16_t highest, const std::string& protocol) {
  return std::string(what) + " " + std::to_string(value) + " is above " + std::to_string(highest) + " for " + protocol;
}

}  // namespace

// Each case answers on its own; an accepted value gives an empty string.
std::string PortSettingRefusal(TPortSetting setting, std::int64_t value, const TPortLimitState& port) {
  switch (setting) {
    case TPortSetting::Mode:
      // The value must fit in a byte and name a mode. For example, 6 passes the byte check, but
      // ModeName(6) is empty, so it is refused.
      if (value < 0 || value > 0xFF || ModeName(static_cast<std::uint8_t>(value)).empty())
        return "no mode has the number " + std::to_string(value);
      return {};
    case TPortSetting::Protocol:
      // A protocol is first checked against the table's 16 numbers. Numbers 1, 3 and 11 are then
      // refused, quoting their output name.
      if (value < 0 || value >= ProtocolCount) return "no protocol has the number " + std::to_string(value);
      if (IsUnsupportedOutput(static_cast<std::uint8_t>(value)))
        return "the node cannot use " + std::string(ProtocolName(static_cast<std::uint8_t>(value), true));
      return {};
    case TPortSetting::Subnet: {
      // The limit depends only on the port's protocol. For example, Art-Net (4) allows 0..15, and
      // ShowNet (9) allows 0..31.
      const std::uint16_t highest = HighestSubnet(port.Protocol);
      if (value < 0 || value > highest) return AboveHighest("subnet", value, highest, ProtocolNameFor(port));
      return {};
    }
    case TPortSetting::Universe: {
      // Offset mode raises the AVAB IPX limit from 11 to 6144. Every other protocol ignores
      // OffsetMode.
      const std::uint16_t highest = HighestUniverse(port.Protocol, port.OffsetMode);
      if (value < 0 || value > highest) return AboveHighest("universe", value, highest, ProtocolNameFor(port));
      return {};
    }
    case TPortSetting::Size:
      if (value < 0 || value > MaxPortSize) return "size " + std::to_string(value) + " is above 512";
      return {};
  }
  // Reached only for a setting value outside the enum; there is then nothing to refuse.
  return {};
}

}  // namespace kyt
