/*
 * Turns the text a user gives into the address of one of the listed interfaces, and formats
 * interfaces and the not-found message for display.
 */
#include "platform/interface_choice.h"

#include <algorithm>

#include "platform/text_reading.h"

namespace kyt::platform {

std::optional<Ipv4Address> ResolveInterface(std::string_view text, const std::vector<InterfaceAddress>& interfaces) {
  text = TrimBlanks(text);
  // Text that parses as an address is matched only by address, never by name. It fails if no
  // interface has that address.
  if (const std::optional<Ipv4Address> address = Ipv4Address::Parse(text)) {
    const bool present = std::any_of(interfaces.begin(), interfaces.end(),
                                     [&](const InterfaceAddress& candidate) { return candidate.Address == *address; });
    return present ? address : std::nullopt;
  }
  // find_if takes the first entry with the name, so an interface listed with several addresses
  // gives its first one. Empty text never matches an unnamed interface.
  const auto named = std::find_if(interfaces.begin(), interfaces.end(),
                                  [&](const InterfaceAddress& candidate) { return !text.empty() && candidate.Name == text; });
  return named == interfaces.end() ? std::nullopt : std::optional<Ipv4Address>(named->Address);
}

std::string UnknownInterfaceText(std::string_view text) {
  return "no network interface is named or has the address " + std::string(text);
}

std::string InterfaceLabel(const InterfaceAddress& interface) {
  // An unnamed interface shows as "?", and an em dash separates it from the address.
  return (interface.Name.empty() ? std::string("?") : interface.Name) + " \u2014 " + interface.Address.ToString();
}

}  // namespace kyt::platform
