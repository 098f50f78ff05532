#pragma once
// The addresses the window tests give their simulated nodes.
#include "kyt/mac_address.h"
#include "platform/ipv4_address.h"

namespace kyt::test {

inline constexpr MacAddress TwoPortMac{0x02, 0x4B, 0x59, 0x10, 0x00, 0x01};
inline constexpr MacAddress EightPortMac{0x02, 0x4B, 0x59, 0x80, 0x00, 0x02};
inline constexpr platform::Ipv4Address NodeIp{10, 0, 0, 7};

}  // namespace kyt::test
