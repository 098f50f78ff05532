#pragma once
// The options of a kytctl sub-command ("dmx send ...", "midi mtc ..."): each option the verb knows
// at most once, "--json" alone, every other one with a value; read back with messages that name
// the option. A malformed command line throws OptionFailure with the message for the operator.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ipv4_address.h"

namespace kyt::ctl {

struct OptionFailure {
  std::string Message;
};

class SubCommandOptions {
 public:
  // Reads the arguments after the sub-command and its verb (args[0] and args[1]).
  SubCommandOptions(const std::vector<std::string>& args, const std::set<std::string>& known);

  bool Has(const std::string& option) const { return values_.count(option) > 0; }
  // The value of an option that was given.
  const std::string& Text(const std::string& option) const { return values_.at(option); }
  // The value of an option that must be given; `what` says what it holds.
  const std::string& Required(const std::string& option, const std::string& what) const;
  // The option's number from lowest to highest, or the fallback when it is not given.
  long long Number(const std::string& option, long long lowest, long long highest, long long fallback) const;
  // The option's IPv4 address, or none when it is not given.
  std::optional<platform::Ipv4Address> Address(const std::string& option) const;

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace kyt::ctl
