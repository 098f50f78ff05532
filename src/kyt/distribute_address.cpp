#include "kyt/distribute_address.h"

namespace kyt {

std::string UnicastTargetRefusal(platform::Ipv4Address address) {
  const std::string text = address.ToString();
  const unsigned first = address.Octets()[0];
  // A node sends from its own address; "this network" addresses (0.x.x.x) would be read by the
  // node as no target at all, so they are refused like 0.0.0.0.
  if (first == 0) return text + " names this network, not a host";
  if (address.IsLoopback()) return text + " is this computer's loopback address";
  if (address.IsMulticast()) return text + " is a multicast group: switch \"Unicast\" off to send by multicast";
  if (address == platform::Ipv4Address::LimitedBroadcast()) return text + " is the broadcast address";
  if (first >= 240) return text + " is in the reserved range 240 and above";
  return {};
}

}  // namespace kyt
