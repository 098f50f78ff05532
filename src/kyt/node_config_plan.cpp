/*
 * Works out what importing node configurations would change. ConfigItems lists every setting of a
 * node in apply order, and ConfigItemEqual and ConfigItemText compare and render one item between
 * two configurations. MakeImportPlan finds each wanted configuration's node through ReportingNode
 * and checks its port count. It then walks the items, recording a change from the reported text to
 * the wanted text wherever the reported configuration (NodeConfigOf) differs.
 */
#include "kyt/node_config_plan.h"

#include <algorithm>

#include "kyt/kyt_boxes.h"
#include "kyt/port_protocols.h"

namespace kyt {
namespace {

// These are the port fields in the order ConfigItems emits them for each port, which is the apply
// order. Moving a field changes when an import sets it.
constexpr TConfigField PortFields[] = {TConfigField::Mode,     TConfigField::Protocol, TConfigField::OffsetMode,
                                       TConfigField::Subnet,   TConfigField::Universe, TConfigField::Size,
                                       TConfigField::Termination, TConfigField::Unicast};

const char* OnOff(bool on) { return on ? "on" : "off"; }

// Reached only for port fields, whose Port is 0-based. `.at` throws std::out_of_range past the
// configuration's ports, which MakeImportPlan avoids by checking port counts before comparing.
const TPortConfig& PortOf(const TConfigItem& item, const TNodeConfig& config) {
  return config.Ports.at(static_cast<std::size_t>(item.Port));
}

// A name the choice lists do not offer ("*") says nothing; the number does.
std::string NamedOrNumber(std::string_view name, int number) {
  // For example, an empty name with number 12 gives "12".
  if (name.empty() || name == "*") return std::to_string(number);
  return std::string(name);
}

}  // namespace

// Answers null if the MAC lookup finds nothing or a box that is not a TKytBox (dynamic_cast of
// null is null). It also answers null for a node that is alive but has not reported its settings
// yet.
TKytBox* ReportingNode(TKytBoxes& boxes, const MacAddress& mac) {
  auto* node = dynamic_cast<TKytBox*>(boxes.FindByMac(mac));
  return node && node->Alive() && node->SettingsReceived() ? node : nullptr;
}

std::vector<TConfigItem> ConfigItems(int portCount) {
  // The name comes first with Port -1, then every PortFields entry for ports 0 to portCount-1,
  // then the network. For example, portCount 2 gives 1 + 2×8 + 1 = 18 items, and portCount 0 gives
  // only name and network.
  std::vector<TConfigItem> items{{TConfigField::Name, -1}};
  for (int p = 0; p < portCount; ++p)
    for (const TConfigField field : PortFields) items.push_back({field, p});
  items.push_back({TConfigField::Network, -1});
  return items;
}

std::string ConfigItemLabel(const TConfigItem& item) {
  // Ports are shown 1-based: item.Port 1 becomes "port 2 ". The string is built for every item but
  // used only by port fields.
  const std::string port = "port " + std::to_string(item.Port + 1) + " ";
  switch (item.Field) {
    case TConfigField::Name: return "name";
    case TConfigField::Mode: return port + "mode";
    case TConfigField::Protocol: return port + "protocol";
    case TConfigField::OffsetMode: return port + "offset mode";
    case TConfigField::Subnet: return port + "subnet";
    case TConfigField::Universe: return port + "universe";
    case TConfigField::Size: return port + "size";
    case TConfigField::Termination: return port + "termination";
    case TConfigField::Unicast: return port + "unicast";
    case TConfigField::Network: return "network";
  }
  return {};
}

std::string ConfigItemText(const TConfigItem& item, const TNodeConfig& config) {
  if (item.Field == TConfigField::Name) return "\"" + config.Name + "\"";
  if (item.Field == TConfigField::Network)
    return config.NodeIp.ToString() + " mask " + config.Mask.ToString() + " DHCP " + std::to_string(config.DhcpMode);
  const TPortConfig& port = PortOf(item, config);
  switch (item.Field) {
    case TConfigField::Mode: return NamedOrNumber(ModeName(port.Mode), port.Mode);
    // The protocol name is looked up together with whether the port's mode is DMX output.
    case TConfigField::Protocol: return NamedOrNumber(ProtocolName(port.Protocol, port.Mode == pmDmxOut), port.Protocol);
    case TConfigField::OffsetMode: return OnOff(port.OffsetMode);
    case TConfigField::Subnet: return std::to_string(port.Subnet);
    case TConfigField::Universe: return std::to_string(port.Universe);
    case TConfigField::Size: return std::to_string(port.Size);
    case TConfigField::Termination: return OnOff(port.Termination);
    // An unicast setting that is off reads "off" without its stored address, in line with
    // ConfigItemEqual, which ignores the address then.
    case TConfigField::Unicast: return port.UnicastOn ? port.UnicastIp.ToString() : "off";
    default: return {};
  }
}

bool ConfigItemEqual(const TConfigItem& item, const TNodeConfig& a, const TNodeConfig& b) {
  if (item.Field == TConfigField::Name) return a.Name == b.Name;
  // The network counts as one item, so a differing address, mask or DHCP mode makes a single
  // change.
  if (item.Field == TConfigField::Network) return a.NodeIp == b.NodeIp && a.Mask == b.Mask && a.DhcpMode == b.DhcpMode;
  const TPortConfig& x = PortOf(item, a);
  const TPortConfig& y = PortOf(item, b);
  switch (item.Field) {
    case TConfigField::Mode: return x.Mode == y.Mode;
    case TConfigField::Protocol: return x.Protocol == y.Protocol;
    case TConfigField::OffsetMode: return x.OffsetMode == y.OffsetMode;
    case TConfigField::Subnet: return x.Subnet == y.Subnet;
    case TConfigField::Universe: return x.Universe == y.Universe;
    case TConfigField::Size: return x.Size == y.Size;
    case TConfigField::Termination: return x.Termination == y.Termination;
    // Unicast off is off, whatever address the record keeps beside it.
    case TConfigField::Unicast: return x.UnicastOn == y.UnicastOn && (!x.UnicastOn || x.UnicastIp == y.UnicastIp);
    // Name and Network returned above; any other value counts as equal and never yields a change.
    default: return true;
  }
}

std::vector<TNodePlan> MakeImportPlan(TKytBoxes& boxes, const std::vector<TNodeConfig>& wanted,
                                      std::optional<MacAddress> target) {
  std::vector<TNodePlan> plan;
  for (const TNodeConfig& config : wanted) {
    // With a target, only the first wanted configuration is planned and the rest are skipped. An
    // empty list gives an empty plan either way.
    if (target && !plan.empty()) break;
    TNodePlan entry;
    entry.Wanted = config;
    entry.Target = target.value_or(config.Mac);
    TKytBox* node = ReportingNode(boxes, entry.Target);
    // An unfound node keeps the default NotOnNetwork state, and its caption is built from the
    // document's model, name and MAC.
    if (!node) {
      entry.Caption = std::string(ModelName(config.Model)) + " " + config.Name + " (" + FormatMac(entry.Target) + ")";
      plan.push_back(std::move(entry));
      continue;
    }
    entry.Caption = node->GetCaption();
    // A different port count is recorded as Mismatch with no changes. This also keeps PortOf from
    // indexing past the wanted configuration's ports.
    if (node->PortCount() != static_cast<int>(config.Ports.size())) {
      entry.State = TNodePlanState::Mismatch;
      plan.push_back(std::move(entry));
      continue;
    }
    const TNodeConfig reported = NodeConfigOf(*node);
    // Walking ConfigItems keeps Changes in apply order.
    for (const TConfigItem& item : ConfigItems(node->PortCount()))
      if (!ConfigItemEqual(item, reported, config))
        entry.Changes.push_back({item, ConfigItemText(item, reported), ConfigItemText(item, config)});
    entry.State = entry.Changes.empty() ? TNodePlanState::Unchanged : TNodePlanState::Changes;
    plan.push_back(std::move(entry));
  }
  return plan;
}

std::string NodePlanStateText(TNodePlanState state) {
  switch (state) {
    case TNodePlanState::Changes: return "changes";
    case TNodePlanState::Unchanged: return "unchanged";
    case TNodePlanState::NotOnNetwork: return "not on the network";
    case TNodePlanState::Mismatch: return "has another number of ports; not changed";
  }
  return {};
}

bool PlanHasChanges(const std::vector<TNodePlan>& plan) {
  // Only Changes entries count, so a plan of unchanged, mismatched or absent nodes answers false,
  // and so does an empty plan.
  return std::any_of(plan.begin(), plan.end(), [](const TNodePlan& node) { return node.State == TNodePlanState::Changes; });
}

}  // namespace kyt
