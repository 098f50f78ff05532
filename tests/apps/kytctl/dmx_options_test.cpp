/*
 * Checks ParseDmxCommandLine, which reads "dmx send" and "dmx listen" lines into DmxOptions or a
 * one-line error. One test reads accepted lines and checks the defaults they leave and the values
 * they set. The other compares the exact message for each refused line. The Line helper builds
 * each argument list with "dmx" as its first word, as the parser expects.
 */
#include "dmx_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kyt::ctl {
namespace {

using platform::Ipv4Address;
using Args = std::vector<std::string>;

// Puts "dmx" first and then the given words in order. An empty list gives just "dmx", which the
// refusal table expects to be refused.
Args Line(std::initializer_list<std::string> words) {
  Args args{"dmx"};
  args.insert(args.end(), words);
  return args;
}

TEST(ParseDmxCommandLine, ReadsSendAndListenWithTheirDefaults) {
  struct Case {
    Args Line;
    std::function<void(const DmxOptions&)> Check;
  };
  const std::vector<Case> cases{
      {Line({"send", "--protocol", "pool", "--group", "3", "--universe", "255", "--fill", "7"}),
       [](const DmxOptions& o) {
         EXPECT_EQ(o.Verb, DmxVerb::Send);
         EXPECT_EQ(o.Protocol, DmxProtocol::Pool);
         EXPECT_EQ(o.Group, 3);
         EXPECT_EQ(o.Universe, 255);
         // Without --offset, --count, --repeat or --interval, a send covers slots 0 to 511 once,
         // with a 25 ms interval. --fill sets every one of the 512 levels.
         EXPECT_EQ(o.Offset, 0);
         EXPECT_EQ(o.Count, 512);
         EXPECT_EQ(o.Repeat, 1);
         EXPECT_EQ(o.IntervalMs, 25);
         EXPECT_FALSE(o.Target);
         EXPECT_EQ(o.Levels[0], 7);
         EXPECT_EQ(o.Levels[511], 7);
       }},
      {Line({"send", "--protocol", "pool", "--group", "0", "--universe", "1", "--offset", "9", "--count", "11",
             "--levels", "1,2,255", "--target", "127.0.1.1", "--repeat", "3", "--interval", "0"}),
       [](const DmxOptions& o) {
         EXPECT_EQ(o.Offset, 9);
         EXPECT_EQ(o.Count, 11);
         // Levels are stored at their slot number, not from 0: the three values with --offset 9
         // land in slots 9 to 11. Slots before and after them stay 0, even though --count 11
         // reaches slot 19.
         EXPECT_EQ(o.Levels[8], 0);
         EXPECT_EQ(o.Levels[9], 1);
         EXPECT_EQ(o.Levels[11], 255);
         EXPECT_EQ(o.Levels[12], 0);
         EXPECT_EQ(o.Target, Ipv4Address(127, 0, 1, 1));
         EXPECT_EQ(o.Repeat, 3);
         // --interval 0 is accepted and keeps zero rather than falling back to 25.
         EXPECT_EQ(o.IntervalMs, 0);
       }},
      {Line({"send", "--protocol", "shownet", "--address", "32255", "--broadcast", "127.255.255.255", "--fill", "1",
             "--interface", "127.0.0.1"}),
       [](const DmxOptions& o) {
         EXPECT_EQ(o.Protocol, DmxProtocol::ShowNet);
         EXPECT_EQ(o.Address, 32255);
         EXPECT_EQ(o.Broadcast, Ipv4Address(127, 255, 255, 255));
         EXPECT_EQ(o.Interface, "127.0.0.1");
       }},
      {Line({"listen", "--protocol", "pool", "--group", "1", "--universe", "2"}),
       [](const DmxOptions& o) {
         EXPECT_EQ(o.Verb, DmxVerb::Listen);
         // Listen defaults to 10 seconds, with no frame limit and plain text output.
         EXPECT_EQ(o.Seconds, 10);
         EXPECT_FALSE(o.Frames);
         EXPECT_FALSE(o.Json);
       }},
      {Line({"listen", "--protocol", "pathport", "--address", "1536", "--seconds", "2", "--frames", "5", "--json"}),
       [](const DmxOptions& o) {
         EXPECT_EQ(o.Protocol, DmxProtocol::Pathport);
         EXPECT_EQ(o.Address, 1536);
         EXPECT_EQ(o.Seconds, 2);
         EXPECT_EQ(o.Frames, 5);
         EXPECT_TRUE(o.Json);
       }},
  };
  for (const Case& c : cases) {
    const DmxParseResult result = ParseDmxCommandLine(c.Line);
    ASSERT_TRUE(result.Parsed) << result.Error;
    c.Check(*result.Parsed);
  }
}

TEST(ParseDmxCommandLine, RefusesWithAOneLineReason) {
  // A pool send that lacks only its levels. Rows built with it differ from it in one or two
  // options.
  const Args pool = Line({"send", "--protocol", "pool", "--group", "1", "--universe", "2"});
  auto with = [&](std::initializer_list<std::string> more) {
    Args args = pool;
    args.insert(args.end(), more);
    return args;
  };
  // Each pair is an argument list and the exact message the parser must return.
  const std::vector<std::pair<Args, std::string>> cases{
      {Line({}), "dmx: expected send or listen"},
      {Line({"play"}), "dmx: unknown command 'play' (send or listen)"},
      {Line({"send", "--protocol", "artnet", "--fill", "1"}), "--protocol: unknown protocol 'artnet' (pool, shownet or pathport)"},
      {Line({"send", "--fill", "1"}), "--protocol is required (pool, shownet or pathport)"},
      {Line({"send", "--protocol", "pool", "--group", "256", "--universe", "2", "--fill", "1"}),
       "--group: expected a number from 0 to 255"},
      {Line({"send", "--protocol", "pool", "--group", "1", "--universe", "256", "--fill", "1"}),
       "--universe: expected a number from 0 to 255"},
      {Line({"send", "--protocol", "pool", "--group", "1", "--fill", "1"}), "the pool needs --group and --universe"},
      {with({"--fill", "256"}), "--fill: expected a number from 0 to 255"},
      {with({"--levels", "1,256"}), "--levels: expected slot values from 0 to 255 separated by commas"},
      {with({"--levels", "1,,2"}), "--levels: expected slot values from 0 to 255 separated by commas"},
      {with({"--levels", "1", "--fill", "2"}), "give either --levels or --fill"},
      {with({}), "give either --levels or --fill"},
      {with({"--offset", "500", "--count", "13", "--fill", "1"}), "--offset 500 with --count 13 runs past slot 512"},
      {with({"--offset", "1", "--fill", "1"}), "--offset 1 with --count 512 runs past slot 512"},
      {with({"--offset", "510", "--count", "1", "--levels", "1,2,3"}), "--levels: 3 values from slot 510 run past slot 512"},
      {with({"--target", "10.0.0.256", "--fill", "1"}), "--target: '10.0.0.256' is not an IPv4 address"},
      {with({"--address", "3", "--fill", "1"}), "--address does not go with --protocol pool"},
      {with({"--fill", "1", "--json"}), "dmx send: unknown option or argument '--json'"},
      {with({"--fill", "1", "--fill", "2"}), "--fill is given more than once"},
      {with({"--fill"}), "--fill needs a value"},
      {Line({"send", "--protocol", "shownet", "--fill", "1"}), "--address is required (the flat slot address, from 0)"},
      {Line({"send", "--protocol", "shownet", "--address", "32256", "--fill", "1"}),
       "--address: expected a number from 0 to 32255"},
      {Line({"send", "--protocol", "shownet", "--address", "0", "--broadcast", "x", "--fill", "1"}),
       "--broadcast: 'x' is not an IPv4 address"},
      {Line({"send", "--protocol", "pathport", "--address", "0", "--broadcast", "127.0.0.1", "--fill", "1"}),
       "--broadcast does not go with --protocol pathport"},
      {Line({"listen", "--protocol", "pool", "--group", "1", "--universe", "2", "--frames", "0"}),
       "--frames: expected a number from 1 to 1000000"},
      {Line({"listen", "--protocol", "pool", "--group", "1", "--universe", "2", "--fill", "1"}),
       "dmx listen: unknown option or argument '--fill'"},
  };
  for (const auto& [args, message] : cases) {
    const DmxParseResult result = ParseDmxCommandLine(args);
    EXPECT_FALSE(result.Parsed) << message;
    // The whole message is compared, so the lists of choices in parentheses and the option
    // spelling are pinned too.
    EXPECT_EQ(result.Error, message);
  }
}

}  // namespace
}  // namespace kyt::ctl
