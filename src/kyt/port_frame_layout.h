#pragma once
// What a node's setup frame shows for one port, worked out from what the node last reported: which
// boxes and panels are visible, their labels, the ranges and positions of the up-downs, and the
// values a step of an up-down sends. The frame only applies it, so the rules can be checked
// without widgets.
#include <cstdint>
#include <string>

#include "kyt/kyt_box.h"

namespace kyt {

struct TPortFrameLayout {
  std::uint8_t Protocol = 0;  // as protocol-dependent decisions read it
  std::uint8_t Mode = 0;

  bool OutputBoxVisible = false;  // "DMX Output Source:", for DMX Out
  bool InputBoxVisible = false;   // "Distribute as", for DMX In and the pipe mode
  bool SetupVisible = false;      // the protocol's setup box with subnet and universe
  std::string SetupCaption;       // the protocol's output name + " Setup"
  bool PatchVisible = false;
  bool TerminationVisible = false;
  bool TerminationChecked = false;

  bool SubnetVisible = false;
  std::string SubnetLabel;
  std::int32_t SubnetOffset = 0;  // 1 where the protocol counts its subnet from one
  std::int32_t SubnetMin = 0;
  std::int32_t SubnetMax = 0;
  std::int32_t SubnetPosition = 0;

  bool UniverseVisible = false;
  std::string UniverseLabel;
  std::int32_t UniverseMax = 1;  // the lowest position is always 1: the universe is shown one-based
  std::int32_t UniversePosition = 1;

  // AVAB IPX outputs may address a channel offset instead of a universe, with a size.
  bool OffsetModeVisible = false;
  bool OffsetModeChecked = false;
  bool SizeVisible = false;
  std::int32_t SizePosition = 0;

  // The pool protocol's choice between multicast and unicast, on firmware that supports it.
  bool UnicastVisible = false;
  bool UnicastOn = false;
  std::string UnicastText;  // the unicast address, or "Multicast"
};

// The layout of a port of the node (an index the node has).
TPortFrameLayout PortFrameLayout(const TKytBox& node, int port);

// The subnet and universe values an up-down position stands for.
inline std::uint16_t SubnetOfPosition(const TPortFrameLayout& layout, std::int32_t position) {
  return static_cast<std::uint16_t>(position - layout.SubnetOffset);
}
inline std::uint16_t UniverseOfPosition(std::int32_t position) { return static_cast<std::uint16_t>(position - 1); }

// Firmware above this version can send a pool input to one address instead of the group.
inline constexpr std::uint32_t KytFirmwareWithUnicast = 0x01050700;

}  // namespace kyt
