/*
 * Checks the JSON and table reports built from nodes that a TKytBoxes collection learned from
 * encoded status replies and announcements, fed in as if from the network. HearConfiguredNode and
 * HearUninitialisedNode each push one datagram into the collection. Nodes() reads its children
 * back, and those pointers go to NodesAsJson or NodesAsTable, whose text is compared. The clock is
 * attached in SetUp before any datagram is handled, and the types are registered once for the
 * whole suite.
 */
#include "node_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/register_kyt.h"
#include "platform/fake/manual_clock.h"

namespace kyt::ctl {
namespace {

using platform::Ipv4Address;

// Nodes made by feeding datagrams to a collection, as they arrive from the network.
class NodeReportTest : public ::testing::Test {
 protected:
  // Registration runs once per suite, before any fixture builds its collection.
  static void SetUpTestSuite() {
    RegisterConnectionTypes();
    RegisterKytTypes();
  }

  // The manual clock is attached before anything is heard, so every test sees the same time.
  void SetUp() override { boxes->SetClock(&clock); }

  // Sets only protocol, mode, subnet and universe, plus a size of 512, which is the size the
  // second port shows in the JSON.
  static TKytPortRecord Record(std::uint8_t protocol, std::uint8_t mode, std::uint8_t subnet, std::uint16_t universe) {
    TKytPortRecord record;
    record.Protocol = protocol;
    record.Mode = mode;
    record.Subnet = subnet;
    record.Universe = universe;
    record.Size = 512;
    return record;
  }

  // A KYT2-10 with a setting of every kind that differs from its zero value.
  void HearConfiguredNode(const std::string& name) {
    KytStatusReply reply;
    reply.Type = KytMessageType::TwoPortStatus;
    reply.Mac = {0x02, 0x4B, 0x59, 0x10, 0x0A, 0x1B};
    reply.Firmware = 0x01050400;
    TKytPortRecord offsetPort = Record(7, 1, 3, 1536);  // AVAB IPX output in offset mode
    offsetPort.OffsetMode = 1;
    offsetPort.Size = 100;
    offsetPort.Termination = 1;
    offsetPort.UnicastOn = 1;
    offsetPort.UnicastIp = Ipv4Address(10, 0, 0, 9);
    // The expected report names this port "DMX In" and "Art-Net", so the report reads mode 0x82
    // and protocol 0x84 as those names.
    reply.Ports = {offsetPort, Record(0x84, 0x82, 2, 15)};  // Art-Net input, bit 7 set on both
    reply.Name = name;
    reply.NodeIp = Ipv4Address(10, 0, 0, 7);
    reply.Mask = Ipv4Address(255, 255, 0, 0);
    reply.DhcpMode = 3;
    reply.LedState = 1;
    reply.WebAdminDisabled = 1;
    reply.SavePending = 1;
    // The reply is encoded to bytes and decoded again by the collection, so the wire format is
    // tested along with the report.
    boxes->HandleReplyDatagram(EncodeStatusReply(reply), Ipv4Address(10, 0, 0, 7));
  }

  void HearUninitialisedNode() {
    // An announcement carries only a MAC and a name, so the report shows this node as
    // "Uninitialized", with zero firmware and addresses and no ports.
    boxes->HandleAnnouncementDatagram(EncodeAnnouncement({{0x02, 0x4B, 0x59, 0x30, 0x00, 0x06}, "Fresh"}),
                                      Ipv4Address(10, 0, 0, 8));
  }

  std::vector<TCustomKytBox*> Nodes() const {
    std::vector<TCustomKytBox*> nodes;
    // Children come back in the order the collection holds them, and the expected text takes this
    // to be the order in which they were heard.
    for (std::int32_t i = 0; i < boxes->SubCount(); ++i) nodes.push_back(dynamic_cast<TCustomKytBox*>(boxes->SubAt(i)));
    return nodes;
  }

  platform::ManualClock clock{1'000'000};
  Owned<TKytBoxes> boxes = MakeOwned<TKytBoxes>();
};

TEST_F(NodeReportTest, JsonHasEveryKeyWithNamesForModesAndNumbersAsNumbers) {
  HearConfiguredNode("Stage left");
  HearUninitialisedNode();
  EXPECT_EQ(NodesAsJson(Nodes()),
            R"j([{"model":"KYT2-10","name":"Stage left","caption":"KYT2-10 Stage left (10:0A:1B 10.0.0.7)",)j"
            R"("mac":"02:4B:59:10:0A:1B","ip":"10.0.0.7","firmware":"1.5.4.0","status":"Save Changes",)"
            R"("predefined":false,"nodeIp":"10.0.0.7","mask":"255.255.0.0","dhcp":3,"leds":true,)"
            R"("webAdminDisabled":true,"savePending":true,"ports":[)"
            R"({"mode":"DMX Out","protocol":"AVAB IPX","subnet":3,"universe":1536,"offsetMode":true,"size":100,)"
            R"("termination":true,"unicast":true,"unicastIp":"10.0.0.9"},)"
            R"({"mode":"DMX In","protocol":"Art-Net","subnet":2,"universe":15,"offsetMode":false,"size":512,)"
            R"("termination":false,"unicast":false,"unicastIp":"0.0.0.0"}],"pending":[]},)"
            "\n "
            R"j({"model":"Uninitialized","name":"Fresh","caption":"Uninitialized Fresh (30:00:06 10.0.0.8)",)j"
            R"("mac":"02:4B:59:30:00:06","ip":"10.0.0.8","firmware":"0.0.0.0","status":"Alive",)"
            R"("predefined":false,"nodeIp":"0.0.0.0","mask":"0.0.0.0","dhcp":0,"leds":false,)"
            R"("webAdminDisabled":false,"savePending":false,"ports":[],"pending":[]}])"
            "\n");
}

TEST_F(NodeReportTest, JsonListsTheEditsTheNodeHasNotConfirmed) {
  HearConfiguredNode("Stage left");
  auto* node = dynamic_cast<TKytBox*>(Nodes()[0]);
  ASSERT_NE(node, nullptr);
  // Port index 1 is port 2 in the report, and universe 3 is shown as "Universe 4", one more than
  // the stored value. The edit stays pending until the node confirms it.
  node->SetPortUniverse(1, 3);
  const std::string json = NodesAsJson(Nodes());
  EXPECT_NE(json.find(R"("pending":[{"port":2,"edit":"Universe 4","state":"waiting"}])"), std::string::npos) << json;
}

TEST_F(NodeReportTest, JsonEscapesWhatANodeCallsItself) {
  HearConfiguredNode("A \"B\" \\C\tD\x01");
  const std::string json = NodesAsJson(Nodes());
  EXPECT_NE(json.find(R"("name":"A \"B\" \\C\tD\u0001")"), std::string::npos) << json;
}

// An empty list still ends with a newline.
TEST_F(NodeReportTest, JsonOfNoNodesIsAnEmptyArray) { EXPECT_EQ(NodesAsJson({}), "[]\n"); }

TEST_F(NodeReportTest, PredefinedNodeNotHeardYetHasAnEmptyName) {
  // A node added by address but never heard reports model KYT2-10, an empty name, "Not Alive" and
  // predefined true.
  TKytBox* node = boxes->AddPredefinedNode();
  boxes->SetPredefinedAddress(*node, Ipv4Address(172, 16, 5, 9));
  const std::string json = NodesAsJson(Nodes());
  EXPECT_NE(json.find(R"({"model":"KYT2-10","name":"",)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("status":"Not Alive","predefined":true,)"), std::string::npos) << json;
}

TEST_F(NodeReportTest, TableAlignsColumnsAndSummarisesDmxPorts) {
  HearConfiguredNode("Stage left");
  HearUninitialisedNode();
  // Each column is as wide as its widest value plus two spaces: "Uninitialized" is 13 characters,
  // so MODEL is padded to 15. Each DMX port shows as number, mode, protocol and subnet/universe,
  // and a node without ports ends after its padded status.
  EXPECT_EQ(NodesAsTable(Nodes()),
            "MODEL          NAME        MAC                IP        FIRMWARE  STATUS        PORTS\n"
            "KYT2-10        Stage left  02:4B:59:10:0A:1B  10.0.0.7  1.5.4.0   Save Changes  "
            "1:DMX Out AVAB IPX 3/1536  2:DMX In Art-Net 2/15\n"
            "Uninitialized  Fresh       02:4B:59:30:00:06  10.0.0.8  0.0.0.0   Alive         \n");
}

}  // namespace
}  // namespace kyt::ctl
