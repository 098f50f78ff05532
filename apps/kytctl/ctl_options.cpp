/*
 * Turns the words after the program name into an Options value or an error message for the verbs
 * in Verbs. ParseCommandLine works in passes: it looks up the verb, splits the rest into options
 * with values and positional words, and checks every option against the verb's allowed list. It
 * then reads the options shared by the verbs, those of the verb itself, and finally the positional
 * argument. The first failure returns a ParseResult with no options, so a caller never gets a
 * partly filled Options.
 */
#include "ctl_options.h"

#include <map>

#include "dmx_options.h"
#include "console_commands.h"
#include "midi_options.h"
#include "kyt/kyt_wire.h"
#include "kyt/port_protocols.h"
#include "kyt/set_ip_check.h"
#include "platform/text_reading.h"
#include "platform/shown_text.h"

namespace kyt::ctl {

using platform::HasControlCharacter;
using platform::Shown;
using platform::Quoted;

namespace {

// Only the first argument is looked up here, so --help, -h and --version act as verbs only in that
// place; after a verb they go through the option and argument rules.
const std::map<std::string, Verb> Verbs{
    {"discover", Verb::Discover}, {"watch", Verb::Watch},       {"set-ip", Verb::SetIp}, {"identify", Verb::Identify},
    {"name", Verb::Name},         {"leds", Verb::Leds},         {"webadmin", Verb::WebAdmin}, {"port", Verb::Port},
    {"export", Verb::Export},     {"import", Verb::Import},     {"help", Verb::Help},
    // The conventions of every command-line program.
    {"--help", Verb::Help},       {"-h", Verb::Help},           {"--version", Verb::Version},
};

// Options that take a value; the others are flags.
bool TakesValue(const std::string& option) {
  // Every other word starting with -- takes the next argument as its value, including names no
  // verb allows, which are rejected later.
  return option != "--json" && option != "--force" && option != "--dry-run" && option != "--yes";
}

// The options that may be given more than once: each adds a node to poll, or to export.
bool MayRepeat(const std::string& option, Verb verb) {
  // --mac repeats only for export; for the other verbs a second --mac is an error.
  return option == "--poll" || (option == "--mac" && verb == Verb::Export);
}

// Bounds are inclusive: Number("3600", 1, 3600) gives 3600, while "0" or text that is not a whole
// number gives nothing.
std::optional<long long> Number(const std::string& text, long long lowest, long long highest) {
  const std::optional<long long> value = platform::WholeNumber<long long>(text);
  if (!value || *value < lowest || *value > highest) return std::nullopt;
  return value;
}

// Why the name cannot be given to a node, or empty. A name the wire would change (cut, or with
// characters it cannot carry) goes only with --force; the message shows what would be sent.
std::string NameRefusal(const std::string& name, bool force) {
  if (HasControlCharacter(name)) return "name: control characters cannot be part of a node name";
  const std::string_view trimmed = platform::TrimBlanks(name);
  if (trimmed.empty()) return "name: the name is empty";
  // Blanks at the ends do not count as a change: " Stage " is compared as "Stage", so only what
  // NameAsCarried cuts or replaces needs --force.
  const std::string carried = NameAsCarried(trimmed);
  if (carried == trimmed || force) return {};
  return "name: the node would be named " + Quoted(carried) + " (at most " + std::to_string(kKytMaxNameLength) +
         " characters, Latin-1 only); add --force to send that";
}

// Exactly one of the two words as given; anything else, even in another case, gives nothing.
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

// With no mode, output names are tried before input names, so a name both lists share resolves to
// its output number; with a mode, only the names of its direction count, output meaning pmDmxOut.
std::optional<std::uint8_t> ProtocolByName(const std::string& name, std::optional<std::uint8_t> mode) {
  for (const bool output : {true, false}) {
    if (mode && (*mode == pmDmxOut) != output) continue;
    for (std::uint8_t protocol = 0; protocol < ProtocolCount; ++protocol)
      if (ProtocolName(protocol, output) == name) return protocol;
  }
  return std::nullopt;
}

// The split arguments; error is set by address lookups that fail, for the caller to check after
// them.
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
  if (verb == Verbs.end()) return fail("unknown command " + Quoted(args[0]));
  Options options;
  options.Command = verb->second;
  // help and version take no further arguments at all, not even --interface.
  if (options.Command == Verb::Help || options.Command == Verb::Version)
    return args.size() == 1 ? ParseResult{options, {}} : fail(args[0] + " takes no arguments");

  Parser p;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Only words starting with -- are options; a single-dash word such as -h is kept as a
    // positional argument.
    if (arg.rfind("--", 0) != 0) {
      p.positional.push_back(arg);
    } else if (p.values.count(arg) != 0 && !MayRepeat(arg, options.Command)) {
      return fail(Shown(arg) + " is given more than once");
    } else if (!TakesValue(arg)) {
      p.values.emplace(arg, "");
    } else if (i + 1 < args.size()) {
      p.values.emplace(arg, args[++i]);
    } else {
      return fail(Shown(arg) + " needs a value");
    }
  }

  static const std::map<Verb, std::vector<std::string>> allowed{
      {Verb::Discover, {"--seconds", "--period", "--json", "--poll"}},
      {Verb::Watch, {"--seconds", "--json"}},
      {Verb::SetIp, {"--mac", "--ip", "--mask", "--dhcp"}},
      {Verb::Identify, {"--mac", "--timeout"}},
      {Verb::Name, {"--mac", "--timeout", "--force"}},
      {Verb::Leds, {"--mac", "--timeout"}},
      {Verb::WebAdmin, {"--mac", "--timeout"}},
      {Verb::Port,
       {"--mac", "--timeout", "--port", "--mode", "--protocol", "--subnet", "--universe", "--offset-mode", "--size",
        "--termination", "--unicast"}},
      {Verb::Export, {"--mac", "--timeout"}},
      {Verb::Import, {"--mac", "--dry-run", "--yes"}},
  };
  // --interface and --max-nodes pass for every verb that reaches here; allowed has an entry for
  // each such verb, so at() finds one.
  for (const auto& [option, value] : p.values) {
    const auto& known = allowed.at(options.Command);
    if (option != "--interface" && option != "--max-nodes" && std::find(known.begin(), known.end(), option) == known.end())
      return fail("unknown option " + Shown(option) + " for " + args[0]);
  }
  // A bad address is recorded in p.error and nothing is returned, so callers check p.error as
  // well: nothing with no error means the option was absent.
  auto address = [&](const std::string& option) -> std::optional<platform::Ipv4Address> {
    const auto text = p.Value(option);
    if (!text) return std::nullopt;
    const auto parsed = platform::Ipv4Address::Parse(*text);
    if (!parsed) p.error = option + ": " + Quoted(*text) + " is not an IPv4 address";
    return parsed;
  };

  // Kept as text; it is not checked here.
  options.Interface = p.Value("--interface");
  if (const auto maxNodes = p.Value("--max-nodes")) {
    const auto count = Number(*maxNodes, 1, 1'000'000);
    if (!count) return fail("--max-nodes: expected a number of nodes from 1 to 1000000");
    options.MaxNodes = static_cast<std::size_t>(*count);
  }
  // Seconds to milliseconds: the largest, 3600, gives 3600000, well within int.
  if (const auto timeout = p.Value("--timeout")) {
    const auto seconds = Number(*timeout, 1, 3600);
    if (!seconds) return fail("--timeout: expected whole seconds from 1 to 3600");
    options.TimeoutMs = static_cast<int>(*seconds * 1000);
  }

  switch (options.Command) {
    case Verb::Discover: {
      if (const auto seconds = p.Value("--seconds")) {
        const auto value = Number(*seconds, 1, 3600);
        if (!value) return fail("--seconds: expected whole seconds from 1 to 3600");
        options.Seconds = static_cast<int>(*value);
      }
      if (const auto period = p.Value("--period")) {
        // Works only because --seconds was read just above.
        if (options.Seconds) return fail("--period and --seconds: give one of them");
        const auto value = Number(*period, 100, 60'000);
        if (!value) return fail("--period: expected milliseconds from 100 to 60000");
        options.PeriodMs = static_cast<int>(*value);
      }
      options.Json = p.values.count("--json") > 0;
      // Every --poll is parsed; values under one multimap key keep their insertion order, so Poll
      // follows the command line.
      for (auto [it, end] = p.values.equal_range("--poll"); it != end; ++it) {
        const auto parsed = platform::Ipv4Address::Parse(it->second);
        if (!parsed) return fail("--poll: " + Quoted(it->second) + " is not an IPv4 address");
        options.Poll.push_back(*parsed);
      }
      break;
    }
    case Verb::Watch: {
      if (const auto seconds = p.Value("--seconds")) {
        const auto value = Number(*seconds, 1, 86'400);
        if (!value) return fail("--seconds: expected whole seconds from 1 to 86400");
        options.Seconds = static_cast<int>(*value);
      }
      options.Json = p.values.count("--json") > 0;
      break;
    }
    // No --mac leaves Macs empty; a MAC given twice is kept twice.
    case Verb::Export:
      for (auto [it, end] = p.values.equal_range("--mac"); it != end; ++it) {
        const auto parsed = ParseMac(it->second);
        if (!parsed) return fail("--mac: " + Quoted(it->second) + " is not six hex bytes");
        options.Macs.push_back(*parsed);
      }
      break;
    // Here --mac is optional; HasMac tells whether Mac was set.
    case Verb::Import:
      if (const auto mac = p.Value("--mac")) {
        const auto parsed = ParseMac(*mac);
        if (!parsed) return fail("--mac: " + Quoted(*mac) + " is not six hex bytes");
        options.Mac = *parsed;
        options.HasMac = true;
      }
      options.DryRun = p.values.count("--dry-run") > 0;
      options.Yes = p.values.count("--yes") > 0;
      break;
    // set-ip, identify, name, leds, webadmin and port all need exactly one --mac.
    default: {
      const auto mac = p.Value("--mac");
      if (!mac) return fail("--mac is required");
      const auto parsed = ParseMac(*mac);
      if (!parsed) return fail("--mac: " + Quoted(*mac) + " is not six hex bytes");
      options.Mac = *parsed;
      break;
    }
  }
  if (!p.error.empty()) return fail(p.error);

  // name, leds, webadmin and import take one word that is not an option; it may stand anywhere
  // among the options.
  const std::size_t expectedPositional = options.Command == Verb::Name || options.Command == Verb::Leds ||
                                                 options.Command == Verb::WebAdmin || options.Command == Verb::Import
                                             ? 1
                                             : 0;
  // When none is expected the first one is named in the message; with one expected, zero or
  // several give the same message.
  if (p.positional.size() != expectedPositional)
    return fail(expectedPositional ? "expected exactly one argument after the options"
                                   : "unexpected argument " + Quoted(p.positional[0]));

  switch (options.Command) {
    case Verb::SetIp: {
      const auto ip = address("--ip");
      if (!p.error.empty()) return fail(p.error);
      if (!ip) return fail("--ip is required");
      options.Ip = *ip;
      // Without --mask the mask keeps the value Options starts with.
      if (const auto mask = address("--mask")) options.Mask = *mask;
      if (!p.error.empty()) return fail(p.error);
      if (const auto dhcp = p.Value("--dhcp")) {
        // Accepted modes run from 0 to one less than the number of DhcpModeTexts entries.
        const auto value = Number(*dhcp, 0, static_cast<long long>(DhcpModeTexts.size()) - 1);
        if (!value) return fail("--dhcp: expected a DHCP mode from 0 to 9");
        options.Dhcp = static_cast<std::uint8_t>(*value);
      }
      // The check of the "Set IP" dialog: what the window refuses is not sent from here either.
      if (const TSetIpCheckOutcome check = CheckSetIpAddress(options.Ip, options.Mask); !check.Accepted) {
        // A failed field below 4 is reported against --ip, any other against --mask.
        const bool addressFailed = check.FailedField < 4;
        return fail((addressFailed ? "--ip " + options.Ip.ToString() : "--mask " + options.Mask.ToString()) + ": " +
                    check.Reason);
      }
      break;
    }
    case Verb::Name:
      options.Text = p.positional[0];
      options.Force = p.values.count("--force") > 0;
      if (const std::string refusal = NameRefusal(options.Text, options.Force); !refusal.empty()) return fail(refusal);
      break;
    case Verb::Import:
      options.File = p.positional[0];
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
      // On means disabled here: the word disable gives true.
      options.On = *disable;
      break;
    }
    case Verb::Port: {
      PortChanges& c = options.Changes;
      const auto port = p.Value("--port");
      // Ports count from 1 on the command line and from 0 in PortChanges: --port 3 gives c.Port 2.
      // A missing --port fails like a bad one.
      const auto portNumber = port ? Number(*port, 1, 8) : std::nullopt;
      if (!portNumber) return fail("--port: expected a port number from 1 to 8");
      c.Port = static_cast<int>(*portNumber) - 1;
      if (const auto mode = p.Value("--mode")) {
        c.Mode = ModeByName(*mode);
        if (!c.Mode) return fail("--mode: unknown mode " + Quoted(*mode));
      }
      if (const auto protocol = p.Value("--protocol")) {
        // --mode is read first so that its direction decides which protocol names count.
        c.Protocol = ProtocolByName(*protocol, c.Mode);
        if (!c.Protocol) return fail("--protocol: unknown protocol " + Quoted(*protocol));
      }
      // Fails only on a bad value; an absent option leaves the field unset and passes.
      auto number = [&](const char* option, long long highest, std::optional<std::uint16_t>& field) {
        if (const auto text = p.Value(option)) {
          const auto value = Number(*text, 0, highest);
          if (!value) return false;
          field = static_cast<std::uint16_t>(*value);
        }
        return true;
      };
      // Subnet is limited to 255 although the field holds 16 bits.
      if (!number("--subnet", 255, c.Subnet)) return fail("--subnet: expected a number from 0 to 255");
      if (!number("--universe", 65535, c.Universe)) return fail("--universe: expected a number from 0 to 65535");
      if (!number("--size", 65535, c.Size)) return fail("--size: expected a number from 0 to 65535");
      // The field is assigned before the check; a word other than on or off leaves it empty and
      // fails.
      for (auto [option, field] : {std::pair{"--offset-mode", &c.OffsetMode}, std::pair{"--termination", &c.Termination}}) {
        if (const auto text = p.Value(option)) {
          *field = Switch(*text, "on", "off");
          if (!*field) return fail(std::string(option) + ": expected on or off");
        }
      }
      if (const auto unicast = p.Value("--unicast")) {
        if (*unicast == "off") {
          // An engaged outer optional holding no address: a change is asked, and it switches
          // unicast off; without --unicast the outer optional stays empty.
          c.Unicast = std::optional<platform::Ipv4Address>();
        } else {
          const auto parsed = platform::Ipv4Address::Parse(*unicast);
          if (!parsed) return fail("--unicast: expected an IPv4 address or off");
          c.Unicast = parsed;
        }
      }
      // A port command with no change to send is refused.
      if (c.Empty()) return fail("port: nothing to change");
      break;
    }
    default:
      break;
  }
  return {options, {}};
}

std::string UsageText() {
  // The verbs here are followed by the dmx, midi and console texts and by the notes on options and
  // exit status.
  return R"(usage: kytctl COMMAND [OPTIONS]
  discover [--period MS | --seconds S] [--json] [--poll IPV4 ...]
                                                      list the nodes heard within one status period of
                                                      the nodes (MS, default 1000) and 250 ms more, and
                                                      the nodes polled at IPV4 once they answered (at
                                                      most a second); or within a fixed S seconds
  watch [--seconds S] [--json]                        print the nodes' events as they happen, one a line:
                                                      appeared, not alive, back, rebooted, changed, and
                                                      the commands sent to them; for S seconds or until
                                                      interrupted
  set-ip --mac MAC --ip IPV4 [--mask IPV4] [--dhcp 0-9]
                                                      give a node an address (mask default 255.255.255.0,
                                                      DHCP mode default 2)
  identify --mac MAC                                  flash the node's LEDs
  name --mac MAC [--force] TEXT                       rename the node (--force: even when the name must be
                                                      cut to 31 characters or has characters beyond Latin-1)
  leds --mac MAC on|off                               switch the node's LEDs
  webadmin --mac MAC enable|disable                   switch the node's web administration
  port --mac MAC --port N [--mode NAME] [--protocol NAME] [--subnet N] [--universe N]
       [--offset-mode on|off] [--size N] [--termination on|off] [--unicast IPV4|off]
                                                      change port N (from 1) of the node
  export [--mac MAC ...]                              print the settings of the nodes with the MACs (default:
                                                      every node heard in one status period) as a JSON document
  import FILE [--mac MAC] [--dry-run] [--yes]         show what the document FILE would change on each node
                                                      (matched by MAC; with --mac its only node goes to that
                                                      node), ask, and apply it one confirmed command at a time;
                                                      --dry-run only shows, --yes does not ask
  help, --help                                        this text
  --version                                           the version of kytctl
)" + DmxUsageText() + MidiUsageText() + ConsoleUsageText() + R"(Every command but help and midi takes --interface NAME (the multicast interface, by its name such as
eth0 or one of its addresses), every one but dmx, midi and console --max-nodes N (how many nodes heard on the network are listed,
default 4096); node commands take --timeout S (default 5). Exit status: 0 done, 2 bad arguments
or no answer, 3 not confirmed (dmx: the sockets cannot be opened; midi: no port matches or it
cannot be opened; import: a change not confirmed in time), 4 refused.
)";
}

}  // namespace kyt::ctl
