/*
 * Turns consolesim's command-line arguments into ConsoleSimOptions or into one error message, and
 * supplies the usage text and the per-console names. ParseConsoleSimOptions hands each
 * option/value pair to a local take function through the shared ReadOptionPairs reader. take
 * checks the value's range, stores it, and returns an empty string on success or the refusal text
 * otherwise. Once every pair is read, help and version skip the final check that the consoles'
 * consecutive addresses stay on loopback.
 */
#include "console_sim_options.h"

#include "console/announcement.h"

namespace kyt::consolesim {
namespace {

// Each console holds about a dozen sockets; this many stay under the usual limit of 1,024 open files.
constexpr int kMaxConsoles = 64;

// Maps the three role words to the console role codes. Any other text, including a different case,
// gives no role.
std::optional<std::uint8_t> ParseRole(std::string_view text) {
  if (text == "server") return console::kRoleServer;
  if (text == "backup") return console::kRoleBackup;
  if (text == "client") return console::kRoleClient;
  return std::nullopt;
}

}  // namespace

std::string ConsoleName(const std::string& nameTemplate, int number) {
  std::string name;
  // Each '#' is replaced by the number, so "Desk #" with 3 gives "Desk 3" and "#-#" with 12 gives
  // "12-12". A template without '#' gives every console the same name.
  for (const char c : nameTemplate) name += c == '#' ? std::to_string(number) : std::string(1, c);
  return name;
}

std::variant<ConsoleSimOptions, std::string> ParseConsoleSimOptions(std::span<const std::string_view> arguments) {
  ConsoleSimOptions options;
  // Returns the error text for a refused or unknown option, or empty once the value is stored.
  // options is captured by reference, so a repeated option overwrites the earlier value.
  const auto take = [&](std::string_view option, std::string_view value) -> std::string {
    const auto refuse = [&](std::string_view why) { return simulator::BadValue(option, value, why); };
    if (option == "--count") {
      const auto count = simulator::NumberUpTo<int>(value, kMaxConsoles);
      // NumberUpTo caps the value at kMaxConsoles and zero is refused here, so Count ends up
      // between 1 and 64.
      if (!count || *count < 1) return refuse("expected 1 to " + std::to_string(kMaxConsoles) + " consoles");
      options.Count = *count;
    } else if (option == "--base-ip") {
      const auto address = platform::Ipv4Address::Parse(value);
      if (!address) return refuse("expected an IPv4 address");
      // Only 127.x.x.x is accepted, because main derives every console's address from this one.
      if (!address->IsLoopback()) return refuse("simulated consoles use loopback addresses (127.x.x.x) only");
      options.BaseIp = *address;
    } else if (option == "--name") {
      options.NameTemplate = std::string(value);
    } else if (option == "--network") {
      const auto network = simulator::NumberUpTo<std::uint8_t>(value, 255);
      if (!network) return refuse("expected a network number 0..255");
      options.Network = *network;
    } else if (option == "--role") {
      const auto role = ParseRole(value);
      if (!role) return refuse("expected server, backup or client");
      options.Role = *role;
    } else if (option == "--interval") {
      const auto ms = simulator::NumberUpTo<std::int64_t>(value, 3'600'000);
      if (!ms || *ms < 1) return refuse("expected milliseconds, 1 or more");
      options.IntervalMs = *ms;
    } else if (option == "--stream-size") {
      // The upper bound is 64 MiB, that is 67,108,864 bytes.
      const auto size = simulator::NumberUpTo<std::size_t>(value, 64 * 1024 * 1024);
      if (!size || *size < 1) return refuse("expected 1 byte to 64 MiB");
      options.StreamSize = *size;
    } else if (option == "--stream-interval") {
      const auto ms = simulator::NumberUpTo<std::int64_t>(value, 3'600'000);
      // Unlike --interval, zero is accepted here; it means the stream timer is never created.
      if (!ms) return refuse("expected milliseconds (0: only on request)");
      options.StreamIntervalMs = *ms;
    } else {
      return "unknown option " + std::string(option) + " (see --help)";
    }
    return {};
  };
  // The first refusal, whether from take or from the pair reader, ends parsing and becomes the
  // result.
  if (const std::optional<std::string> refused = simulator::ReadOptionPairs(arguments, options, take)) return *refused;
  // Help and version return before the address check, so they still work with an out-of-range
  // --base-ip and --count.
  if (options.Help || options.Version) return options;
  // Console n uses BaseIp + n - 1, so all Count consecutive addresses starting at BaseIp must stay
  // in the loopback range.
  if (!simulator::StaysOnLoopback(options.BaseIp, static_cast<std::uint64_t>(options.Count)))
    return "the console addresses from " + options.BaseIp.ToString() + " run out of the loopback range 127.x.x.x";
  return options;
}

std::string ConsoleSimUsage() {
  return R"(Usage: consolesim [OPTIONS]
Simulates lighting consoles on console network N over the loopback network: each console speaks
from its own loopback address, announces itself on the network's broadcast channel once per
interval, answers connect requests on its data and command channels (and connects back),
acknowledges what it is sent, and sends a stream and three mail records when asked (command 100,
value3 the stream size or 0 for --stream-size) or on a timer.

  --count N           consoles to simulate (default 1, at most 64)
  --base-ip IPV4      address of console 1; console n uses BASE + n - 1 (default 127.0.2.1).
                      Loopback addresses only; broadcasts go to 127.255.255.255
  --name TEXT         console name, '#' standing for its number (default "Desk #")
  --network N         the console network (default 1)
  --role ROLE         server, backup or client (default server)
  --interval MS       announcement interval in milliseconds (default 1000)
  --stream-size BYTES size of the streams sent (default 102400)
  --stream-interval MS  also send a stream and mail to every connected peer this often (default 0:
                      only when asked)
  --log FILE          append every packet the consoles receive, and every command, stream and
                      connection change, to FILE as one JSON object a line
  --duration S        stop after S seconds (default: run until interrupted)
  --help              this text
  --version           the version of consolesim

Each console is listed on standard output at start as "NAME NODE ADDRESS"; the line "ready"
follows once every socket is open.
)";
}

}  // namespace kyt::consolesim
