/*
 * Tests reading and writing the JSON node configuration document. A read gives either every node
 * or none. On failure, Error names the path of the first bad value, such as
 * nodes[0].ports[1].universe, or the parse position. What WriteNodeConfigDocument produces reads
 * back into equal TNodeConfig values. Each refused case is made by editing ValidDocument through
 * text replacement.
 */
#include "kyt/node_config_file.h"

#include <gtest/gtest.h>

#include <string>

#include "kyt_nodes_test_support.h"

namespace kyt::test {
namespace {

using NodeConfigFileTest = KytNodesTest;

// One KYT2-10: port 1 an Art-Net output, port 2 a pool input with unicast.
constexpr const char* ValidDocument = R"({
  "version": 1,
  "nodes": [
    {
      "model": "KYT2-10",
      "mac": "00:50:C2:10:00:01",
      "firmware": "1.5.4.0",
      "name": "Stage left",
      "network": {"dhcp": 0, "ip": "10.0.0.7", "mask": "255.255.255.0"},
      "ports": [
        {"mode": 1, "protocol": 4, "subnet": 2, "universe": 5, "offsetMode": false, "size": 0, "termination": false, "unicast": false, "unicastIp": "0.0.0.0"},
        {"mode": 2, "protocol": 2, "subnet": 1, "universe": 200, "offsetMode": false, "size": 0, "termination": true, "unicast": true, "unicastIp": "10.0.0.99"}
      ]
    }
  ]
}
)";

// Replaces only the first occurrence. If the text is absent, it records a non-fatal failure and
// returns the document unchanged, so a stale edit shows up instead of silently testing the valid
// document.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "the fixture holds no " << from;
  else text.replace(at, from.size(), to);
  return text;
}

TEST_F(NodeConfigFileTest, ReadsTheDocument) {
  const TNodeConfigReadResult read = ReadNodeConfigDocument(ValidDocument);
  ASSERT_TRUE(read.Nodes) << read.Error;
  ASSERT_EQ(read.Nodes->size(), 1u);
  const TNodeConfig& node = read.Nodes->front();
  EXPECT_EQ(node.Model, KytModel::Kyt2_10);
  EXPECT_EQ(node.Mac, Mac(1, 0x10));
  EXPECT_EQ(node.Name, "Stage left");
  EXPECT_EQ(node.NodeIp, Ipv4Address(10, 0, 0, 7));
  ASSERT_EQ(node.Ports.size(), 2u);
  // Fields follow the document's port keys: mode, protocol, subnet, universe, offsetMode, size,
  // termination, unicast, unicastIp.
  EXPECT_EQ(node.Ports[1], (TPortConfig{2, 2, 1, 200, false, 0, true, true, Ipv4Address(10, 0, 0, 99)}));
}

TEST_F(NodeConfigFileTest, WhatIsExportedReadsBackAsTheSameSettings) {
  // The name holds é as UTF-8, so the round trip covers a non-ASCII name.
  KytStatusReply eight = Reply(Mac(2), "Booth \xC3\xA9", KytMessageType::EightPortStatus);
  eight.Ports[0] = Port(7, 1, 1536, 3, true);  // AVAB IPX output in offset mode
  eight.Ports[0].Size = 100;
  eight.Ports[1] = Port(2, 2, 17, 4);
  eight.Ports[1].UnicastOn = 1;
  eight.Ports[1].UnicastIp = Ipv4Address(10, 0, 0, 50);
  eight.Ports[1].Termination = 1;
  eight.DhcpMode = 3;
  const TNodeConfig two = NodeConfigOf(HeardNode(Reply(Mac(1, 0x10))));
  const TNodeConfig kyt8 = NodeConfigOf(HeardNode(eight, OtherNodeIp));
  // Port 1 keeps protocol 7, subnet 3, universe 1536, offset mode and size 100. Unicast was set
  // only on the second port, so here it stays off with an empty address.
  EXPECT_EQ(kyt8.Ports[0], (TPortConfig{1, 7, 3, 1536, true, 100, false, false, {}}));

  const std::string document = WriteNodeConfigDocument({two, kyt8});
  const TNodeConfigReadResult read = ReadNodeConfigDocument(document);
  ASSERT_TRUE(read.Nodes) << read.Error << "\n" << document;
  EXPECT_EQ(*read.Nodes, (std::vector<TNodeConfig>{two, kyt8}));
  // An empty node list writes a document that reads back as an empty list, not as a failure.
  EXPECT_EQ(ReadNodeConfigDocument(WriteNodeConfigDocument({})).Nodes, std::vector<TNodeConfig>{});
}

TEST_F(NodeConfigFileTest, RefusesTheWholeDocumentNamingThePlace) {
  const struct {
    std::string document;
    std::string error;
  } cases[] = {
      {"Not JSON", "not a node configuration document: line 1, column 1: expected a value"},
      {"[]", "not a node configuration document: expected an object"},
      {Replaced(ValidDocument, "\"version\": 1", "\"version\": 2"), "version: this program reads version 1 only"},
      {Replaced(ValidDocument, "\"version\": 1,", ""), "version: missing"},
      {Replaced(ValidDocument, "\"mac\": \"00:50:C2:10:00:01\",", ""), "nodes[0].mac: missing"},
      {Replaced(ValidDocument, "00:50:C2:10:00:01", "01:00:00:00:00:00"),
       "nodes[0].mac: \"01:00:00:00:00:00\" is not a node's MAC address"},
      {Replaced(ValidDocument, "KYT2-10", "KYT4"), "nodes[0].model: \"KYT4\" is not KYT2-10, KYT2-10/100 or KYT8"},
      {Replaced(ValidDocument, "\"unicastIp\": \"10.0.0.99\"}",
                "\"unicastIp\": \"10.0.0.99\"},\n{\"mode\": 0, \"protocol\": 0, \"subnet\": 0, \"universe\": 0, "
                "\"offsetMode\": false, \"size\": 0, \"termination\": false, \"unicast\": false, \"unicastIp\": \"0.0.0.0\"}"),
       "nodes[0].ports: a KYT2-10 has 2 ports, not 3"},
      {Replaced(ValidDocument, "\"universe\": 200", "\"universe\": 300"),
       "nodes[0].ports[1].universe: universe 300 is above 255 for VornNet DMX Pool"},
      {Replaced(ValidDocument, "\"subnet\": 2", "\"subnet\": 16"),
       "nodes[0].ports[0].subnet: subnet 16 is above 15 for Art-Net"},
      {Replaced(ValidDocument, "\"protocol\": 4", "\"protocol\": 11"),
       "nodes[0].ports[0].protocol: the node cannot use Multi Protocol Patch*"},
      {Replaced(ValidDocument, "\"mode\": 1", "\"mode\": 9"), "nodes[0].ports[0].mode: no mode has the number 9"},
      {Replaced(ValidDocument, "\"universe\": 5", "\"universe\": -5"),
       "nodes[0].ports[0].universe: expected a whole number from 0 to 65535"},
      {Replaced(ValidDocument, "\"universe\": 5", "\"universes\": 5"), "nodes[0].ports[0].universes: not a known setting"},
      {Replaced(ValidDocument, "\"termination\": false", "\"termination\": 0"),
       "nodes[0].ports[0].termination: expected true or false"},
      {Replaced(ValidDocument, "255.255.255.0", "255.0.255.0"),
       "nodes[0].network.mask: the mask must be ones followed by zeros, such as 255.255.255.0"},
      {Replaced(ValidDocument, "\"dhcp\": 0", "\"dhcp\": 10"), "nodes[0].network.dhcp: expected a whole number from 0 to 9"},
      {Replaced(ValidDocument, "Stage left", " Stage"),
       "nodes[0].name: the node would be named \"Stage\" (at most 31 characters, Latin-1, no blanks at the ends)"},
      {Replaced(ValidDocument, "Stage left", "Stage\\u0007"), "nodes[0].name: control characters cannot be part of a node name"},
      {Replaced(ValidDocument, "Stage left", std::string(32, 'x')),
       "nodes[0].name: the node would be named \"" + std::string(31, 'x') +
           "\" (at most 31 characters, Latin-1, no blanks at the ends)"},
      {Replaced(ValidDocument, "\n  ]\n}", ",\n    {}\n  ]\n}"),
       "nodes[1].model: missing"},
      {std::string(NodeConfigMaxBytes + 1, ' '),
       "not a node configuration document: the document has 8388609 bytes, more than the 8388608 read"},
      {Replaced(ValidDocument, "\"nodes\": [", "\"nodes\": [[[[[[[[[]]]]]]]],"),
       "not a node configuration document: line 3, column 19: nested deeper than 8 levels"},
  };
  // Each case must yield no nodes at all and exactly the listed message.
  for (const auto& c : cases) {
    const TNodeConfigReadResult read = ReadNodeConfigDocument(c.document);
    EXPECT_FALSE(read.Nodes) << c.error;
    EXPECT_EQ(read.Error, c.error);
  }
}

// Writing the same node twice makes a document the reader refuses. The message names the later
// index and the earlier one.
TEST_F(NodeConfigFileTest, RefusesAMacListedTwice) {
  TNodeConfig node = *ReadNodeConfigDocument(ValidDocument).Nodes->begin();
  EXPECT_EQ(ReadNodeConfigDocument(WriteNodeConfigDocument({node, node})).Error,
            "nodes[1].mac: 00:50:C2:10:00:01 is listed before, at nodes[0]");
}

}  // namespace
}  // namespace kyt::test
