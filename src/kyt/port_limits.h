#pragma once
// The one rule for the values a node port accepts, and why a value is refused. The node objects
// check edits with it, and kytctl checks a whole command with it before anything is sent.
#include <cstdint>
#include <string>

namespace kyt {

// The port settings whose values have limits.
enum class TPortSetting { Mode, Protocol, Subnet, Universe, Size };

// What the limits depend on: the port's mode and protocol (as protocol-dependent decisions read
// it, bit 7 cleared) and whether offset mode is on.
struct TPortLimitState {
  std::uint8_t Mode = 0;
  std::uint8_t Protocol = 0;
  bool OffsetMode = false;
};

// Why the value cannot be given to the setting of a port in that state, such as "universe 300 is
// above 15 for Art-Net"; empty when it can.
std::string PortSettingRefusal(TPortSetting setting, std::int64_t value, const TPortLimitState& port);

}  // namespace kyt
