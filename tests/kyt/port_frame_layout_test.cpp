// What a node's setup frame shows for a port: visibility, labels, ranges and positions by protocol
// and mode.
#include <gtest/gtest.h>

#include "kyt/port_frame_layout.h"
#include "kyt/port_protocols.h"
#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

class PortFrameLayoutTest : public KytNodesTest {
 protected:
  // Puts the given record into the first port slot of a status reply for node Mac(1), sets the
  // reply's firmware word, and lays out port 0 of the node as heard from that reply. The default
  // firmware is 0x01050400 unless a test passes its own.
  TPortFrameLayout LayoutOf(const TKytPortRecord& port, std::uint32_t firmware = 0x01050400) {
    KytStatusReply reply = Reply(Mac(1));
    reply.Ports[0] = port;
    reply.Firmware = firmware;
    return PortFrameLayout(HeardNode(reply), 0);
  }
};

// The universe box shows the stored universe plus one, and its maximum is the protocol's highest
// universe plus one. For example, Art-Net universe 3 shows at 4 of 16, and an AVAB offset of 1536
// shows at 1537 of 6145. The subnet box shows the stored subnet as it is, except for Compulite's
// VC, which runs from 1 to 16 so that a stored 0 shows as 1. AVAB IPX takes its subnet label from
// the direction: "Logical Net" for output and "Group" for input.
TEST_F(PortFrameLayoutTest, EachProtocolShowsItsOwnFieldsLabelsAndRanges) {
  constexpr std::uint8_t Out = pmDmxOut;
  constexpr std::uint8_t In = pmDmxIn;
  const struct {
    const char* name;
    TKytPortRecord port;
    bool subnetVisible;
    const char* subnetLabel;
    int subnetMin, subnetMax, subnetPosition;
    bool universeVisible;
    const char* universeLabel;
    int universeMax, universePosition;
  } cases[] = {
      {"Art-Net output", Port(4, Out, 3, 2), true, "SubNet", 0, 15, 2, true, "Universe", 16, 4},
      {"Compulite counts its VC from one", Port(6, Out, 0, 0), true, "VC", 1, 16, 1, false, "Port", 16, 1},
      {"AVAB IPX output", Port(7, Out, 3), true, "Logical Net", 0, 9, 0, true, "Universe", 12, 4},
      {"AVAB IPX output in offset mode", Port(7, Out, 1536, 0, true), true, "Logical Net", 0, 9, 0, true, "Offset",
       6145, 1537},
      {"AVAB IPX input", Port(7, In, 3), true, "Group", 0, 9, 0, true, "Universe", 12, 4},
      {"ShowNet", Port(9, Out, 10, 5), true, "Slot/512", 0, 31, 5, true, "Offset", 512, 11},
      {"Hydra", Port(10, Out, 1), true, "Hydra Net#", 0, 9, 0, true, "Universe", 8, 2},
      // A 16-bit position would be cut at 32767.
      {"Streaming ACN above 32766", Port(14, Out, 40000), false, "SubNet", 0, 255, 0, true, "Universe", 65536, 40001},
  };
  // Each case runs under its own trace, so a failed expectation names the protocol it came from.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TPortFrameLayout layout = LayoutOf(c.port);
    EXPECT_EQ(layout.SubnetVisible, c.subnetVisible);
    EXPECT_EQ(layout.SubnetLabel, c.subnetLabel);
    EXPECT_EQ(layout.SubnetMin, c.subnetMin);
    EXPECT_EQ(layout.SubnetMax, c.subnetMax);
    EXPECT_EQ(layout.SubnetPosition, c.subnetPosition);
    EXPECT_EQ(layout.UniverseVisible, c.universeVisible);
    EXPECT_EQ(layout.UniverseLabel, c.universeLabel);
    EXPECT_EQ(layout.UniverseMax, c.universeMax);
    EXPECT_EQ(layout.UniversePosition, c.universePosition);
  }
}

// The mode decides which boxes show. DMX out shows only the output box. DMX in shows the input box
// and the termination box, and the box is ticked because Termination is 1. Disabled hides both
// boxes and the subnet and universe fields as well. Protocol 11 adds the patch control.
TEST_F(PortFrameLayoutTest, TheModeChoosesTheBoxes) {
  const TPortFrameLayout out = LayoutOf(Port(4, pmDmxOut, 0));
  EXPECT_TRUE(out.OutputBoxVisible);
  EXPECT_FALSE(out.InputBoxVisible);
  EXPECT_FALSE(out.TerminationVisible);
  EXPECT_TRUE(out.SetupVisible);
  EXPECT_EQ(out.SetupCaption, "Art-Net Setup");

  TKytPortRecord input = Port(4, pmDmxIn, 0);
  input.Termination = 1;
  const TPortFrameLayout in = LayoutOf(input);
  EXPECT_FALSE(in.OutputBoxVisible);
  EXPECT_TRUE(in.InputBoxVisible);
  EXPECT_TRUE(in.TerminationVisible);
  EXPECT_TRUE(in.TerminationChecked);

  const TPortFrameLayout disabled = LayoutOf(Port(4, pmDisabled, 0));
  EXPECT_FALSE(disabled.OutputBoxVisible || disabled.InputBoxVisible);
  EXPECT_FALSE(disabled.SubnetVisible || disabled.UniverseVisible);
  EXPECT_TRUE(LayoutOf(Port(11, pmDmxOut, 0)).PatchVisible);
}

// The unicast field shows for the pool protocol's input at firmware 0x01050701 and not at
// 0x01050700. Its text is the dotted address while UnicastOn is set and "Multicast" once it is
// cleared.
TEST_F(PortFrameLayoutTest, UnicastIsOfferedForPoolInputsOnNewerFirmwareOnly) {
  TKytPortRecord pool = Port(PoolProtocol, pmDmxIn, 0);
  pool.UnicastOn = 1;
  pool.UnicastIp = Ipv4Address(192, 168, 0, 20);
  const TPortFrameLayout newer = LayoutOf(pool, 0x01050701);
  EXPECT_TRUE(newer.UnicastVisible);
  EXPECT_EQ(newer.UnicastText, "192.168.0.20");
  EXPECT_FALSE(LayoutOf(pool, 0x01050700).UnicastVisible);
  pool.UnicastOn = 0;
  EXPECT_EQ(LayoutOf(pool, 0x01050701).UnicastText, "Multicast");
}

}  // namespace
}  // namespace kyt::test
