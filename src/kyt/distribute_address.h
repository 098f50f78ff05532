#pragma once
// Which addresses a DMX In port may send its universe to by unicast: one host, so never this
// network's own "0" addresses, the loopback, a multicast group, the reserved range or broadcast.
#include <string>

#include "platform/ipv4_address.h"

namespace kyt {

// Why the address cannot be a port's unicast target, such as "127.0.0.1 is this computer's
// loopback address"; empty when it can.
std::string UnicastTargetRefusal(platform::Ipv4Address address);

}  // namespace kyt
