#pragma once
// A node configuration document: what the operator exports from the nodes and imports back, as
// JSON. Each node carries its identity (model, MAC, firmware), name, network settings and every
// port's settings. Reading checks the whole document before anything uses it: a document that does
// not parse, or names a value a node would refuse, is refused as a whole with the place named
// ("nodes[2].ports[1].universe: ...").
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kyt/kyt_model.h"
#include "platform/ipv4_address.h"

namespace kyt {

class TKytBox;

// The document's version; a reader refuses any other.
inline constexpr int NodeConfigVersion = 1;
// The largest document read (a few thousand eight-port nodes).
inline constexpr std::size_t NodeConfigMaxBytes = 8u << 20;

// The settings of one port, as the node reports them: the mode and the protocol without bit 7, the
// protocol as protocol-dependent decisions read it.
struct TPortConfig {
  std::uint8_t Mode = 0;
  std::uint8_t Protocol = 0;
  std::uint16_t Subnet = 0;
  std::uint16_t Universe = 0;  // in offset mode the first channel offset
  bool OffsetMode = false;
  std::uint16_t Size = 0;
  bool Termination = false;
  bool UnicastOn = false;
  platform::Ipv4Address UnicastIp;
  bool operator==(const TPortConfig&) const = default;
};

struct TNodeConfig {
  KytModel Model = KytModel::Kyt2_10;
  MacAddress Mac{};
  std::string Firmware;  // as shown ("1.5.4.0"); not imported
  std::string Name;
  std::uint8_t DhcpMode = 0;
  platform::Ipv4Address NodeIp;
  platform::Ipv4Address Mask;
  std::vector<TPortConfig> Ports;  // as many as the model has
  bool operator==(const TNodeConfig&) const = default;
};

// What the node last reported.
TNodeConfig NodeConfigOf(const TKytBox& node);

// The document for the nodes, indented for people to read.
std::string WriteNodeConfigDocument(const std::vector<TNodeConfig>& nodes);

// The nodes of a document, or why it is refused.
struct TNodeConfigReadResult {
  std::optional<std::vector<TNodeConfig>> Nodes;
  std::string Error;
};
TNodeConfigReadResult ReadNodeConfigDocument(std::string_view text);
// The same for the document in a file; a file larger than a document can be is not read.
TNodeConfigReadResult ReadNodeConfigFile(const std::filesystem::path& path);

}  // namespace kyt
