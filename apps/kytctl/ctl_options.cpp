#include "ctl_options.h"

#include <charconv>
#include <map>

#include "kyt/port_protocols.h"
#include "kyt/set_ip_check.h"

namespace kyt::ctl {
namespace {

const std::map<std::string, Verb> Verbs{
    {"discover", Verb::Discover}, {"set-ip", Verb::SetIp}, {"identify", Verb::Identify}, {"name", Verb::Name},
    {"leds", Verb::Leds},         {"webadmin", Verb::WebAdmin}, {"port", Verb::Port},    {"help", Verb::Help},
};

// Options that take a value, per verb; "--json" is the only flag.
bool TakesValue(const std::string& option) { return option != "--json"; }

std::optional<long long> Number(const std::string& text, long long lowest, long long highest) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (value < lowest || value > highest) return std::nullopt;
  return value;
}

std::optional<bool> Switch(const std::string& text, const char* on, const char* off) {
  if (text == on) return true;
  if (text == off) return false;
  return std::nullopt;
}

std::optional<std::uint8_t> ModeByName(const std::string& name) {
  for (const TKytChoice& choice : ModeChoices())
    if (choice.Text == name) return choice.Value;
  return std::nullopt;
}

std::optional<std::uint8_t> ProtocolByName(const std::string& name, std::optional<std::uint8_t> mode) {
  for (const bool output : {true, false}) {
    if (mode && (*mode == pmDmxOut) != output) continue;
    for (std::uint8_t protocol = 0; protocol < ProtocolCount; ++protocol)
      if (ProtocolName(protocol, output) == name) return protocol;
  }
  return std::nullopt;
}

struct Parser {
  std::vector<std::string> positional;
  std::multimap<std::string, std::string> values;
  std::string error;

  std::optional<std::string> Value(const std::string& option) const {
    const auto it = values.find(option);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  }
};

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
  auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
  if (args.empty()) return fail("no command given (try: kytctl help)");
  const auto verb = Verbs.find(args[0]);
  if (verb == Verbs.end()) return fail("unknown command '" + args[0] + "'");
  Options options;
  options.Command = verb->second;

  Parser p;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.rfind("--", 0) != 0) {
      p.positional.push_back(arg);
    } else if (!TakesValue(arg)) {
      p.values.emplace(arg, "");
    } else if (i + 1 < args.size()) {
      p.values.emplace(arg, args[++i]);
    } else {
      return fail(arg + " needs a value");
    }
  }

  static const std::map<Verb, std::vector<std::string>> allowed{
      {Verb::Discover, {"--seconds", "--json", "--poll"}},
      {Verb::SetIp, {"--mac", "--ip", "--mask", "--dhcp"}},
      {Verb::Identify, {"--mac", "--timeout"}},
      {Verb::Name, {"--mac", "--timeout"}},
      {Verb::Leds, {"--mac", "--timeout"}},
      {Verb::WebAdmin, {"--mac", "--timeout"}},
      {Verb::Port,
       {"--mac", "--timeout", "--port", "--mode", "--protocol", "--subnet", "--universe", "--offset-mode", "--size",
        "--termination", "--unicast"}},
      {Verb::Help, {}},
  };
  for (const auto& [option, value] : p.values) {
    const auto& known = allowed.at(options.Command);
    if (option != "--interface" && option != "--max-nodes" && std::find(known.begin(), known.end(), option) == known.end())
      return fail("unknown option " + option + " for " + args[0]);
  }
  auto address = [&](const std::string& option) -> std::optional<platform::Ipv4Address> {
    const auto text = p.Value(option);
    if (!text) return std::nullopt;
    const auto parsed = platform::Ipv4Address::Parse(*text);
    if (!parsed) p.error = option + ": '" + *text + "' is not an IPv4 address";
    return parsed;
  };

  options.Interface = address("--interface");
  if (const auto maxNodes = p.Value("--max-nodes")) {
    const auto count = Number(*maxNodes, 1, 1'000'000);
    if (!count) return fail("--max-nodes: expected a number of nodes from 1 to 1000000");
    options.MaxNodes = static_cast<std::size_t>(*count);
  }
  if (const auto timeout = p.Value("--timeout")) {
    const auto seconds = Number(*timeout, 1, 3600);
    if (!seconds) return fail("--timeout: expected whole seconds from 1 to 3600");
    options.TimeoutMs = static_cast<int>(*seconds * 1000);
  }

  switch (options.Command) {
    case Verb::Help:
      return {options, {}};
    case Verb::Discover: {
      if (const auto seconds = p.Value("--seconds")) {
        const auto value = Number(*seconds, 1, 3600);
        if (!value) return fail("--seconds: expected whole seconds from 1 to 3600");
        options.Seconds = static_cast<int>(*value);
      }
      options.Json = p.values.count("--json") > 0;
      for (auto [it, end] = p.values.equal_range("--poll"); it != end; ++it) {
        const auto parsed = platform::Ipv4Address::Parse(it->second);
        if (!parsed) return fail("--poll: '" + it->second + "' is not an IPv4 address");
        options.Poll.push_back(*parsed);
      }
      break;
    }
    default: {
      const auto mac = p.Value("--mac");
      if (!mac) return fail("--mac is required");
      const auto parsed = ParseMac(*mac);
      if (!parsed) return fail("--mac: '" + *mac + "' is not six hex bytes");
      options.Mac = *parsed;
      break;
    }
  }
  if (!p.error.empty()) return fail(p.error);

  const std::size_t expectedPositional = options.Command == Verb::Name || options.Command == Verb::Leds ||
                                                 options.Command == Verb::WebAdmin
                                             ? 1
                                             : 0;
  if (p.positional.size() != expectedPositional)
    return fail(expectedPositional ? "expected exactly one argument after the options" : "unexpected argument '" + p.positional[0] + "'");

  switch (options.Command) {
    case Verb::SetIp: {
      const auto ip = address("--ip");
      if (!p.error.empty()) return fail(p.error);
      if (!ip) return fail("--ip is required");
      options.Ip = *ip;
      if (const auto mask = address("--mask")) options.Mask = *mask;
      if (!p.error.empty()) return fail(p.error);
      if (const auto dhcp = p.Value("--dhcp")) {
        const auto value = Number(*dhcp, 0, static_cast<long long>(DhcpModeTexts.size()) - 1);
        if (!value) return fail("--dhcp: expected a DHCP mode from 0 to 9");
        options.Dhcp = static_cast<std::uint8_t>(*value);
      }
      break;
    }
    case Verb::Name:
      options.Text = p.positional[0];
      break;
    case Verb::Leds: {
      const auto on = Switch(p.positional[0], "on", "off");
      if (!on) return fail("leds: expected on or off");
      options.On = *on;
      break;
    }
    case Verb::WebAdmin: {
      const auto disable = Switch(p.positional[0], "disable", "enable");
      if (!disable) return fail("webadmin: expected enable or disable");
      options.On = *disable;
      break;
    }
    case Verb::Port: {
      PortChanges& c = options.Changes;
      const auto port = p.Value("--port");
      const auto portNumber = port ? Number(*port, 1, 8) : std::nullopt;
      if (!portNumber) return fail("--port: expected a port number from 1 to 8");
      c.Port = static_cast<int>(*portNumber) - 1;
      if (const auto mode = p.Value("--mode")) {
        c.Mode = ModeByName(*mode);
        if (!c.Mode) return fail("--mode: unknown mode '" + *mode + "'");
      }
      if (const auto protocol = p.Value("--protocol")) {
        c.Protocol = ProtocolByName(*protocol, c.Mode);
        if (!c.Protocol) return fail("--protocol: unknown protocol '" + *protocol + "'");
      }
      auto number = [&](const char* option, long long highest, std::optional<std::uint16_t>& field) {
        if (const auto text = p.Value(option)) {
          const auto value = Number(*text, 0, highest);
          if (!value) return false;
          field = static_cast<std::uint16_t>(*value);
        }
        return true;
      };
      if (!number("--subnet", 255, c.Subnet)) return fail("--subnet: expected a number from 0 to 255");
      if (!number("--universe", 65535, c.Universe)) return fail("--universe: expected a number from 0 to 65535");
      if (!number("--size", 65535, c.Size)) return fail("--size: expected a number from 0 to 65535");
      for (auto [option, field] : {std::pair{"--offset-mode", &c.OffsetMode}, std::pair{"--termination", &c.Termination}}) {
        if (const auto text = p.Value(option)) {
          *field = Switch(*text, "on", "off");
          if (!*field) return fail(std::string(option) + ": expected on or off");
        }
      }
      if (const auto unicast = p.Value("--unicast")) {
        if (*unicast == "off") {
          c.Unicast = std::optional<platform::Ipv4Address>();
        } else {
          const auto parsed = platform::Ipv4Address::Parse(*unicast);
          if (!parsed) return fail("--unicast: expected an IPv4 address or off");
          c.Unicast = parsed;
        }
      }
      if (c.Empty()) return fail("port: nothing to change");
      break;
    }
    default:
      break;
  }
  return {options, {}};
}

std::string UsageText() {
  return R"(usage: kytctl COMMAND [OPTIONS]
  discover [--seconds S] [--json] [--poll IPV4 ...]   list the nodes heard within S seconds (default 3)
  set-ip --mac MAC --ip IPV4 [--mask IPV4] [--dhcp 0-9]
                                                      give a node an address (mask default 255.255.255.0,
                                                      DHCP mode default 2)
  identify --mac MAC                                  flash the node's LEDs
  name --mac MAC TEXT                                 rename the node
  leds --mac MAC on|off                               switch the node's LEDs
  webadmin --mac MAC enable|disable                   switch the node's web administration
  port --mac MAC --port N [--mode NAME] [--protocol NAME] [--subnet N] [--universe N]
       [--offset-mode on|off] [--size N] [--termination on|off] [--unicast IPV4|off]
                                                      change port N (from 1) of the node
Every command takes --interface IPV4 (the multicast interface) and --max-nodes N (how many nodes
heard on the network are listed, default 4096); node commands take --timeout S (default 5). Exit status: 0 done, 2 bad arguments or no answer, 3 not confirmed, 4 refused.
)";
}

}  // namespace kyt::ctl
