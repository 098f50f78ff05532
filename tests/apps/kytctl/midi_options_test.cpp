/*
 * Checks ParseMidiCommandLine on its own. It confirms that each verb's options land in the parsed
 * result, with defaults where they are left out. It also confirms that a malformed command line
 * gives no result but a non-empty error. Parse puts "midi" in front because the parser expects the
 * whole command line, verb included.
 */
#include "midi_options.h"

#include <gtest/gtest.h>

namespace kyt::ctl {
namespace {

MidiParseResult Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "midi");
  return ParseMidiCommandLine(args);
}

// listen leaves --seconds at 10 and JSON off when they are not given.
TEST(MidiOptions, ReadsEachCommand) {
  const MidiParseResult list = Parse({"list", "--json", "--midi-api", "jack"});
  ASSERT_TRUE(list.Parsed) << list.Error;
  EXPECT_EQ(list.Parsed->Verb, MidiVerb::List);
  EXPECT_TRUE(list.Parsed->Json);
  EXPECT_EQ(list.Parsed->Api, "jack");

  const MidiParseResult mtc =
      Parse({"mtc", "--out", "Synth", "--time", "01:02:03:12", "--fps", "30", "--repeat", "4", "--interval", "40"});
  ASSERT_TRUE(mtc.Parsed) << mtc.Error;
  EXPECT_EQ(mtc.Parsed->Port, "Synth");
  EXPECT_EQ(TimeCodeText(mtc.Parsed->Time), "01:02:03:12");
  EXPECT_EQ(mtc.Parsed->Time.RateCode(), MtcRate30);
  EXPECT_EQ(mtc.Parsed->Repeat, 4);
  EXPECT_EQ(mtc.Parsed->IntervalMs, 40);

  const MidiParseResult listen = Parse({"listen", "--in", "Desk"});
  ASSERT_TRUE(listen.Parsed) << listen.Error;
  EXPECT_EQ(listen.Parsed->Port, "Desk");
  EXPECT_EQ(listen.Parsed->Seconds, 10);
  EXPECT_FALSE(listen.Parsed->Json);
}

TEST(MidiOptions, RefusesBadArgumentsInOneLine) {
  // Each entry is one refusal: no verb, an unknown verb, an option of another verb, an unknown
  // API, a missing required option, a time out of range or short of fields, an unsupported rate, a
  // zero count, or a repeated or valueless --in.
  const std::vector<std::vector<std::string>> refused{
      {},
      {"play"},
      {"list", "--out", "x"},
      {"list", "--midi-api", "oss"},
      {"mtc", "--time", "00:00:00:00", "--fps", "30"},               // no --out
      {"mtc", "--out", "x", "--time", "00:00:00:00"},                // no --fps
      {"mtc", "--out", "x", "--time", "00:00:00:25", "--fps", "25"},  // a frame the rate cannot have
      {"mtc", "--out", "x", "--time", "00:00:00:24", "--fps", "24"},
      {"mtc", "--out", "x", "--time", "24:00:00:00", "--fps", "30"},  // an hour above 23
      {"mtc", "--out", "x", "--time", "1:2:3", "--fps", "30"},
      {"mtc", "--out", "x", "--time", "00:00:00:00", "--fps", "29"},
      {"mtc", "--out", "x", "--time", "00:00:00:00", "--fps", "30", "--repeat", "0"},
      {"listen"},
      {"listen", "--in", "x", "--seconds", "0"},
      {"listen", "--in", "x", "--in", "y"},
      {"listen", "--in"},
  };
  // Every refusal is checked three ways: no result, a reason, and a reason without a line break.
  for (const auto& args : refused) {
    const MidiParseResult result = Parse(args);
    EXPECT_FALSE(result.Parsed) << testing::PrintToString(args);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_EQ(result.Error.find('\n'), std::string::npos);
  }
}

}  // namespace
}  // namespace kyt::ctl
