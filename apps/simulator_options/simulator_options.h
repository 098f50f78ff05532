#pragma once
// What the command lines of the two simulators share: "--option value" pairs with "--help" (or
// "-h") and "--version" standing alone, the options both take (--log, --duration), the wording of a
// refused value, bounded whole numbers, and the check that a run of simulated addresses stays on
// loopback.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/ipv4_address.h"
#include "platform/text_reading.h"

namespace kyt::simulator {

// A whole number from 0 to max, or none.
template <typename Number>
std::optional<Number> NumberUpTo(std::string_view text, Number max) {
  const auto value = platform::WholeNumber<std::uint64_t>(text);
  if (!value || *value > static_cast<std::uint64_t>(max)) return std::nullopt;
  return static_cast<Number>(*value);
}

// "bad value 'VALUE' for OPTION: WHY".
inline std::string BadValue(std::string_view option, std::string_view value, std::string_view why) {
  return "bad value '" + std::string(value) + "' for " + std::string(option) + ": " + std::string(why);
}

// The options every simulator takes.
struct SharedOptions {
  bool Help = false;
  bool Version = false;
  std::string LogFile;                   // --log FILE: where the JSON lines go; empty: nowhere
  std::optional<std::int64_t> DurationMs;  // --duration S; none: until interrupted
};

// Reads the shared options itself and hands every other "--option value" pair to `take`, which
// answers why it refuses the pair (empty when it took it). Stops at the first refusal and answers
// it, or at "--help" or "--version".
inline std::optional<std::string> ReadOptionPairs(
    std::span<const std::string_view> arguments, SharedOptions& shared,
    const std::function<std::string(std::string_view option, std::string_view value)>& take) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string_view option = arguments[i];
    if (option == "--help" || option == "-h") {
      shared.Help = true;
      return std::nullopt;
    }
    if (option == "--version") {
      shared.Version = true;
      return std::nullopt;
    }
    if (i + 1 >= arguments.size()) return "option " + std::string(option) + " needs a value";
    const std::string_view value = arguments[++i];
    if (option == "--log") {
      shared.LogFile = std::string(value);
    } else if (option == "--duration") {
      const auto seconds = NumberUpTo<std::int64_t>(value, 365LL * 24 * 3600);
      if (!seconds) return BadValue(option, value, "expected whole seconds");
      shared.DurationMs = *seconds * 1000;
    } else if (std::string refusal = take(option, value); !refusal.empty()) {
      return refusal;
    }
  }
  return std::nullopt;
}

// Whether `count` consecutive addresses from `base` all lie in the loopback range 127.x.x.x.
inline bool StaysOnLoopback(platform::Ipv4Address base, std::uint64_t count) {
  const std::uint64_t last = std::uint64_t{base.ToUint32()} + count - 1;
  return count > 0 && last <= std::numeric_limits<std::uint32_t>::max() &&
         platform::Ipv4Address(static_cast<std::uint32_t>(last)).IsLoopback();
}

}  // namespace kyt::simulator
