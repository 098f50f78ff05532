#pragma once
// What importing node configurations would change: per node of the document, matched by MAC (or
// one document node given to a chosen node), each setting whose wanted value differs from what the
// node reports, in the order the settings are applied. Nodes not heard are listed as not on the
// network, nodes with nothing to change as unchanged.
#include <optional>
#include <string>
#include <vector>

#include "kyt/node_config_file.h"

namespace kyt {

class TKytBox;
class TKytBoxes;

// One setting of a node that an import changes with one command. Port settings go in the order a
// port is set up (mode and protocol before the values whose limits they set), the network last:
// a node restarts when it takes new network settings.
enum class TConfigField { Name, Mode, Protocol, OffsetMode, Subnet, Universe, Size, Termination, Unicast, Network };

struct TConfigItem {
  TConfigField Field = TConfigField::Name;
  int Port = -1;  // 0-based; -1 for the node's own settings
  bool operator==(const TConfigItem&) const = default;
};

// The node with the MAC once it has reported its settings since it last became alive; the one
// whose settings can be exported, compared and changed.
TKytBox* ReportingNode(TKytBoxes& boxes, const MacAddress& mac);

// Every setting of a node with the port count, in the order they are applied.
std::vector<TConfigItem> ConfigItems(int portCount);
// "name", "port 2 universe", "network".
std::string ConfigItemLabel(const TConfigItem& item);
// The item's value in the configuration as the operator reads it ("Art-Net", "on", "10.0.0.7 mask
// 255.255.255.0 DHCP 2").
std::string ConfigItemText(const TConfigItem& item, const TNodeConfig& config);
// Whether the item has the same value in both.
bool ConfigItemEqual(const TConfigItem& item, const TNodeConfig& a, const TNodeConfig& b);

struct TConfigChange {
  TConfigItem Item;
  std::string From;
  std::string To;
};

enum class TNodePlanState {
  Changes,       // the node is on the network and some settings differ
  Unchanged,     // the node reports every setting of the document
  NotOnNetwork,  // no node with the MAC (or the chosen node) has reported its settings
  Mismatch,      // the node has another number of ports than the document's
};

struct TNodePlan {
  TNodeConfig Wanted;
  MacAddress Target{};  // the node the settings go to
  std::string Caption;  // the node as the operator knows it: its caption, or the document's name and MAC
  TNodePlanState State = TNodePlanState::NotOnNetwork;
  std::vector<TConfigChange> Changes;
};

// The plan for the document's nodes; with a target, the document must hold one node, which is
// given to the target instead of the node with its MAC.
std::vector<TNodePlan> MakeImportPlan(TKytBoxes& boxes, const std::vector<TNodeConfig>& wanted,
                                      std::optional<MacAddress> target = std::nullopt);

// "not on the network", "unchanged", ...
std::string NodePlanStateText(TNodePlanState state);
// Whether any node of the plan has something to change.
bool PlanHasChanges(const std::vector<TNodePlan>& plan);

}  // namespace kyt
