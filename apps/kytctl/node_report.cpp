/*
 * Builds kytctl's reports of discovered nodes, either as JSON text or as an aligned text table.
 * Every node gives its common fields. Ports, LEDs, web admin, save state and pending edits come
 * only when dynamic_cast finds a TKytBox; otherwise they print as false or empty. The JSON is put
 * together by string concatenation, and strings are escaped through JsonString.
 */
#include "node_report.h"

#include <algorithm>

#include "platform/json_text.h"
#include "kyt/kyt_box.h"
#include "kyt/port_protocols.h"

namespace kyt::ctl {

using platform::JsonString;

namespace {

const char* JsonBool(bool value) { return value ? "true" : "false"; }

std::string PortJson(const TKytBox& node, int p) {
  // Uses the port's reported record. Bit 7 of the mode is dropped before the mode is named, and
  // the protocol name depends on whether the port is DMX Out.
  const TKytPortRecord& r = node.Ports()[static_cast<std::size_t>(p)].Reported;
  const std::uint8_t mode = WithoutBit7(r.Mode);
  std::string json = "{\"mode\":" + JsonString(ModeName(mode));
  json += ",\"protocol\":" + JsonString(ProtocolName(node.ReportedProtocol(p), mode == pmDmxOut));
  json += ",\"subnet\":" + std::to_string(r.Subnet);
  json += ",\"universe\":" + std::to_string(r.Universe);
  json += std::string(",\"offsetMode\":") + JsonBool(r.OffsetMode != 0);
  json += ",\"size\":" + std::to_string(r.Size);
  json += std::string(",\"termination\":") + JsonBool(r.Termination != 0);
  json += std::string(",\"unicast\":") + JsonBool(r.UnicastOn != 0);
  json += ",\"unicastIp\":" + JsonString(r.UnicastIp.ToString()) + "}";
  return json;
}

// The node's edits not yet confirmed ("waiting") and those it did not take in time ("failed").
std::string PendingJson(const TKytBox* node) {
  // A node that is not a TKytBox, or one with no pending edits, gives an empty array.
  const TPendingEdits* pending = node ? node->PendingEdits() : nullptr;
  std::string json = "[";
  if (pending) {
    // Waiting edits are listed before failed ones. json.size() > 1 tells whether anything already
    // follows the opening bracket, which decides where commas go.
    for (const auto& [edits, state] : {std::pair{&pending->WaitingEdits(), "waiting"}, std::pair{&pending->FailedEdits(), "failed"}})
      for (const TPendingEdit& edit : *edits)
        json += (json.size() > 1 ? "," : "") + std::string("{\"port\":") + std::to_string(edit.Port + 1) +
                ",\"edit\":" + JsonString(edit.Text) + ",\"state\":\"" + state + "\"}";
  }
  return json + "]";
}

std::string NodeJson(TCustomKytBox& node) {
  // This is null for node kinds other than TKytBox; the box-only fields below then read false, and
  // the ports and pending lists stay empty.
  const auto* box = dynamic_cast<const TKytBox*>(&node);
  std::string json = "{\"model\":" + JsonString(node.ModelName());
  json += ",\"name\":" + JsonString(node.NameOrEmpty());
  json += ",\"caption\":" + JsonString(node.GetCaption());
  json += ",\"mac\":" + JsonString(FormatMac(node.Mac()));
  json += ",\"ip\":" + JsonString(node.Ip().ToString());
  json += ",\"firmware\":" + JsonString(FirmwareText(node.Firmware()));
  json += ",\"status\":" + JsonString(node.StatusText());
  json += std::string(",\"predefined\":") + JsonBool(node.Predefined());
  json += ",\"nodeIp\":" + JsonString(node.NodeIp().ToString());
  json += ",\"mask\":" + JsonString(node.Mask().ToString());
  json += ",\"dhcp\":" + std::to_string(node.DhcpMode());
  json += std::string(",\"leds\":") + JsonBool(box && box->LedState() != 0);
  json += std::string(",\"webAdminDisabled\":") + JsonBool(box && box->WebAdminDisabled());
  json += std::string(",\"savePending\":") + JsonBool(box && box->SavePending());
  json += ",\"ports\":[";
  // The box check in the loop condition leaves the ports array empty for non-box nodes.
  for (int p = 0; box && p < box->PortCount(); ++p) json += (p ? "," : "") + PortJson(*box, p);
  return json + "],\"pending\":" + PendingJson(box) + "}";
}

// Ports are separated by two spaces. Each shows its number from 1 and its mode name, and for DMX
// Out or DMX In also its protocol and subnet/universe.
std::string PortSummary(const TKytBox& node) {
  std::string summary;
  for (int p = 0; p < node.PortCount(); ++p) {
    const TKytPortRecord& r = node.Ports()[static_cast<std::size_t>(p)].Reported;
    const std::uint8_t mode = WithoutBit7(r.Mode);
    if (!summary.empty()) summary += "  ";
    summary += std::to_string(p + 1) + ":" + std::string(ModeName(mode));
    if (mode == pmDmxOut || mode == pmDmxIn)
      summary += " " + std::string(ProtocolName(node.ReportedProtocol(p), mode == pmDmxOut)) + " " +
                 std::to_string(r.Subnet) + "/" + std::to_string(r.Universe);
  }
  return summary;
}

}  // namespace

std::string NodesAsJson(const std::vector<TCustomKytBox*>& nodes) {
  std::string json = "[";
  // Every object after the first starts on a new line indented by one space, so the array prints
  // one node per line.
  for (std::size_t i = 0; i < nodes.size(); ++i) json += (i ? ",\n " : "") + NodeJson(*nodes[i]);
  return json + "]\n";
}

std::string NodesAsTable(const std::vector<TCustomKytBox*>& nodes) {
  std::vector<std::vector<std::string>> rows{{"MODEL", "NAME", "MAC", "IP", "FIRMWARE", "STATUS", "PORTS"}};
  for (TCustomKytBox* node : nodes) {
    const auto* box = dynamic_cast<const TKytBox*>(node);
    rows.push_back({std::string(node->ModelName()), node->NameOrEmpty(), FormatMac(node->Mac()), node->Ip().ToString(),
                    FirmwareText(node->Firmware()), node->StatusText(), box ? PortSummary(*box) : std::string()});
  }
  // A column is as wide as its longest cell, counting the header.
  std::vector<std::size_t> widths(rows[0].size(), 0);
  for (const auto& row : rows)
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  std::string table;
  for (const auto& row : rows) {
    std::string line;
    for (std::size_t c = 0; c < row.size(); ++c) {
      line += row[c];
      // Every cell except the last is padded to its column width plus two spaces. For example, a
      // 3-character cell in a column 5 wide gets 4 spaces; the last cell gets no trailing padding.
      if (c + 1 < row.size()) line += std::string(widths[c] - row[c].size() + 2, ' ');
    }
    table += line + "\n";
  }
  return table;
}

}  // namespace kyt::ctl
