/*
 * Turns the arguments after "dmx" into DmxOptions. Every check throws OptionFailure, which is
 * caught once in ParseDmxCommandLine and returned as a one-line error. The order is the verb,
 * which picks the allowed options, then the protocol, then a refusal of the other protocols'
 * options, then the universe address, then the values of the verb with their ranges and defaults.
 * Levels are written into a 512-slot array that starts at zero.
 */
#include "dmx_options.h"

#include <algorithm>
#include <set>

#include "platform/text_reading.h"
#include "sub_command_options.h"
#include "platform/shown_text.h"

namespace kyt::ctl {

using platform::Quoted;

namespace {

constexpr int Slots = 512;
constexpr long long HighestFlatAddress = 32255;

// The options each verb accepts, given to SubCommandOptions. Only send has slot and level options;
// only listen has --seconds, --frames and --json.
const std::set<std::string> SendOptions{"--protocol", "--group",  "--universe", "--address", "--offset",
                                        "--count",    "--target", "--broadcast", "--levels",  "--fill",
                                        "--repeat",   "--interval", "--interface"};
const std::set<std::string> ListenOptions{"--protocol", "--group",  "--universe", "--address",
                                          "--seconds",  "--frames", "--json",     "--interface"};

// Names must match exactly in lower case.
DmxProtocol ProtocolNamed(const std::string& name) {
  if (name == "pool") return DmxProtocol::Pool;
  if (name == "shownet") return DmxProtocol::ShowNet;
  if (name == "pathport") return DmxProtocol::Pathport;
  throw OptionFailure{"--protocol: unknown protocol " + Quoted(name) + " (pool, shownet or pathport)"};
}

// The options that name what another protocol has.
std::vector<std::string> ForeignOptions(DmxProtocol protocol) {
  switch (protocol) {
    case DmxProtocol::Pool: return {"--address", "--broadcast"};
    case DmxProtocol::ShowNet: return {"--group", "--universe", "--target"};
    case DmxProtocol::Pathport: return {"--group", "--universe", "--target", "--broadcast"};
  }
  return {};
}

DmxOptions ParseDmxOptions(const std::vector<std::string>& args) {
  // args[0] is "dmx" and args[1] is the verb.
  if (args.size() < 2) throw OptionFailure{"dmx: expected send or listen"};
  DmxOptions options;
  if (args[1] == "send") {
    options.Verb = DmxVerb::Send;
  } else if (args[1] == "listen") {
    options.Verb = DmxVerb::Listen;
  } else {
    throw OptionFailure{"dmx: unknown command " + Quoted(args[1]) + " (send or listen)"};
  }
  const SubCommandOptions in(args, options.Verb == DmxVerb::Send ? SendOptions : ListenOptions);
  if (!in.Has("--protocol")) throw OptionFailure{"--protocol is required (pool, shownet or pathport)"};
  options.Protocol = ProtocolNamed(in.Text("--protocol"));
  if (in.Has("--interface")) options.Interface = in.Text("--interface");

  const bool pool = options.Protocol == DmxProtocol::Pool;
  for (const std::string& option : ForeignOptions(options.Protocol)) {
    if (in.Has(option)) throw OptionFailure{option + " does not go with --protocol " + in.Text("--protocol")};
  }
  if (pool) {
    if (!in.Has("--group") || !in.Has("--universe")) throw OptionFailure{"the pool needs --group and --universe"};
    // The bounds passed fit uint8_t, so the casts keep any value within them.
    options.Group = static_cast<std::uint8_t>(in.Number("--group", 0, 255, 0));
    options.Universe = static_cast<std::uint8_t>(in.Number("--universe", 0, 255, 0));
  } else {
    if (!in.Has("--address")) throw OptionFailure{"--address is required (the flat slot address, from 0)"};
    options.Address = static_cast<std::uint16_t>(in.Number("--address", 0, HighestFlatAddress, 0));
  }

  if (options.Verb == DmxVerb::Listen) {
    // Seconds is always set, defaulting to 10. Frames stays unset unless given.
    options.Seconds = static_cast<int>(in.Number("--seconds", 1, 3600, 10));
    if (in.Has("--frames")) options.Frames = static_cast<int>(in.Number("--frames", 1, 1'000'000, 1));
    options.Json = in.Has("--json");
    return options;
  }

  options.Offset = static_cast<std::uint16_t>(in.Number("--offset", 0, Slots - 1, 0));
  // Count defaults to 512, so any nonzero --offset also needs a smaller --count. For example,
  // --offset 500 --count 20 gives 520, which is refused.
  options.Count = static_cast<std::uint16_t>(in.Number("--count", 1, Slots, Slots));
  if (options.Offset + options.Count > Slots)
    throw OptionFailure{"--offset " + std::to_string(options.Offset) + " with --count " +
                        std::to_string(options.Count) + " runs past slot 512"};
  // Target and Broadcast stay unset unless given; the foreign-option check has already refused the
  // one that does not fit the protocol.
  options.Target = in.Address("--target");
  options.Broadcast = in.Address("--broadcast");
  options.Repeat = static_cast<int>(in.Number("--repeat", 1, 1'000'000, 1));
  options.IntervalMs = static_cast<int>(in.Number("--interval", 0, 3'600'000, 25));
  // Giving both or neither is refused.
  if (in.Has("--levels") == in.Has("--fill")) throw OptionFailure{"give either --levels or --fill"};
  if (in.Has("--fill")) {
    // Fill sets all 512 slots whatever the offset; Count decides how many are sent.
    options.Levels.fill(static_cast<std::uint8_t>(in.Number("--fill", 0, 255, 0)));
  } else {
    const auto parsed = platform::ByteList(in.Text("--levels"));
    if (!parsed) throw OptionFailure{"--levels: expected slot values from 0 to 255 separated by commas"};
    const std::vector<std::uint8_t>& levels = *parsed;
    // For example, offset 510 with three values gives 513, which is refused. Slots outside the
    // copied run stay 0.
    if (options.Offset + levels.size() > Slots)
      throw OptionFailure{"--levels: " + std::to_string(levels.size()) + " values from slot " +
                          std::to_string(options.Offset) + " run past slot 512"};
    std::copy(levels.begin(), levels.end(), options.Levels.begin() + options.Offset);
  }
  return options;
}

}  // namespace

// Only OptionFailure is turned into an error result; other exceptions pass through.
DmxParseResult ParseDmxCommandLine(const std::vector<std::string>& args) {
  try {
    return {ParseDmxOptions(args), {}};
  } catch (const OptionFailure& failure) {
    return {std::nullopt, failure.Message};
  }
}

const char* DmxProtocolName(DmxProtocol protocol) {
  switch (protocol) {
    case DmxProtocol::Pool: return "pool";
    case DmxProtocol::ShowNet: return "shownet";
    case DmxProtocol::Pathport: return "pathport";
  }
  return "";
}

std::string DmxUsageText() {
  return R"(  dmx send --protocol pool --group G --universe U [--offset S] [--count N] [--target IPV4]
           (--levels L | --fill V) [--repeat N] [--interval MS]
                                                      send universe U of pool group G (0-255): all 512
                                                      slots, compressed when shorter, to the group or the
                                                      target node; fewer (N) as a run from slot S
  dmx send --protocol shownet --address A [--broadcast IPV4] ...
  dmx send --protocol pathport --address A ...        send N slots (default 512) from flat slot address A
                                                      (from 0); L: slot values 0-255 separated by commas,
                                                      from slot S (default 0); V: all 512 slots; repeats
                                                      every MS ms (default 25)
  dmx listen --protocol pool --group G --universe U [--seconds S] [--frames N] [--json]
  dmx listen --protocol shownet|pathport --address A ...
                                                      print the universe after every datagram that wrote
                                                      it, for S seconds (default 10) or N lines
)";
}

}  // namespace kyt::ctl
