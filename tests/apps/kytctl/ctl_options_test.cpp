/*
 * Checks ParseCommandLine, which turns the kytctl words after the program name into either an
 * Options value or a one-line error in ParseResult. Each test holds a table of command lines and
 * runs every row through the parser. Accepted rows carry a lambda that checks the Options fields,
 * and refused rows carry either a part of the expected message or the whole of it. The tables pin
 * defaults, value ranges, name lookups for modes and protocols, and how bad arguments are quoted
 * back. The loops also check that a parsed result has an empty Error and that a refused one has no
 * Parsed value.
 */
#include "ctl_options.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kyt/port_protocols.h"

namespace kyt::ctl {
namespace {

using platform::Ipv4Address;

// The same MAC as kMacBytes, written with colons and upper-case hex. Other rows spell it in lower
// case, with dashes, or without separators, and expect the same six bytes from each form.
const std::string kMac = "02:4B:59:10:00:01";
const MacAddress kMacBytes{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};

// One accepted command line and the checks its Options must pass. Check looks only at the fields
// its row is about, so most rows test one or two fields.
struct GoodLine {
  std::vector<std::string> Args;
  std::function<void(const Options&)> Check;
};

TEST(ParseCommandLine, AcceptsWellFormedCommandLines) {
  // Rows run in order through the loop at the end of the test. A failing row is named by the trace
  // of its joined arguments, so the rows need no labels.
  const std::vector<GoodLine> cases{
      {{"discover"},
       [](const Options& o) {
         EXPECT_EQ(o.Command, Verb::Discover);
         // With neither --seconds nor --period given, Seconds stays empty and PeriodMs keeps its
         // default of 1000. Giving both is refused in the next test.
         EXPECT_FALSE(o.Seconds);
         EXPECT_EQ(o.PeriodMs, 1000);
         EXPECT_FALSE(o.Json);
         EXPECT_TRUE(o.Poll.empty());
         // Interface and MaxNodes are empty unless given, which leaves their choice to whatever
         // reads Options.
         EXPECT_FALSE(o.Interface);
         EXPECT_FALSE(o.MaxNodes);
       }},
      {{"discover", "--seconds", "1", "--json", "--poll", "127.0.1.3", "--poll", "10.0.0.7", "--interface",
        "127.0.0.1", "--max-nodes", "20000"},
       [](const Options& o) {
         // --max-nodes takes a whole positive number. Both 0 and a word are refused in the next
         // test.
         EXPECT_EQ(o.MaxNodes, 20000u);
         EXPECT_EQ(o.Seconds, 1);
         EXPECT_TRUE(o.Json);
         // --poll is the one option that adds up rather than being refused when repeated. The
         // addresses are kept in command-line order.
         EXPECT_EQ(o.Poll, (std::vector<Ipv4Address>{{127, 0, 1, 3}, {10, 0, 0, 7}}));
         // Interface is kept as the text given, not parsed into an Ipv4Address like the --poll
         // values.
         EXPECT_EQ(o.Interface, "127.0.0.1");
       }},
      {{"discover", "--period", "250"}, [](const Options& o) { EXPECT_EQ(o.PeriodMs, 250); }},
      {{"watch"}, [](const Options& o) { EXPECT_FALSE(o.Seconds || o.Json); }},
      {{"watch", "--seconds", "86400", "--json"},
       [](const Options& o) {
         EXPECT_EQ(o.Command, Verb::Watch);
         EXPECT_EQ(o.Seconds, 86400);
         EXPECT_TRUE(o.Json);
       }},
      {{"set-ip", "--mac", "02:4b:59:10:00:01", "--ip", "127.0.2.9"},
       [](const Options& o) {
         EXPECT_EQ(o.Command, Verb::SetIp);
         EXPECT_EQ(o.Mac, kMacBytes);
         EXPECT_EQ(o.Ip, Ipv4Address(127, 0, 2, 9));
         // Without --mask the mask defaults to 255.255.255.0.
         EXPECT_EQ(o.Mask, Ipv4Address(255, 255, 255, 0));
         // Without --dhcp the value is 2. A given value must lie from 0 to 9: the rows here accept
         // 0 and 9, and the refusal table turns down 10.
         EXPECT_EQ(o.Dhcp, 2);
       }},
      {{"set-ip", "--mac", "024B59100001", "--ip", "10.0.0.7", "--mask", "255.0.0.0", "--dhcp", "0"},
       [](const Options& o) {
         EXPECT_EQ(o.Mac, kMacBytes);
         EXPECT_EQ(o.Mask, Ipv4Address(255, 0, 0, 0));
         EXPECT_EQ(o.Dhcp, 0);
       }},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--dhcp", "9"}, [](const Options& o) { EXPECT_EQ(o.Dhcp, 9); }},
      {{"identify", "--mac", "02-4B-59-10-00-01", "--timeout", "2"},
       [](const Options& o) {
         EXPECT_EQ(o.Command, Verb::Identify);
         EXPECT_EQ(o.Mac, kMacBytes);
         // --timeout is given in whole seconds and stored in milliseconds, so 2 becomes 2000.
         // Without it, the next row gets 5000; 0 and -1 are refused.
         EXPECT_EQ(o.TimeoutMs, 2000);
       }},
      {{"identify", "--mac", kMac}, [](const Options& o) { EXPECT_EQ(o.TimeoutMs, 5000); }},
      {{"name", "--mac", kMac, "  Stage left  "},
       [](const Options& o) {
         EXPECT_EQ(o.Command, Verb::Name);
         EXPECT_EQ(o.Text, "  Stage left  ");  // trimmed and cut by the node object, as in the window
         // Force is false unless --force appears. The rows below show that it may stand before or
         // after --mac.
         EXPECT_FALSE(o.Force);
       }},
      // Latin-1 goes on the wire as it is; a name of 31 characters is not cut.
      {{"name", "--mac", kMac, "B\u00fchne \u00e0 gauche"}, [](const Options& o) { EXPECT_FALSE(o.Force); }},
      {{"name", "--mac", kMac, std::string(31, 'n')}, [](const Options& o) { EXPECT_EQ(o.Text.size(), 31u); }},
      // With --force a name goes even when the wire changes it.
      {{"name", "--mac", kMac, "--force", std::string(40, 'n')}, [](const Options& o) { EXPECT_TRUE(o.Force); }},
      {{"name", "--force", "--mac", kMac, "Stage \u20ac"}, [](const Options& o) { EXPECT_TRUE(o.Force); }},
      // Masks are ones followed by zeros, down to a single node's.
      {{"set-ip", "--mac", kMac, "--ip", "223.255.255.254", "--mask", "255.255.255.252"},
       [](const Options& o) { EXPECT_EQ(o.Mask, Ipv4Address(255, 255, 255, 252)); }},
      {{"set-ip", "--mac", kMac, "--ip", "1.0.0.1", "--mask", "128.0.0.0"},
       [](const Options& o) { EXPECT_EQ(o.Ip, Ipv4Address(1, 0, 0, 1)); }},
      {{"leds", "--mac", kMac, "on"}, [](const Options& o) { EXPECT_TRUE(o.On); }},
      {{"leds", "--mac", kMac, "off"}, [](const Options& o) { EXPECT_FALSE(o.On); }},
      {{"webadmin", "--mac", kMac, "disable"}, [](const Options& o) { EXPECT_TRUE(o.On); }},
      {{"webadmin", "--mac", kMac, "enable"}, [](const Options& o) { EXPECT_FALSE(o.On); }},
      {{"port", "--mac", kMac, "--port", "2", "--mode", "DMX Out", "--protocol", "Art-Net", "--subnet", "3",
        "--universe", "7", "--offset-mode", "off", "--size", "512", "--termination", "on", "--unicast", "10.0.0.9"},
       [](const Options& o) {
         const PortChanges& c = o.Changes;
         // --port counts from 1 on the command line and is stored from 0, so port 2 becomes 1 and
         // port 8 becomes 7. Ports 0 and 9 are refused.
         EXPECT_EQ(c.Port, 1);
         EXPECT_EQ(c.Mode, pmDmxOut);
         // A protocol is given by its listed name and stored as a number; Art-Net under DMX Out is
         // stored as 4. Names must match exactly, and "ArtNet" or the number "4" is refused.
         EXPECT_EQ(c.Protocol, 4);
         EXPECT_EQ(c.Subnet, 3);
         EXPECT_EQ(c.Universe, 7);
         // --offset-mode and --termination read on as true and off as false. Words such as yes, or
         // the digit 1, are refused.
         EXPECT_EQ(c.OffsetMode, false);
         EXPECT_EQ(c.Size, 512);
         EXPECT_EQ(c.Termination, true);
         // Unicast holds an address here. With --unicast off it holds a value that tests false,
         // and without the option it holds nothing at all.
         ASSERT_TRUE(c.Unicast);
         EXPECT_EQ(*c.Unicast, Ipv4Address(10, 0, 0, 9));
       }},
      {{"port", "--mac", kMac, "--port", "8", "--unicast", "off"},
       [](const Options& o) {
         EXPECT_EQ(o.Changes.Port, 7);
         ASSERT_TRUE(o.Changes.Unicast);  // a change, to "unicast off"
         EXPECT_FALSE(*o.Changes.Unicast);
         // Options not given stay empty in PortChanges, so only the named fields count as changes.
         // A port line that names none is refused with "nothing to change".
         EXPECT_FALSE(o.Changes.Universe);
       }},
      // Numbers as the node stores them, up to what the widest protocol takes.
      {{"port", "--mac", kMac, "--port", "1", "--universe", "65535", "--subnet", "255", "--size", "0"},
       [](const Options& o) {
         // These are the upper ends the parser takes, along with a size of 0. Universe 65536 and
         // subnet 256 are refused, and so are negative or hex forms.
         EXPECT_EQ(o.Changes.Universe, 65535);
         EXPECT_EQ(o.Changes.Subnet, 255);
         EXPECT_EQ(o.Changes.Size, 0);
       }},
      // Without a mode, a protocol name is looked up in both lists; with one, in that mode's list.
      {{"port", "--mac", kMac, "--port", "1", "--protocol", "Horizon Wyg-Output"},
       [](const Options& o) { EXPECT_EQ(o.Changes.Protocol, 5); }},
      {{"port", "--mac", kMac, "--port", "1", "--mode", "DMX In", "--protocol", "ShowNet"},
       [](const Options& o) {
         EXPECT_EQ(o.Changes.Mode, pmDmxIn);
         // Because --mode DMX In is given, ShowNet is looked up in the input list, where it gives
         // 9.
         EXPECT_EQ(o.Changes.Protocol, 9);
       }},
      {{"port", "--mac", kMac, "--port", "1", "--mode", "Pipe other port"},
       [](const Options& o) { EXPECT_EQ(o.Changes.Mode, pmPipeOtherPort); }},
      // Unsupported output protocols parse; the node refuses them (exit status 4, not 2).
      {{"port", "--mac", kMac, "--port", "1", "--protocol", "Internal DMX Controller*"},
       [](const Options& o) { EXPECT_EQ(o.Changes.Protocol, 1); }},
      {{"help"}, [](const Options& o) { EXPECT_EQ(o.Command, Verb::Help); }},
      {{"--help"}, [](const Options& o) { EXPECT_EQ(o.Command, Verb::Help); }},
      {{"-h"}, [](const Options& o) { EXPECT_EQ(o.Command, Verb::Help); }},
      {{"--version"}, [](const Options& o) { EXPECT_EQ(o.Command, Verb::Version); }},
  };
  for (const GoodLine& line : cases) {
    std::string joined;
    // Brackets around each argument keep spaces, empty strings and trailing blanks visible in the
    // trace.
    for (const std::string& arg : line.Args) joined += "[" + arg + "] ";
    SCOPED_TRACE(joined);
    const ParseResult result = ParseCommandLine(line.Args);
    // ASSERT ends this row before Check dereferences an empty Parsed, and it prints the parser's
    // reason.
    ASSERT_TRUE(result.Parsed) << result.Error;
    EXPECT_TRUE(result.Error.empty());
    line.Check(*result.Parsed);
  }
}

// One refused command line and a part of the message it must produce.
struct BadLine {
  std::vector<std::string> Args;
  std::string ErrorPart;  // the one-line message says this
};

// Each row is refused before any command runs. Only a substring is checked, so a row can pin the
// option name or reason without the full wording.
TEST(ParseCommandLine, RefusesMalformedCommandLinesWithAOneLineReason) {
  const std::vector<BadLine> cases{
      {{}, "no command"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"discover", "--bogus", "1"}, "unknown option --bogus"},
      {{"identify", "--mac", kMac, "--json"}, "unknown option --json"},
      {{"discover", "--mac", kMac}, "unknown option --mac"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--timeout", "2"}, "unknown option --timeout"},
      {{"discover", "--seconds"}, "--seconds needs a value"},
      {{"discover", "--seconds", "0"}, "--seconds"},
      {{"discover", "--seconds", "2s"}, "--seconds"},
      {{"discover", "--seconds", "3601"}, "--seconds"},
      {{"discover", "--period", "99"}, "--period: expected milliseconds from 100 to 60000"},
      {{"discover", "--seconds", "2", "--period", "500"}, "--period and --seconds: give one of them"},
      {{"discover", "--poll", "node7"}, "--poll: 'node7' is not an IPv4 address"},
      {{"discover", "extra"}, "unexpected argument 'extra'"},
      {{"watch", "--seconds", "86401"}, "--seconds: expected whole seconds from 1 to 86400"},
      {{"watch", "--mac", kMac}, "unknown option --mac for watch"},
      {{"discover", "--max-nodes", "0"}, "--max-nodes"},
      {{"discover", "--max-nodes", "many"}, "--max-nodes"},
      // MACs: exactly six hex bytes, one kind of separator or none.
      {{"identify"}, "--mac is required"},
      {{"identify", "--mac", "02:4B:59:10:00"}, "not six hex bytes"},
      {{"identify", "--mac", "02:4B:59:10:00:01:02"}, "not six hex bytes"},
      {{"identify", "--mac", "02:4B:59:10:00:0G"}, "not six hex bytes"},
      {{"identify", "--mac", "02:4B-59:10:00:01"}, "not six hex bytes"},
      {{"identify", "--mac", "2:4B:59:10:0:1"}, "not six hex bytes"},
      {{"identify", "--mac", ""}, "not six hex bytes"},
      {{"identify", "--mac", kMac, "--timeout", "0"}, "--timeout"},
      {{"identify", "--mac", kMac, "--timeout", "-1"}, "--timeout"},
      {{"identify", "--mac", kMac, "now"}, "unexpected argument 'now'"},
      // Set-IP: an address or mask that does not parse is refused, never sent as 255.255.255.255.
      {{"set-ip", "--mac", kMac}, "--ip is required"},
      {{"set-ip", "--ip", "10.0.0.7"}, "--mac is required"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.256"}, "--ip: '10.0.0.256' is not an IPv4 address"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0"}, "--ip: '10.0.0' is not an IPv4 address"},
      {{"set-ip", "--mac", kMac, "--ip", " 10.0.0.7"}, "is not an IPv4 address"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--mask", "999.255.255.0"}, "--mask: '999.255.255.0'"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--mask", ""}, "--mask"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--dhcp", "10"}, "--dhcp"},
      {{"set-ip", "--mac", "02:4B:59:10:00", "--ip", "10.0.0.7"}, "not six hex bytes"},
      // Switches and the name.
      {{"name", "--mac", kMac}, "expected exactly one argument"},
      {{"name", "--mac", kMac, "A", "B"}, "expected exactly one argument"},
      {{"leds", "--mac", kMac, "maybe"}, "leds: expected on or off"},
      {{"webadmin", "--mac", kMac, "on"}, "webadmin: expected enable or disable"},
      // Port changes.
      {{"port", "--mac", kMac, "--universe", "1"}, "--port"},
      {{"port", "--mac", kMac, "--port", "0", "--universe", "1"}, "--port"},
      {{"port", "--mac", kMac, "--port", "9", "--universe", "1"}, "--port"},
      {{"port", "--mac", kMac, "--port", "1"}, "nothing to change"},
      {{"port", "--mac", kMac, "--port", "1", "--universe", "65536"}, "--universe"},
      {{"port", "--mac", kMac, "--port", "1", "--universe", "-1"}, "--universe"},
      {{"port", "--mac", kMac, "--port", "1", "--universe", "0x10"}, "--universe"},
      {{"port", "--mac", kMac, "--port", "1", "--subnet", "256"}, "--subnet"},
      {{"port", "--mac", kMac, "--port", "1", "--size", "many"}, "--size"},
      {{"port", "--mac", kMac, "--port", "1", "--mode", "dmx out"}, "--mode: unknown mode 'dmx out'"},
      {{"port", "--mac", kMac, "--port", "1", "--mode", "*MIDI Out"}, "unknown mode"},
      {{"port", "--mac", kMac, "--port", "1", "--mode", "1"}, "unknown mode"},
      {{"port", "--mac", kMac, "--port", "1", "--protocol", "ArtNet"}, "--protocol: unknown protocol 'ArtNet'"},
      {{"port", "--mac", kMac, "--port", "1", "--protocol", "4"}, "unknown protocol"},
      // An output-only protocol is no name in the input list.
      {{"port", "--mac", kMac, "--port", "1", "--mode", "DMX In", "--protocol", "Pathport"}, "unknown protocol"},
      {{"port", "--mac", kMac, "--port", "1", "--offset-mode", "yes"}, "--offset-mode: expected on or off"},
      {{"port", "--mac", kMac, "--port", "1", "--termination", "1"}, "--termination: expected on or off"},
      {{"port", "--mac", kMac, "--port", "1", "--unicast", "10.0.0"}, "--unicast"},
      {{"port", "--mac", kMac, "--port", "1", "--universe", "1", "TEXT"}, "unexpected argument 'TEXT'"},
  };
  for (const BadLine& line : cases) {
    std::string joined;
    for (const std::string& arg : line.Args) joined += "[" + arg + "] ";
    SCOPED_TRACE(joined);
    const ParseResult result = ParseCommandLine(line.Args);
    EXPECT_FALSE(result.Parsed);
    // A substring match lets a row name just the part of the message it is about, such as "--port"
    // for all three ways of getting the port wrong.
    EXPECT_NE(result.Error.find(line.ErrorPart), std::string::npos) << result.Error;
    // The message must hold no newline, so it stays a single line.
    EXPECT_EQ(result.Error.find('\n'), std::string::npos) << result.Error;
  }
}

// One refused command line and its exact message, for rows where the wording and quoting
// themselves matter.
struct RefusedLine {
  std::vector<std::string> Args;
  std::string Error;  // the whole one-line message
};

// What an operator can get wrong beyond the shape of the command line: each refused with exit
// status 2 before anything is sent.
TEST(ParseCommandLine, RefusesOperatorInputThatWouldNotReachTheNodeAsMeant) {
  // This argument is 205 characters long, well past the 64 at which a quoted argument is cut.
  const std::string longArgument = "node-" + std::string(200, 'x');
  // Whole messages are compared here. A long argument shows its first 64 characters followed by
  // "...". An unknown option keeps its leading -- plus 62 more characters, so its quoted part is
  // also 64. An argument of exactly 64 characters is quoted whole. Control characters, such as the
  // escape in the --mac row, print as "?". A name over 31 characters, or one that Latin-1 cannot
  // hold, is shown as it would arrive, with 31 n's or 'Stage ?', until --force is given.
  const std::vector<RefusedLine> cases{
      // An option given twice would silently use one of its values; only --poll adds up.
      {{"identify", "--mac", kMac, "--mac", "02:4B:59:10:00:02"}, "--mac is given more than once"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--ip", "10.0.0.8"}, "--ip is given more than once"},
      {{"discover", "--json", "--json"}, "--json is given more than once"},
      {{"port", "--mac", kMac, "--port", "1", "--universe", "1", "--universe", "2"},
       "--universe is given more than once"},
      {{"name", "--mac", kMac, "--force", "--force", "A"}, "--force is given more than once"},
      {{"help", "extra"}, "help takes no arguments"},
      {{"help", "--interface", "127.0.0.1"}, "help takes no arguments"},
      {{"--version", "--json"}, "--version takes no arguments"},
      // Set-IP: what the "Set IP" dialog refuses.
      {{"set-ip", "--mac", kMac, "--ip", "0.0.0.0"}, "--ip 0.0.0.0: the address must start with a number from 1 to 223"},
      {{"set-ip", "--mac", kMac, "--ip", "255.255.255.255"},
       "--ip 255.255.255.255: the address must start with a number from 1 to 223"},
      {{"set-ip", "--mac", kMac, "--ip", "224.0.0.1"}, "--ip 224.0.0.1: the address must start with a number from 1 to 223"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--mask", "255.0.255.0"},
       "--mask 255.0.255.0: the mask must be ones followed by zeros, such as 255.255.255.0"},
      {{"set-ip", "--mac", kMac, "--ip", "10.0.0.7", "--mask", "0.0.0.0"},
       "--mask 0.0.0.0: the mask 0.0.0.0 leaves the node no network of its own"},
      // Names: nothing the node would show differently from what was typed, unless forced.
      {{"name", "--mac", kMac, "Stage\tleft"}, "name: control characters cannot be part of a node name"},
      {{"name", "--mac", kMac, "Stage\x7f"}, "name: control characters cannot be part of a node name"},
      {{"name", "--mac", kMac, "Stage\xc2\x85"}, "name: control characters cannot be part of a node name"},
      {{"name", "--mac", kMac, "   "}, "name: the name is empty"},
      {{"name", "--mac", kMac, ""}, "name: the name is empty"},
      {{"name", "--mac", kMac, std::string(32, 'n')},
       "name: the node would be named '" + std::string(31, 'n') +
           "' (at most 31 characters, Latin-1 only); add --force to send that"},
      {{"name", "--mac", kMac, "Stage \u20ac"},
       "name: the node would be named 'Stage ?' (at most 31 characters, Latin-1 only); add --force to send that"},
      {{"name", "--mac", kMac, "Stage \xff"},
       "name: the node would be named 'Stage ?' (at most 31 characters, Latin-1 only); add --force to send that"},
      {{"leds", "--mac", kMac, "--force", "on"}, "unknown option --force for leds"},
      // A bad argument is quoted with at most 64 characters, control characters as "?".
      {{longArgument}, "unknown command '" + longArgument.substr(0, 64) + "...'"},
      {{"discover", "--poll", longArgument}, "--poll: '" + longArgument.substr(0, 64) + "...' is not an IPv4 address"},
      {{"discover", "--" + longArgument, "1"}, "unknown option --" + longArgument.substr(0, 62) + "... for discover"},
      {{"identify", "--mac", kMac, longArgument}, "unexpected argument '" + longArgument.substr(0, 64) + "...'"},
      {{"identify", "--mac", "02:4B\x1b[2J"}, "--mac: '02:4B?[2J' is not six hex bytes"},
      {{"port", "--mac", kMac, "--port", "1", "--mode", std::string(64, 'm')},
       "--mode: unknown mode '" + std::string(64, 'm') + "'"},
  };
  for (const RefusedLine& line : cases) {
    // The expected message doubles as the trace label, since the arguments can be long or hold
    // control characters.
    SCOPED_TRACE(line.Error);
    const ParseResult result = ParseCommandLine(line.Args);
    EXPECT_FALSE(result.Parsed);
    // Exact equality also rules out trailing text or a second line.
    EXPECT_EQ(result.Error, line.Error);
  }
}

}  // namespace
}  // namespace kyt::ctl
