/*
 * Turns the arguments of `kytctl midi` into MidiOptions. The verb picks its set of allowed
 * options, SubCommandOptions splits the rest into option and value pairs, and each verb's values
 * are then checked and converted. Every failure is an OptionFailure, which ParseMidiCommandLine
 * turns into an error string, so callers get a result instead of an exception. MidiUsageText holds
 * the matching help text.
 */
#include "midi_options.h"

#include <map>
#include <set>

#include "platform/text_reading.h"
#include "sub_command_options.h"
#include "platform/shown_text.h"

namespace kyt::ctl {

using platform::Quoted;

namespace {

// Each verb's allowed options; SubCommandOptions rejects any option outside its verb's set.
const std::map<std::string, std::set<std::string>> KnownOptions{
    {"list", {"--json", "--midi-api"}},
    {"mtc", {"--out", "--time", "--fps", "--repeat", "--interval", "--midi-api"}},
    {"listen", {"--in", "--seconds", "--json", "--midi-api"}},
};

MidiOptions ParseMidiOptions(const std::vector<std::string>& args) {
  // args[0] is "midi", so fewer than two arguments means no verb was given.
  if (args.size() < 2) throw OptionFailure{"midi: expected list, mtc or listen"};
  const auto known = KnownOptions.find(args[1]);
  if (known == KnownOptions.end())
    throw OptionFailure{"midi: unknown command " + Quoted(args[1]) + " (list, mtc or listen)"};
  MidiOptions options;
  // The lookup above admits only these three words, so anything that is neither list nor mtc is
  // listen.
  options.Verb = args[1] == "list" ? MidiVerb::List : args[1] == "mtc" ? MidiVerb::Mtc : MidiVerb::Listen;
  const SubCommandOptions in(args, known->second);
  if (in.Has("--midi-api")) {
    options.Api = in.Text("--midi-api");
    if (options.Api != "alsa" && options.Api != "jack") throw OptionFailure{"--midi-api: expected alsa or jack"};
  }
  options.Json = in.Has("--json");
  switch (options.Verb) {
    case MidiVerb::List:
      break;
    case MidiVerb::Mtc: {
      options.Port = in.Required("--out", "part of an output's name");
      const std::string& fpsText = in.Required("--fps", "24, 25 or 30");
      // The rate is checked before --time because the time code is read against its rate code; a
      // non-number and an unsupported rate give the same message.
      const auto fps = platform::WholeNumber<int>(fpsText);
      const std::optional<std::uint8_t> rate = fps ? RateCodeOfFps(*fps) : std::nullopt;
      if (!rate) throw OptionFailure{"--fps: expected 24, 25 or 30"};
      std::string why;
      const auto time = ParseTimeCodeText(in.Required("--time", "HH:MM:SS:FF"), *rate, why);
      if (!time) throw OptionFailure{"--time: " + why};
      options.Time = *time;
      // Absent options take their defaults, one send 25 ms apart; both bounds fit in int, so the
      // casts lose nothing.
      options.Repeat = static_cast<int>(in.Number("--repeat", 1, 1'000'000, 1));
      options.IntervalMs = static_cast<int>(in.Number("--interval", 0, 3'600'000, 25));
      break;
    }
    case MidiVerb::Listen:
      options.Port = in.Required("--in", "part of an input's name");
      // Listening lasts from 1 s to one day (86,400 s), 10 s by default.
      options.Seconds = static_cast<int>(in.Number("--seconds", 1, 86'400, 10));
      break;
  }
  return options;
}

}  // namespace

MidiParseResult ParseMidiCommandLine(const std::vector<std::string>& args) {
  try {
    // Success carries an empty error; failure carries no options.
    return {ParseMidiOptions(args), {}};
  } catch (const OptionFailure& failure) {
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
