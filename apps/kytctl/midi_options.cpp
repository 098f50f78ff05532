#include "midi_options.h"

#include <map>
#include <set>

#include "argument_text.h"
#include "platform/text_reading.h"

namespace kyt::ctl {
namespace {

const std::map<std::string, std::set<std::string>> KnownOptions{
    {"list", {"--json", "--midi-api"}},
    {"mtc", {"--out", "--time", "--fps", "--repeat", "--interval", "--midi-api"}},
    {"listen", {"--in", "--seconds", "--json", "--midi-api"}},
};

struct Failure {
  std::string Message;
};

long long Number(const std::map<std::string, std::string>& values, const std::string& option, long long lowest,
                 long long highest, long long fallback) {
  const auto it = values.find(option);
  if (it == values.end()) return fallback;
  const auto value = platform::WholeNumber<long long>(it->second);
  if (!value || *value < lowest || *value > highest)
    throw Failure{option + ": expected a number from " + std::to_string(lowest) + " to " + std::to_string(highest)};
  return *value;
}

const std::string& Required(const std::map<std::string, std::string>& values, const std::string& option,
                            const std::string& what) {
  const auto it = values.find(option);
  if (it == values.end()) throw Failure{option + " is required (" + what + ")"};
  return it->second;
}

MidiOptions Parse(const std::vector<std::string>& args) {
  if (args.size() < 2) throw Failure{"midi: expected list, mtc or listen"};
  const auto known = KnownOptions.find(args[1]);
  if (known == KnownOptions.end()) throw Failure{"midi: unknown command " + Quoted(args[1]) + " (list, mtc or listen)"};
  MidiOptions options;
  options.Verb = args[1] == "list" ? MidiVerb::List : args[1] == "mtc" ? MidiVerb::Mtc : MidiVerb::Listen;
  std::map<std::string, std::string> values;
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (!known->second.count(option)) throw Failure{"midi " + args[1] + ": unknown option or argument " + Quoted(option)};
    if (values.count(option)) throw Failure{Shown(option) + " is given more than once"};
    if (option == "--json") {
      values[option] = "";
    } else if (i + 1 < args.size()) {
      values[option] = args[++i];
    } else {
      throw Failure{Shown(option) + " needs a value"};
    }
  }
  if (const auto api = values.find("--midi-api"); api != values.end()) {
    if (api->second != "alsa" && api->second != "jack") throw Failure{"--midi-api: expected alsa or jack"};
    options.Api = api->second;
  }
  options.Json = values.count("--json") > 0;
  switch (options.Verb) {
    case MidiVerb::List:
      break;
    case MidiVerb::Mtc: {
      options.Port = Required(values, "--out", "part of an output's name");
      const std::string& fpsText = Required(values, "--fps", "24, 25 or 30");
      const auto fps = platform::WholeNumber<int>(fpsText);
      const std::optional<std::uint8_t> rate = fps ? RateCodeOfFps(*fps) : std::nullopt;
      if (!rate) throw Failure{"--fps: expected 24, 25 or 30"};
      std::string why;
      const auto time = ParseTimeCodeText(Required(values, "--time", "HH:MM:SS:FF"), *rate, why);
      if (!time) throw Failure{"--time: " + why};
      options.Time = *time;
      options.Repeat = static_cast<int>(Number(values, "--repeat", 1, 1'000'000, 1));
      options.IntervalMs = static_cast<int>(Number(values, "--interval", 0, 3'600'000, 25));
      break;
    }
    case MidiVerb::Listen:
      options.Port = Required(values, "--in", "part of an input's name");
      options.Seconds = static_cast<int>(Number(values, "--seconds", 1, 86'400, 10));
      break;
  }
  return options;
}

}  // namespace

MidiParseResult ParseMidiCommandLine(const std::vector<std::string>& args) {
  try {
    return {Parse(args), {}};
  } catch (const Failure& failure) {
    return {std::nullopt, failure.Message};
  }
}

std::string MidiUsageText() {
  return R"(  midi list [--json]                                  every MIDI input and output with its index and name
  midi mtc --out NAME --time HH:MM:SS:FF --fps 24|25|30 [--repeat N] [--interval MS]
                                                      send the full time code (eight quarter frames) N
                                                      times (default 1, every MS ms, default 25) on the
                                                      first output whose name contains NAME
  midi listen --in NAME [--seconds S] [--json]        print every message of the first input whose name
                                                      contains NAME, and the time after each full time
                                                      code, for S seconds (default 10)
                                                      midi commands take --midi-api alsa|jack (default:
                                                      the ALSA sequencer when there is one, else JACK)
)";
}

}  // namespace kyt::ctl
