/*
 * Turns the simulator's command line into SimOptions, and SimOptions into the list of node
 * configurations. ParseSimOptions passes each option and its value to a local handler through
 * ReadOptionPairs, which stops at the first refusal. It then checks the limits that depend on
 * several options together. BuildNodeConfigs numbers the nodes across the four models and derives
 * each node's MAC, address, name and port records from that number and the shared settings.
 * SimUsage holds the help text.
 */
#include "sim_options.h"

#include "platform/text_reading.h"

namespace kyt::sim {
namespace {

// Node numbers start at 1, so the highest one, 65535, still fits in hh:ll of the MAC; each model's
// count and the total are held to this limit.
constexpr int kMaxNodes = 0xFFFF;  // node numbers fill two MAC bytes
constexpr std::uint8_t kDefaultMode = 1;      // DMX out
constexpr std::uint8_t kDefaultProtocol = 4;  // Art-Net

// "P:MODE:PROTOCOL:SUBNET:UNIVERSE", P counted from 1.
std::optional<PortPreset> ParsePortPreset(std::string_view text) {
  // Splits on every colon and keeps empty pieces: "1:2:2:0:5" gives five parts, "1:2::0:5" also
  // gives five with an empty third one, and "1:2" gives two and is refused.
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    // When no colon is left, colon is npos, so the count is huge and substr takes everything up to
    // the end of the text.
    parts.push_back(text.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() != 5) return std::nullopt;
  const auto port = simulator::NumberUpTo<int>(parts[0], 8);
  const auto mode = simulator::NumberUpTo<std::uint8_t>(parts[1], 255);
  const auto protocol = simulator::NumberUpTo<std::uint8_t>(parts[2], 255);
  const auto subnet = simulator::NumberUpTo<std::uint8_t>(parts[3], 255);
  const auto universe = simulator::NumberUpTo<std::uint16_t>(parts[4], 0xFFFF);
  // Port 0 passes NumberUpTo but is refused here; port P is stored as P - 1, so "3:..." sets index
  // 2.
  if (!port || *port < 1 || !mode || !protocol || !subnet || !universe) return std::nullopt;
  return PortPreset{*port - 1, *mode, *protocol, *subnet, *universe};
}

std::string NodeName(const std::string& nameTemplate, int number) {
  std::string name;
  // Every '#' is replaced by the decimal number: for node 12, "Sim #" gives "Sim 12" and "#-#"
  // gives "12-12", while a template without '#' gives every node the same name.
  for (char c : nameTemplate) name += c == '#' ? std::to_string(number) : std::string(1, c);
  return name;
}

std::vector<TKytPortRecord> DefaultPorts(int count, const std::vector<PortPreset>& presets) {
  // Fields not set below, such as Subnet, keep the value the vector's value-initialisation gives
  // them.
  std::vector<TKytPortRecord> ports(static_cast<std::size_t>(count));
  for (int index = 0; index < count; ++index) {
    auto& record = ports[static_cast<std::size_t>(index)];
    record.Mode = kDefaultMode;
    record.Protocol = kDefaultProtocol;
    // Port index i defaults to universe i, so a KYT8's ports take universes 0 to 7.
    record.Universe = static_cast<std::uint16_t>(index);
    record.Size = 512;
  }
  for (const auto& preset : presets) {
    // A preset for a port the model lacks is skipped, such as port 5 on a two-port node. Presets
    // apply in command-line order, so a later one for the same port wins. A preset never changes
    // Size.
    if (preset.PortIndex >= count) continue;
    auto& record = ports[static_cast<std::size_t>(preset.PortIndex)];
    record.Mode = preset.Mode;
    record.Protocol = preset.Protocol;
    record.Subnet = preset.Subnet;
    record.Universe = preset.Universe;
  }
  return ports;
}

std::uint8_t MacModelByte(KytModel model) {
  switch (model) {
    case KytModel::Kyt2_10: return 0x10;
    case KytModel::Kyt2_10_100: return 0x20;
    case KytModel::Kyt8: return 0x80;
    case KytModel::Uninitialized: return 0x30;
  }
  // Reached only for a value outside the four enumerators.
  return 0;
}

}  // namespace

std::variant<SimOptions, std::string> ParseSimOptions(std::span<const std::string_view> arguments) {
  SimOptions options;
  // The handler returns an empty string when it accepts the pair, and the reason for refusal
  // otherwise.
  const auto take = [&](std::string_view option, std::string_view value) -> std::string {
    const auto refuse = [&](std::string_view why) { return simulator::BadValue(option, value, why); };
    if (option == "--kyt2" || option == "--kyt2-100" || option == "--kyt8" || option == "--uninit") {
      const auto count = simulator::NumberUpTo<int>(value, kMaxNodes);
      if (!count) return refuse("expected a node count");
      // Selects which count the option sets; the last branch can only be --uninit, the one option
      // the check above leaves.
      int& target = option == "--kyt2"       ? options.Kyt2_10
                    : option == "--kyt2-100" ? options.Kyt2_10_100
                    : option == "--kyt8"     ? options.Kyt8
                                             : options.Uninitialized;
      // Repeating a count option replaces the earlier count instead of adding to it.
      target = *count;
    } else if (option == "--base-ip") {
      const auto address = Ipv4Address::Parse(value);
      if (!address) return refuse("expected an IPv4 address");
      if (!address->IsLoopback()) return refuse("simulated nodes use loopback addresses (127.x.x.x) only");
      options.BaseIp = *address;
    } else if (option == "--firmware") {
      // Four dotted bytes, most significant first: the same shape as an IPv4 address.
      const auto version = Ipv4Address::Parse(value);
      if (!version) return refuse("expected four dotted numbers 0..255");
      options.Firmware = version->ToUint32();
    } else if (option == "--name") {
      options.NameTemplate = std::string(value);
    } else if (option == "--port") {
      const auto preset = ParsePortPreset(value);
      if (!preset) return refuse("expected PORT:MODE:PROTOCOL:SUBNET:UNIVERSE with PORT 1..8");
      options.Ports.push_back(*preset);
    } else if (option == "--interval") {
      // At most 3,600,000 ms, one hour; zero is refused.
      const auto ms = simulator::NumberUpTo<std::int64_t>(value, 3'600'000);
      if (!ms || *ms < 1) return refuse("expected milliseconds, 1 or more");
      options.IntervalMs = *ms;
    } else if (option == "--commands") {
      if (value != "apply" && value != "ignore") return refuse("expected apply or ignore");
      // Any other value was refused above, so "apply" leaves IgnoreCommands false even after an
      // earlier "ignore".
      options.IgnoreCommands = value == "ignore";
    } else if (option == "--dmx-levels") {
      const auto levels = platform::ByteList(value);
      // A list longer than 512 is refused rather than cut, matching the 512 slots of a pool
      // universe.
      if (!levels || levels->size() > 512) return refuse("expected up to 512 levels 0..255 separated by commas");
      options.DmxLevels = *levels;
    } else if (option == "--dmx-interval") {
      // At most 60,000 ms, one minute.
      const auto ms = simulator::NumberUpTo<std::int64_t>(value, 60'000);
      if (!ms || *ms < 1) return refuse("expected milliseconds, 1 or more");
      options.DmxIntervalMs = *ms;
    } else if (option == "--interface") {
      // An empty value is refused; anything else is kept exactly as typed.
      if (value.empty()) return refuse("expected an interface's name or IPv4 address");
      options.Interface = std::string(value);
    } else {
      return "unknown option " + std::string(option) + " (see --help)";
    }
    return {};
  };
  if (const std::optional<std::string> refused = simulator::ReadOptionPairs(arguments, options, take)) return *refused;
  // --help and --version skip the checks below, so they work without any node option.
  if (options.Help || options.Version) return options;

  // NodeCount sums four counts of at most 65535 each, so it stays within 262,140 and cannot
  // overflow an int before the total is held to kMaxNodes.
  if (options.NodeCount() == 0) return std::string("no nodes: give --kyt2, --kyt2-100, --kyt8 or --uninit");
  if (options.NodeCount() > kMaxNodes) return "at most " + std::to_string(kMaxNodes) + " nodes";
  // The check needs both the base address and the node count, since the last node sends from
  // BaseIp + NodeCount - 1.
  if (!simulator::StaysOnLoopback(options.BaseIp, static_cast<std::uint64_t>(options.NodeCount())))
    return "the node addresses from " + options.BaseIp.ToString() + " run out of the loopback range 127.x.x.x";
  return options;
}

std::string SimUsage() {
  return R"(Usage: kytsim [OPTIONS]
Simulates KYT Ethernet DMX nodes on this machine's loopback network: every node sends its
status reply (or, uninitialised, its announcement) to the node group once per interval from
its own loopback address, answers polls, and applies the commands addressed to its MAC.

Nodes (at least one; numbered from 1 in this order):
  --kyt2 N          N nodes of model KYT2-10 (2 ports)
  --kyt2-100 N      N nodes of model KYT2-10/100 (2 ports)
  --kyt8 N          N nodes of model KYT8 (8 ports)
  --uninit N        N uninitialised nodes (announcements to 237.1.1.2, port 57923); given an
                    address by set-IP, one restarts as a KYT2-10/100
Node settings (the same for every node):
  --base-ip IPV4    address of node 1; node n uses BASE + n - 1 (default 127.0.1.1). Loopback
                    addresses only
  --firmware A.B.C.D  firmware version (default 1.5.4.0)
  --name TEXT       node name, '#' standing for the node's number (default "Sim #")
  --port P:MODE:PROTOCOL:SUBNET:UNIVERSE
                    settings of port P (1..8) as the node stores them; repeatable. MODE: 0
                    disabled, 1 DMX out, 2 DMX in, 5 pipe. PROTOCOL: 0..15, e.g. 2 VornNet DMX
                    Pool, 4 Art-Net, 9 ShowNet. Default for port P: 1:4:0:P-1 (DMX out, Art-Net)
  --interval MS     status reply interval in milliseconds (default 1000)
  --commands apply|ignore
                    whether the nodes take the commands sent to them (default apply); ignoring
                    nodes still answer polls, and show how the utility treats edits not taken
DMX on the pool (ports whose PROTOCOL is 2):
  --dmx-levels L    what a DMX In port sends: levels 0..255 separated by commas, from slot 1 (the
                    rest 0); default: a ramp that moves one step a frame
  --dmx-interval MS how often a DMX In port sends its universe, as a raw universe with its port
                    index to its group (SUBNET) and UNIVERSE (default 25, 40 a second)
                    A DMX Out port takes the pool datagrams for its group and universe, and those
                    sent to its node, and logs them (--log)
Network and output:
  --interface NAME  multicast interface, by its name or IPv4 address (default: the system's choice)
  --log FILE        append every datagram the nodes receive to FILE as one JSON object a line,
                    a pool datagram a DMX Out port takes with its type, group, universe, offset,
                    count and slots
  --duration S      stop after S seconds (default: run until interrupted)
  --help            this text
  --version         the version of kytsim

MAC of node n: 02:4B:59:MM:hh:ll, hh:ll = n, MM = 10 (KYT2-10), 20 (KYT2-10/100), 80 (KYT8),
30 (uninitialised). Each node is listed on standard output at start as
"MODEL MAC ADDRESS NAME"; the line "ready" follows once every socket is open.
A set-IP command makes a node silent for 2 seconds; it then sends from its new address when
that is a loopback address, otherwise from its old one, reporting the new address either way.
)";
}

std::vector<NodeConfig> BuildNodeConfigs(const SimOptions& options) {
  std::vector<NodeConfig> nodes;
  // number keeps counting across the four models, so with --kyt2 2 --kyt8 1 the KYT8 is node 3.
  int number = 0;
  const auto add = [&](KytModel model, int count) {
    for (int i = 0; i < count; ++i) {
      ++number;
      NodeConfig config;
      config.Model = model;
      // The node number fills the last two bytes: node 300 is 0x012C, which gives 01:2C.
      config.Mac = {0x02, 0x4B, 0x59, MacModelByte(model), static_cast<std::uint8_t>(number >> 8),
                    static_cast<std::uint8_t>(number)};
      config.Address = Ipv4Address(options.BaseIp.ToUint32() + static_cast<std::uint32_t>(number - 1));
      config.Name = NodeName(options.NameTemplate, number);
      config.Firmware = options.Firmware;
      // Only the KYT8 gets eight records; every other model, the uninitialised one included, gets
      // two.
      config.Ports = DefaultPorts(model == KytModel::Kyt8 ? 8 : 2, options.Ports);
      config.IgnoresCommands = options.IgnoreCommands;
      nodes.push_back(std::move(config));
    }
  };
  add(KytModel::Kyt2_10, options.Kyt2_10);
  add(KytModel::Kyt2_10_100, options.Kyt2_10_100);
  add(KytModel::Kyt8, options.Kyt8);
  add(KytModel::Uninitialized, options.Uninitialized);
  return nodes;
}

}  // namespace kyt::sim
