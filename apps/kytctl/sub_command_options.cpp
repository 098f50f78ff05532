/*
 * Splits a sub-command's options into a map from option to value. It then reads values back with
 * checks, throwing OptionFailure with a message that names the option.
 */
#include "sub_command_options.h"

#include "platform/text_reading.h"
#include "platform/shown_text.h"

namespace kyt::ctl {

using platform::Shown;
using platform::Quoted;

SubCommandOptions::SubCommandOptions(const std::vector<std::string>& args, const std::set<std::string>& known) {
  // Starts after the sub-command and its verb. A value is taken together with its option by
  // advancing i, so a value that looks like an option is still read as a value.
  for (std::size_t i = 2; i < args.size(); ++i) {
    const std::string& option = args[i];
    if (!known.count(option))
      throw OptionFailure{args[0] + " " + args[1] + ": unknown option or argument " + Quoted(option)};
    // A repeated option is rejected even when both values are the same.
    if (values_.count(option)) throw OptionFailure{Shown(option) + " is given more than once"};
    // --json is the only option without a value; it is stored with an empty value so that Has
    // finds it.
    if (option == "--json") {
      values_[option] = "";
    } else if (i + 1 < args.size()) {
      values_[option] = args[++i];
    } else {
      throw OptionFailure{Shown(option) + " needs a value"};
    }
  }
}

const std::string& SubCommandOptions::Required(const std::string& option, const std::string& what) const {
  const auto it = values_.find(option);
  if (it == values_.end()) throw OptionFailure{option + " is required (" + what + ")"};
  return it->second;
}

long long SubCommandOptions::Number(const std::string& option, long long lowest, long long highest,
                                    long long fallback) const {
  const auto it = values_.find(option);
  // An absent option returns the fallback unchecked. A present one must be a whole number from
  // lowest to highest inclusive; for example "0" for --repeat (1 to 1,000,000) fails.
  if (it == values_.end()) return fallback;
  const auto value = platform::WholeNumber<long long>(it->second);
  if (!value || *value < lowest || *value > highest)
    throw OptionFailure{option + ": expected a number from " + std::to_string(lowest) + " to " +
                        std::to_string(highest)};
  return *value;
}

std::optional<platform::Ipv4Address> SubCommandOptions::Address(const std::string& option) const {
  const auto it = values_.find(option);
  // Absence is not an error here; only a value that does not parse is.
  if (it == values_.end()) return std::nullopt;
  const auto address = platform::Ipv4Address::Parse(it->second);
  if (!address) throw OptionFailure{option + ": " + Quoted(it->second) + " is not an IPv4 address"};
  return address;
}

}  // namespace kyt::ctl
