/*
 * Derives from a node's reported port record what the port's setup frame shows: which boxes and
 * fields are visible, their labels, ranges and positions. The mode decides the output or input
 * box, and the protocol with the output box decides setup, offset mode, subnet and universe. The
 * firmware decides unicast. Positions are on the operator's scale, shifted from stored values by
 * the offsets PortEditText also applies.
 */
#include "kyt/port_frame_layout.h"

#include <algorithm>
#include <initializer_list>

#include "kyt/port_protocols.h"

namespace kyt {
namespace {

constexpr std::uint8_t CompuliteProtocol = 6;
constexpr std::uint8_t ShowNetProtocol = 9;
constexpr std::uint8_t HydraProtocol = 10;
constexpr std::uint8_t PatchProtocol = 11;
constexpr std::uint8_t VornIpxProtocol = 13;

bool OneOf(std::uint8_t value, std::initializer_list<std::uint8_t> values) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

// The frame names the subnet field by what it means to the operator, more fully than the columns.
std::string FrameSubnetLabel(std::uint8_t protocol, std::uint8_t mode) {
  // AVAB IPX is the only protocol whose label depends on the mode: "Logical Net" for a DMX output
  // and "Group" otherwise.
  switch (protocol) {
    case PoolProtocol:
    case VornIpxProtocol:
      return "Group";
    case CompuliteProtocol:
      return "VC";
    case AvabIpxProtocol:
      return mode == pmDmxOut ? "Logical Net" : "Group";
    case ShowNetProtocol:
      return "Slot/512";
    case HydraProtocol:
      return "Hydra Net#";
    default:
      return "SubNet";
  }
}

std::string FrameUniverseLabel(std::uint8_t protocol, bool offsetMode) {
  if (protocol == CompuliteProtocol) return "Port";
  // PortFrameLayout passes offsetMode only for an AVAB IPX output with the flag set, so only there
  // does it give "Offset".
  if (protocol == ShowNetProtocol || offsetMode) return "Offset";
  return "Universe";
}

}  // namespace

TPortFrameLayout PortFrameLayout(const TKytBox& node, int port) {
  // The port must be a valid 0-based index into the node's ports.
  const TKytPortRecord& reported = node.Ports()[static_cast<std::size_t>(port)].Reported;
  TPortFrameLayout layout;
  const std::uint8_t p = node.ReportedProtocol(port);
  const std::uint8_t m = WithoutBit7(reported.Mode);
  layout.Protocol = p;
  layout.Mode = m;

  layout.OutputBoxVisible = m == pmDmxOut;
  layout.InputBoxVisible = m == pmDmxIn || m == pmPipeOtherPort;
  layout.SetupVisible = OneOf(p, {1, 2, 4, 5, 6, 7, 8, 9, 10, 13, 14, 15});
  layout.SetupCaption = std::string(ProtocolName(p, true)) + " Setup";
  layout.PatchVisible = p == PatchProtocol;
  // Termination follows the input box, so it shows for DMX input and pipe-other-port modes.
  layout.TerminationVisible = layout.InputBoxVisible;
  layout.TerminationChecked = reported.Termination != 0;

  // Offset mode only means something for an AVAB IPX output; elsewhere the node ignores the flag.
  layout.OffsetModeVisible = layout.OutputBoxVisible && p == AvabIpxProtocol;
  const bool offsetMode = layout.OffsetModeVisible && reported.OffsetMode != 0;
  layout.OffsetModeChecked = offsetMode;
  layout.SizeVisible = offsetMode;
  // The size position is set from the report even while the size field is hidden.
  layout.SizePosition = reported.Size;

  // Subnet and universe show for an output with a setup, or for any input.
  const bool valuesShown = (layout.OutputBoxVisible && layout.SetupVisible) || layout.InputBoxVisible;
  layout.SubnetVisible = valuesShown && OneOf(p, {2, 4, 6, 7, 9, 10, 13});
  layout.SubnetLabel = FrameSubnetLabel(p, m);
  // Compulite subnets are 1-based: reported 0 sits at position 1, and the range is 1 to
  // HighestSubnet + 1.
  layout.SubnetOffset = p == CompuliteProtocol ? 1 : 0;
  layout.SubnetMin = layout.SubnetOffset;
  layout.SubnetMax = HighestSubnet(p) + layout.SubnetOffset;
  layout.SubnetPosition = reported.Subnet + layout.SubnetOffset;

  layout.UniverseVisible = valuesShown && p != CompuliteProtocol;
  layout.UniverseLabel = FrameUniverseLabel(p, offsetMode);
  // The range follows offset mode: an offset of up to 6144 must not be cut to the universe range.
  layout.UniverseMax = HighestUniverse(p, offsetMode) + 1;
  // Universes are shown 1-based, so reported 0 sits at position 1.
  layout.UniversePosition = reported.Universe + 1;

  // Firmware must be strictly newer than KytFirmwareWithUnicast; equal firmware hides unicast.
  layout.UnicastVisible = layout.InputBoxVisible && p == PoolProtocol && node.Firmware() > KytFirmwareWithUnicast;
  layout.UnicastOn = reported.UnicastOn != 0;
  // The text follows the record even when the unicast field is hidden.
  layout.UnicastText = layout.UnicastOn ? reported.UnicastIp.ToString() : "Multicast";
  return layout;
}

}  // namespace kyt
