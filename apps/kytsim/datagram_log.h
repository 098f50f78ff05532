#pragma once
// The simulator's record of a received datagram: one JSON object on one line, for tests and
// people to read back.
#include <cstdint>
#include <span>
#include <string>

#include "kyt/mac_address.h"
#include "platform/udp_socket.h"

namespace kyt {
struct PoolPacket;
}

namespace kyt::sim {

// {"timeMs":12,"from":"127.0.0.1:37895","to":"237.1.1.1:37895","length":9,"type":7,
//  "mac":"02:4B:59:10:00:01","hex":"0700024b59100001ff"}; "type" needs two bytes and "mac" a
// command header (it is left out for a poll).
std::string DatagramJsonLine(std::int64_t timeMs, platform::UdpEndpoint from, platform::UdpEndpoint to,
                             std::span<const std::uint8_t> bytes);

// A pool datagram a node's DMX Out port took: {"timeMs":12,"from":"127.0.0.1:37900",
//  "to":"127.0.1.1:37900","node":"02:4B:59:10:00:01","port":1,"type":9,"group":0,"universe":1,
//  "offset":9,"count":11,"slots":[...]}; port counts from 1, the slots are those the datagram carries.
std::string PoolJsonLine(std::int64_t timeMs, platform::UdpEndpoint from, platform::UdpEndpoint to,
                         const MacAddress& node, int port, const PoolPacket& packet);

}  // namespace kyt::sim
