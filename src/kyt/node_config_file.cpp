/*
 * Writes node configurations as indented JSON built by hand and reads them back with a strict
 * check of every value. Reading goes from the file size to ReadJson with byte and depth limits,
 * then the version and node list, then ReadNode and ReadPort for each entry. Each level shares one
 * DocumentReader, which keeps only the first failure as "place: why", so the message names where
 * the document went wrong. Any failure returns at once and no node of the document is returned.
 * NodeConfigOf builds the same TNodeConfig from what a node reports.
 */
#include "kyt/node_config_file.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <system_error>

#include "kyt/kyt_box.h"
#include "kyt/port_limits.h"
#include "kyt/port_protocols.h"
#include "kyt/set_ip_check.h"
#include "platform/file_io.h"
#include "platform/json_reader.h"
#include "platform/json_text.h"
#include "platform/shown_text.h"
#include "platform/text_reading.h"

namespace kyt {
namespace {

using platform::JsonString;
using platform::JsonValue;

// The document stays small however deep a hand-edited file nests; it needs four levels itself.
constexpr int MaxDocumentDepth = 8;
// Why the document is refused as a whole, before any of its values is looked at.
std::string NotADocument(const std::string& why) { return "not a node configuration document: " + why; }

std::string TooLarge(std::uintmax_t size) {
  return "the document has " + std::to_string(size) + " bytes, more than the " + std::to_string(NodeConfigMaxBytes) +
         " read";
}

// Only these models can be named in a document; ModelByName refuses the name of any other.
constexpr KytModel ImportableModels[] = {KytModel::Kyt2_10, KytModel::Kyt8, KytModel::Kyt2_10_100};

// Text from the document as a message shows it: in double quotes, control characters as '?', cut
// when long.
std::string InQuotes(std::string_view text) { return "\"" + platform::Shown(text) + "\""; }

const char* JsonBool(bool value) { return value ? "true" : "false"; }

// One port on a single line, with the same nine keys ReadPort requires.
std::string PortJson(const TPortConfig& port) {
  return "{\"mode\": " + std::to_string(port.Mode) + ", \"protocol\": " + std::to_string(port.Protocol) +
         ", \"subnet\": " + std::to_string(port.Subnet) + ", \"universe\": " + std::to_string(port.Universe) +
         ", \"offsetMode\": " + JsonBool(port.OffsetMode) + ", \"size\": " + std::to_string(port.Size) +
         ", \"termination\": " + JsonBool(port.Termination) + ", \"unicast\": " + JsonBool(port.UnicastOn) +
         ", \"unicastIp\": " + JsonString(port.UnicastIp.ToString()) + "}";
}

// Indented for its place in the nodes array: four spaces for the braces, six for the keys, eight
// for each port; an empty port list is written as [] on the ports line.
std::string NodeJson(const TNodeConfig& node) {
  std::string json = "    {\n";
  json += "      \"model\": " + JsonString(ModelName(node.Model)) + ",\n";
  json += "      \"mac\": " + JsonString(FormatMac(node.Mac)) + ",\n";
  json += "      \"firmware\": " + JsonString(node.Firmware) + ",\n";
  json += "      \"name\": " + JsonString(node.Name) + ",\n";
  json += "      \"network\": {\"dhcp\": " + std::to_string(node.DhcpMode) + ", \"ip\": " +
          JsonString(node.NodeIp.ToString()) + ", \"mask\": " + JsonString(node.Mask.ToString()) + "},\n";
  json += "      \"ports\": [";
  for (std::size_t p = 0; p < node.Ports.size(); ++p) json += (p ? ",\n        " : "\n        ") + PortJson(node.Ports[p]);
  return json + (node.Ports.empty() ? "]\n" : "\n      ]\n") + "    }";
}

// Reads the values of the document, remembering the first place that is wrong and why.
class DocumentReader {
 public:
  const std::string& Error() const { return error_; }

  // Keeps only the first failure, so checks failing later do not overwrite it; always false, so a
  // caller can return its result straight away.
  bool Fail(const std::string& place, const std::string& why) {
    if (error_.empty()) error_ = place + ": " + why;
    return false;
  }

  // The object's keys are all known ones (a misspelt key would otherwise be silently skipped).
  bool KnownKeys(const JsonValue& object, const std::string& place, std::initializer_list<std::string_view> keys) {
    // Stops at the first unknown key; the key goes through Shown because it comes from the
    // document.
    for (const auto& [key, value] : object.Members())
      if (std::find(keys.begin(), keys.end(), key) == keys.end())
        return Fail(Join(place, platform::Shown(key)), "not a known setting");
    return true;
  }

  const JsonValue* Value(const JsonValue& object, const std::string& place, std::string_view key, JsonValue::Kind kind) {
    const JsonValue* value = object.Member(key);
    // The comma operator records the failure, then yields nullptr as the return value.
    if (!value) return Fail(Join(place, key), "missing"), nullptr;
    if (value->Type() != kind)
      return Fail(Join(place, key), "expected " + std::string(platform::JsonKindText(kind))), nullptr;
    return value;
  }

  // Accepts only a number Integer() gives as a whole value from 0 to highest; e.g. with highest
  // 0xFF, both -1 and 256 fail with the same message.
  std::optional<std::int64_t> Integer(const JsonValue& object, const std::string& place, std::string_view key,
                                      std::int64_t highest) {
    const JsonValue* value = Value(object, place, key, JsonValue::Kind::Number);
    if (!value) return std::nullopt;
    const std::optional<std::int64_t> number = value->Integer();
    if (!number || *number < 0 || *number > highest)
      return Fail(Join(place, key), "expected a whole number from 0 to " + std::to_string(highest)), std::nullopt;
    return number;
  }

  std::optional<bool> Bool(const JsonValue& object, const std::string& place, std::string_view key) {
    const JsonValue* value = Value(object, place, key, JsonValue::Kind::Bool);
    return value ? value->Bool() : std::nullopt;
  }

  std::optional<std::string> String(const JsonValue& object, const std::string& place, std::string_view key) {
    const JsonValue* value = Value(object, place, key, JsonValue::Kind::String);
    return value ? std::optional(std::string(*value->String())) : std::nullopt;
  }

  // A missing or non-string value has already failed inside String; here only a string that does
  // not parse as IPv4 fails, with the text quoted.
  std::optional<platform::Ipv4Address> Address(const JsonValue& object, const std::string& place, std::string_view key) {
    const std::optional<std::string> text = String(object, place, key);
    if (!text) return std::nullopt;
    const std::optional<platform::Ipv4Address> address = platform::Ipv4Address::Parse(*text);
    if (!address) return Fail(Join(place, key), InQuotes(*text) + " is not an IPv4 address"), std::nullopt;
    return address;
  }

  // The root's place is empty, so top-level keys show bare ("version") and nested ones dotted
  // ("nodes[0].network.ip").
  static std::string Join(const std::string& place, std::string_view key) {
    return place.empty() ? std::string(key) : place + "." + std::string(key);
  }

 private:
  std::string error_;
};

// The port's settings; every value is checked with the rule the node objects refuse edits by,
// against the port as the document itself sets it up (its mode, protocol and offset mode).
std::optional<TPortConfig> ReadPort(DocumentReader& r, const JsonValue& json, const std::string& place) {
  // All nine values are read before any is tested, so the first missing or mistyped one in this
  // read order gives the error.
  if (!json.IsObject()) return r.Fail(place, "expected an object"), std::nullopt;
  if (!r.KnownKeys(json, place,
                   {"mode", "protocol", "subnet", "universe", "offsetMode", "size", "termination", "unicast", "unicastIp"}))
    return std::nullopt;
  const auto mode = r.Integer(json, place, "mode", 0xFF);
  const auto protocol = r.Integer(json, place, "protocol", 0xFF);
  const auto subnet = r.Integer(json, place, "subnet", 0xFFFF);
  const auto universe = r.Integer(json, place, "universe", 0xFFFF);
  const auto offsetMode = r.Bool(json, place, "offsetMode");
  const auto size = r.Integer(json, place, "size", 0xFFFF);
  const auto termination = r.Bool(json, place, "termination");
  const auto unicast = r.Bool(json, place, "unicast");
  const auto unicastIp = r.Address(json, place, "unicastIp");
  if (!mode || !protocol || !subnet || !universe || !offsetMode || !size || !termination || !unicast || !unicastIp)
    return std::nullopt;

  // The limit state comes from the document's own mode, protocol and offset mode, so each value is
  // checked as the port would stand after import.
  const TPortLimitState state{static_cast<std::uint8_t>(*mode), static_cast<std::uint8_t>(*protocol), *offsetMode};
  // Checked in this order, so e.g. a refused mode is reported before a refused universe.
  const std::pair<const char*, std::pair<TPortSetting, std::int64_t>> limited[] = {
      {"mode", {TPortSetting::Mode, *mode}},          {"protocol", {TPortSetting::Protocol, *protocol}},
      {"subnet", {TPortSetting::Subnet, *subnet}},    {"universe", {TPortSetting::Universe, *universe}},
      {"size", {TPortSetting::Size, *size}}};
  for (const auto& [key, check] : limited) {
    if (const std::string refusal = PortSettingRefusal(check.first, check.second, state); !refusal.empty())
      return r.Fail(DocumentReader::Join(place, key), refusal), std::nullopt;
  }
  TPortConfig port;
  // The range checks above (0xFF for mode and protocol, 0xFFFF for the others) keep these casts
  // from cutting any value.
  port.Mode = state.Mode;
  port.Protocol = state.Protocol;
  port.Subnet = static_cast<std::uint16_t>(*subnet);
  port.Universe = static_cast<std::uint16_t>(*universe);
  port.OffsetMode = *offsetMode;
  port.Size = static_cast<std::uint16_t>(*size);
  port.Termination = *termination;
  port.UnicastOn = *unicast;
  port.UnicastIp = *unicastIp;
  return port;
}

// Looks only among ImportableModels, so a known name of another model is still refused.
std::optional<KytModel> ModelByName(std::string_view name) {
  for (const KytModel model : ImportableModels)
    if (ModelName(model) == name) return model;
  return std::nullopt;
}

std::optional<TNodeConfig> ReadNode(DocumentReader& r, const JsonValue& json, const std::string& place) {
  if (!json.IsObject()) return r.Fail(place, "expected an object"), std::nullopt;
  if (!r.KnownKeys(json, place, {"model", "mac", "firmware", "name", "network", "ports"})) return std::nullopt;
  TNodeConfig node;
  const std::optional<std::string> model = r.String(json, place, "model");
  if (!model) return std::nullopt;
  const std::optional<KytModel> known = ModelByName(*model);
  if (!known) return r.Fail(place + ".model", InQuotes(*model) + " is not KYT2-10, KYT2-10/100 or KYT8"), std::nullopt;
  node.Model = *known;

  const std::optional<std::string> mac = r.String(json, place, "mac");
  if (!mac) return std::nullopt;
  const std::optional<MacAddress> parsed = ParseMac(*mac);
  // Text that does not parse and a parsed all-zero or group MAC fail with the same message.
  if (!parsed || !IsNodeMac(*parsed))
    return r.Fail(place + ".mac", InQuotes(*mac) + " is not a node's MAC address"), std::nullopt;
  node.Mac = *parsed;

  // firmware is the only optional key: when present it must be a string, when absent Firmware
  // stays empty.
  if (json.Member("firmware")) {
    const std::optional<std::string> firmware = r.String(json, place, "firmware");
    if (!firmware) return std::nullopt;
    node.Firmware = *firmware;
  }

  const std::optional<std::string> name = r.String(json, place, "name");
  if (!name) return std::nullopt;
  // A name is imported only when the node would report it back as written.
  if (platform::HasControlCharacter(*name))
    return r.Fail(place + ".name", "control characters cannot be part of a node name"), std::nullopt;
  // The name must survive TrimBlanks and NameAsCarried unchanged; e.g. a name with a leading blank
  // fails, as does any name NameAsCarried would alter.
  if (const std::string carried = NameAsCarried(platform::TrimBlanks(*name)); carried != *name)
    return r.Fail(place + ".name", "the node would be named " + InQuotes(carried) +
                                       " (at most " + std::to_string(kKytMaxNameLength) + " characters, Latin-1, no blanks at the ends)"),
           std::nullopt;
  node.Name = *name;

  const JsonValue* network = r.Value(json, place, "network", JsonValue::Kind::Object);
  const std::string networkPlace = place + ".network";
  if (!network || !r.KnownKeys(*network, networkPlace, {"dhcp", "ip", "mask"})) return std::nullopt;
  // dhcp may be any index into DhcpModeTexts, from 0 to its size minus one.
  const auto dhcp = r.Integer(*network, networkPlace, "dhcp", static_cast<std::int64_t>(DhcpModeTexts.size()) - 1);
  const auto ip = r.Address(*network, networkPlace, "ip");
  const auto mask = r.Address(*network, networkPlace, "mask");
  if (!dhcp || !ip || !mask) return std::nullopt;
  // The check the "Set IP" dialog makes: what the window refuses is not imported either.
  if (const TSetIpCheckOutcome check = CheckSetIpAddress(*ip, *mask); !check.Accepted)
    return r.Fail(networkPlace + (check.FailedField < 4 ? ".ip" : ".mask"), check.Reason), std::nullopt;
  node.DhcpMode = static_cast<std::uint8_t>(*dhcp);
  node.NodeIp = *ip;
  node.Mask = *mask;

  const JsonValue* ports = r.Value(json, place, "ports", JsonValue::Kind::Array);
  if (!ports) return std::nullopt;
  const std::size_t portCount = static_cast<std::size_t>(PortCount(node.Model));
  // The count must match the model exactly; e.g. three entries for a two-port model fail with "has
  // 2 ports, not 3".
  if (ports->Items().size() != portCount)
    return r.Fail(place + ".ports", "a " + *model + " has " + std::to_string(portCount) + " ports, not " +
                                        std::to_string(ports->Items().size())),
           std::nullopt;
  for (std::size_t p = 0; p < portCount; ++p) {
    // Each port's place carries its index, e.g. nodes[0].ports[1], which ReadPort extends with the
    // key.
    const std::optional<TPortConfig> port = ReadPort(r, ports->Items()[p], place + ".ports[" + std::to_string(p) + "]");
    if (!port) return std::nullopt;
    node.Ports.push_back(*port);
  }
  return node;
}

}  // namespace

// Built from the ports' Reported records: mode drops bit 7 through WithoutBit7, and protocol comes
// from ReportedProtocol rather than the raw record.
TNodeConfig NodeConfigOf(const TKytBox& node) {
  TNodeConfig config;
  config.Model = node.Model();
  config.Mac = node.Mac();
  config.Firmware = FirmwareText(node.Firmware());
  config.Name = node.NameOrEmpty();
  config.DhcpMode = node.DhcpMode();
  config.NodeIp = node.NodeIp();
  config.Mask = node.Mask();
  for (int p = 0; p < node.PortCount(); ++p) {
    const TKytPortRecord& r = node.Ports()[static_cast<std::size_t>(p)].Reported;
    config.Ports.push_back({WithoutBit7(r.Mode), node.ReportedProtocol(p), r.Subnet, r.Universe, r.OffsetMode != 0,
                            r.Size, r.Termination != 0, r.UnicastOn != 0, r.UnicastIp});
  }
  return config;
}

std::string WriteNodeConfigDocument(const std::vector<TNodeConfig>& nodes) {
  // Version comes first, as the reader requires it; an empty list is written as "nodes": [].
  std::string json = "{\n  \"version\": " + std::to_string(NodeConfigVersion) + ",\n  \"nodes\": [";
  for (std::size_t i = 0; i < nodes.size(); ++i) json += (i ? ",\n" : "\n") + NodeJson(nodes[i]);
  return json + (nodes.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

TNodeConfigReadResult ReadNodeConfigDocument(std::string_view text) {
  const platform::JsonReadResult parsed = platform::ReadJson(text, {NodeConfigMaxBytes, MaxDocumentDepth});
  // ReadJson gets the byte and depth limits; whatever it rejects is reported with its own error,
  // wrapped by NotADocument.
  if (!parsed.Value) return {std::nullopt, NotADocument(parsed.Error)};
  const JsonValue& document = *parsed.Value;
  DocumentReader r;
  if (!document.IsObject()) return {std::nullopt, NotADocument("expected an object")};
  if (!r.KnownKeys(document, "", {"version", "nodes"})) return {std::nullopt, r.Error()};
  const JsonValue* version = r.Value(document, "", "version", JsonValue::Kind::Number);
  if (!version) return {std::nullopt, r.Error()};
  // A version Integer() cannot give as a whole number compares unequal as none and is refused like
  // any other version.
  if (version->Integer() != NodeConfigVersion)
    return {std::nullopt, "version: this program reads version " + std::to_string(NodeConfigVersion) + " only"};
  const JsonValue* nodes = r.Value(document, "", "nodes", JsonValue::Kind::Array);
  if (!nodes) return {std::nullopt, r.Error()};

  std::vector<TNodeConfig> configs;
  // Maps each MAC to the index of its first entry, so a duplicate names both places; e.g. a MAC at
  // nodes[0] and again at nodes[3] fails at nodes[3].mac, pointing to nodes[0].
  std::map<MacAddress, std::size_t> seen;
  for (std::size_t i = 0; i < nodes->Items().size(); ++i) {
    const std::string place = "nodes[" + std::to_string(i) + "]";
    std::optional<TNodeConfig> node = ReadNode(r, nodes->Items()[i], place);
    // The first bad node ends the read; nodes already read are dropped.
    if (!node) return {std::nullopt, r.Error()};
    if (const auto [at, added] = seen.emplace(node->Mac, i); !added)
      return {std::nullopt, place + ".mac: " + FormatMac(node->Mac) + " is listed before, at nodes[" +
                                std::to_string(at->second) + "]"};
    configs.push_back(std::move(*node));
  }
  return {std::move(configs), {}};
}

TNodeConfigReadResult ReadNodeConfigFile(const std::filesystem::path& path) {
  std::error_code code;
  // The size is checked first, so a file over NodeConfigMaxBytes is refused without reading it; a
  // missing file fails here with the error_code message.
  const std::uintmax_t size = std::filesystem::file_size(path, code);
  if (code) return {std::nullopt, "cannot read it: " + code.message()};
  if (size > NodeConfigMaxBytes) return {std::nullopt, NotADocument(TooLarge(size))};
  // A std::system_error from reading becomes the same "cannot read it" message.
  try {
    const std::optional<std::string> text = platform::ReadFileIfExists(path);
    if (!text) return {std::nullopt, "cannot read it: no such file"};
    return ReadNodeConfigDocument(*text);
  } catch (const std::system_error& e) {
    return {std::nullopt, "cannot read it: " + std::string(e.what())};
  }
}

}  // namespace kyt
