// What a port's protocol and mode numbers mean: names per direction, subnet labels and limits.
#include "kyt/port_protocols.h"

#include <gtest/gtest.h>

namespace kyt {
namespace {

// One row for each protocol number: its names for output and input, its subnet label for each
// direction, and its highest subnet and universe outside offset mode.
struct ProtocolCase {
  std::uint8_t Protocol;
  const char* OutputName;
  const char* InputName;
  const char* OutputLabel;
  const char* InputLabel;
  std::uint16_t HighestSubnet;
  std::uint16_t HighestUniverse;
};

TEST(PortProtocols, NamesLabelsAndLimits) {
  // The rows skip some numbers. Protocol 16 lies past the table and gives empty names and labels
  // and limits of 0. A bare "*" as an input name belongs to protocols whose input is starred.
  for (const ProtocolCase c : {
           ProtocolCase{0, "--------", "--------", "", "", 255, 511},
           ProtocolCase{1, "Internal DMX Controller*", "*", "", "", 255, 511},
           ProtocolCase{2, "VornNet DMX Pool", "VornNet DMX Pool", "Group", "Group", 255, 255},
           ProtocolCase{4, "Art-Net", "Art-Net", "SubNet", "SubNet", 15, 15},
           ProtocolCase{5, "Horizon Wyg-Output", "*", "", "", 0, 511},
           ProtocolCase{6, "Compulite", "Compulite", "VC", "VC", 15, 15},
           ProtocolCase{7, "AVAB IPX", "*", "Net#", "Group", 9, 11},
           ProtocolCase{8, "Pathport", "*", "", "", 0, 31},
           ProtocolCase{9, "ShowNet", "ShowNet", "Slot/512", "Slot/512", 31, 511},
           ProtocolCase{10, "Hydra network", "*", "Net#", "Net#", 9, 7},
           ProtocolCase{14, "Streaming ACN", "Streaming ACN", "", "", 255, 65535},
           ProtocolCase{16, "", "", "", "", 0, 0},
       }) {
    // int{} makes the trace print the protocol as a number and not as a character.
    SCOPED_TRACE(int{c.Protocol});
    EXPECT_EQ(ProtocolName(c.Protocol, true), c.OutputName);
    EXPECT_EQ(ProtocolName(c.Protocol, false), c.InputName);
    EXPECT_EQ(SubnetLabel(c.Protocol, true), c.OutputLabel);
    EXPECT_EQ(SubnetLabel(c.Protocol, false), c.InputLabel);
    EXPECT_EQ(HighestSubnet(c.Protocol), c.HighestSubnet);
    EXPECT_EQ(HighestUniverse(c.Protocol, false), c.HighestUniverse);
  }
}

// The offset flag raises the highest universe only for AVAB IPX, to 6144. Art-Net keeps its 15
// with the flag set.
TEST(PortProtocols, OnlyAvabIpxHasAnOffsetRange) {
  EXPECT_EQ(HighestUniverse(AvabIpxProtocol, true), 6144);
  EXPECT_EQ(HighestUniverse(4, true), 15);
}

TEST(PortProtocols, UnsupportedOutputsAreExactlyThoseMarked) {
  // Every protocol number below ProtocolCount is checked, and name.back() relies on each of those
  // output names being non-empty.
  for (std::uint8_t protocol = 0; protocol < ProtocolCount; ++protocol) {
    SCOPED_TRACE(int{protocol});
    const std::string_view name = ProtocolName(protocol, true);
    EXPECT_EQ(IsUnsupportedOutput(protocol), name.back() == '*');
  }
}

// Joins each choice's text and value as "Text=Value", so one comparison checks both the labels and
// the numbers behind them.
std::vector<std::string> Texts(const std::vector<TKytChoice>& choices) {
  std::vector<std::string> texts;
  for (const TKytChoice& choice : choices) texts.push_back(choice.Text + "=" + std::to_string(choice.Value));
  return texts;
}

// The starred modes 3 and 4 and the starred protocols 1 and 11 are left out. The remaining choices
// keep their own numbers, so a choice's place in the list is not its value: "Pipe other port" is
// fourth yet has the value 5.
TEST(PortProtocols, ChoicesLeaveOutStarredNames) {
  EXPECT_EQ(Texts(ModeChoices()),
            (std::vector<std::string>{"Disabled=0", "DMX Out=1", "DMX In=2", "Pipe other port=5"}));
  EXPECT_EQ(Texts(ProtocolChoices(true)),
            (std::vector<std::string>{"--------=0", "VornNet DMX Pool=2", "Art-Net=4", "Horizon Wyg-Output=5",
                                      "Compulite=6", "AVAB IPX=7", "Pathport=8", "ShowNet=9", "Hydra network=10",
                                      "Thru from the other port=12", "VornNet IPX=13", "Streaming ACN=14",
                                      "ColorNet=15"}));
}

// Mode 6 has no name. WithoutBit7 clears the top bit, so 0x81 becomes 1.
TEST(PortProtocols, ModeNames) {
  EXPECT_EQ(ModeName(pmMidiOut), "*MIDI Out");
  EXPECT_EQ(ModeName(pmPipeOtherPort), "Pipe other port");
  EXPECT_EQ(ModeName(6), "");
  EXPECT_EQ(WithoutBit7(0x81), 1);
}

}  // namespace
}  // namespace kyt
