#pragma once
// How a user names the network interface a program uses: by one of its IPv4 addresses or by its
// name ("eth0"). The same rule in every program.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/udp_socket.h"

namespace kyt::platform {

// The address of the interface the text names: an IPv4 address one of the interfaces has, or the
// name of an interface (then its first IPv4 address). None when no interface answers to the text.
std::optional<Ipv4Address> ResolveInterface(std::string_view text, const std::vector<InterfaceAddress>& interfaces);

// What the programs say when no interface answers to the text.
std::string UnknownInterfaceText(std::string_view text);

// How an interface is shown to the user: "eth0 — 192.168.1.10".
std::string InterfaceLabel(const InterfaceAddress& interface);

}  // namespace kyt::platform
