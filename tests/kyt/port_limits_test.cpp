// The one rule for the values a node port accepts, shared by the node objects and kytctl.
#include "kyt/port_limits.h"

#include <gtest/gtest.h>

#include "kyt/port_protocols.h"

namespace kyt {
namespace {

// The protocol numbers 4 and 9 carry the names "Art-Net" and "ShowNet", as the refusal texts below
// show.
constexpr std::uint8_t ArtNet = 4;
constexpr std::uint8_t ShowNet = 9;

// Each refusal quotes the setting, the value given and the highest value allowed for the protocol.
// A negative universe is refused with the same "above" wording as a value that is too high. An
// AVAB port in offset mode allows universes up to 6144, not the 11 of its plain mode. Mode 257 is
// refused rather than read as its low byte 1, which would be DMX Out. Protocols whose names end in
// '*' are refused by name.
TEST(PortLimits, EachSettingIsCheckedAgainstThePortsProtocolAndMode) {
  const TPortLimitState artNetOut{pmDmxOut, ArtNet, false};
  const TPortLimitState avabOffset{pmDmxOut, AvabIpxProtocol, true};
  const TPortLimitState avabIn{pmDmxIn, AvabIpxProtocol, false};
  const struct {
    TPortSetting Setting;
    std::int64_t Value;
    TPortLimitState Port;
    const char* Refusal;  // empty: accepted
  } cases[] = {
      {TPortSetting::Universe, 15, artNetOut, ""},
      {TPortSetting::Universe, 16, artNetOut, "universe 16 is above 15 for Art-Net"},
      {TPortSetting::Universe, -1, artNetOut, "universe -1 is above 15 for Art-Net"},
      {TPortSetting::Universe, 512, {pmDmxOut, ShowNet, false}, "universe 512 is above 511 for ShowNet"},
      // In offset mode the universe field holds a channel offset.
      {TPortSetting::Universe, 6144, avabOffset, ""},
      {TPortSetting::Universe, 6145, avabOffset, "universe 6145 is above 6144 for AVAB IPX"},
      {TPortSetting::Subnet, 15, artNetOut, ""},
      {TPortSetting::Subnet, 16, artNetOut, "subnet 16 is above 15 for Art-Net"},
      // The name is the one of the port's direction.
      {TPortSetting::Subnet, 10, avabIn, "subnet 10 is above 9 for *"},
      {TPortSetting::Size, 512, artNetOut, ""},
      {TPortSetting::Size, 513, artNetOut, "size 513 is above 512"},
      {TPortSetting::Protocol, ShowNet, artNetOut, ""},
      {TPortSetting::Protocol, 1, artNetOut, "the node cannot use Internal DMX Controller*"},
      {TPortSetting::Protocol, 11, avabIn, "the node cannot use Multi Protocol Patch*"},
      {TPortSetting::Protocol, 16, artNetOut, "no protocol has the number 16"},
      {TPortSetting::Mode, pmPipeOtherPort, artNetOut, ""},
      {TPortSetting::Mode, 6, artNetOut, "no mode has the number 6"},
      {TPortSetting::Mode, 257, artNetOut, "no mode has the number 257"},
  };
  for (const auto& c : cases) {
    // The trace prints the setting as its enum number with the value, for example "0=16".
    SCOPED_TRACE(std::to_string(static_cast<int>(c.Setting)) + "=" + std::to_string(c.Value));
    EXPECT_EQ(PortSettingRefusal(c.Setting, c.Value, c.Port), c.Refusal);
  }
}

}  // namespace
}  // namespace kyt
