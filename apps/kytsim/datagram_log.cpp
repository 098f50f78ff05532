/*
 * Formats the simulator's received traffic as single-line JSON objects. Raw datagrams show their
 * endpoints, length, message type, target MAC and full hex. Pool datagrams that a node's port took
 * show their addressing and the slot values they carry.
 */
#include "datagram_log.h"

#include <algorithm>

#include "ethernet_dmx/pool_packet.h"
#include "kyt/kyt_wire.h"
#include "log_hex.h"

namespace kyt::sim {
namespace {

std::string EndpointText(platform::UdpEndpoint endpoint) {
  return endpoint.Address.ToString() + ":" + std::to_string(endpoint.Port);
}

}  // namespace

std::string DatagramJsonLine(std::int64_t timeMs, platform::UdpEndpoint from, platform::UdpEndpoint to,
                             std::span<const std::uint8_t> bytes) {
  std::string line = "{\"timeMs\":" + std::to_string(timeMs) + ",\"from\":\"" + EndpointText(from) +
                     "\",\"to\":\"" + EndpointText(to) + "\",\"length\":" + std::to_string(bytes.size());
  if (bytes.size() >= 2) {
    // The type is read from the first two bytes, low byte first: the bytes 07 00 give 7.
    const unsigned type = bytes[0] | bytes[1] << 8;
    line += ",\"type\":" + std::to_string(type);
    // Polls carry no node MAC. Other messages need a full command header before the MAC starting
    // at byte 2 is read.
    if (type != static_cast<unsigned>(KytMessageType::Poll) && bytes.size() >= kKytCommandHeaderSize) {
      MacAddress mac{};
      std::copy_n(bytes.begin() + 2, mac.size(), mac.begin());
      line += ",\"mac\":\"" + FormatMac(mac) + "\"";
    }
  }
  // The hex is always written, even for datagrams too short to carry a type.
  line += ",\"hex\":\"" + simulator::LogHex(bytes) + "\"}";
  return line;
}

std::string PoolJsonLine(std::int64_t timeMs, platform::UdpEndpoint from, platform::UdpEndpoint to,
                         const MacAddress& node, int port, const PoolPacket& packet) {
  std::string line = "{\"timeMs\":" + std::to_string(timeMs) + ",\"from\":\"" + EndpointText(from) +
                     "\",\"to\":\"" + EndpointText(to) + "\",\"node\":\"" + FormatMac(node) +
                     "\",\"port\":" + std::to_string(port) +
                     ",\"type\":" + std::to_string(static_cast<unsigned>(packet.Type)) +
                     ",\"group\":" + std::to_string(packet.Group) + ",\"universe\":" + std::to_string(packet.Universe) +
                     ",\"offset\":" + std::to_string(packet.FirstSlot) + ",\"count\":" + std::to_string(packet.SlotCount) +
                     ",\"slots\":[";
  const auto slots = packet.Carried();
  // Lists only the slots the packet carries, separated by commas.
  for (std::size_t i = 0; i < slots.size(); ++i) line += (i ? "," : "") + std::to_string(slots[i]);
  return line + "]}";
}

}  // namespace kyt::sim
