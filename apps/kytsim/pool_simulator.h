#pragma once
// The DMX side of the simulated nodes, on the pool protocol. A port in "DMX In" mode on the pool
// sends its universe (a moving test pattern, or fixed levels) as raw universes with its port index
// to its group, from the node's address, every interval; a port in "DMX Out" mode on the pool takes
// the pool datagrams for its group and universe, and those sent to its node, and logs them. Port
// settings and addresses are read from the nodes on every tick, so commands that change them count.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"
#include "simulated_node.h"

namespace kyt {
struct PoolPacket;
}

namespace kyt::sim {

class PoolSimulator {
 public:
  using Universe = std::array<std::uint8_t, 512>;

  struct Settings {
    std::int64_t IntervalMs = 25;      // how often a DMX In port sends its universe
    std::vector<std::uint8_t> Levels;  // from slot 1 on; empty: the moving test pattern
    std::optional<Ipv4Address> MulticastInterface;
    std::ostream* Log = nullptr;  // one JSON line per pool datagram a DMX Out port takes
    std::function<void(const std::string&)> OnError;
  };

  // The nodes must outlive the simulator.
  PoolSimulator(const std::vector<SimulatedNode>& nodes, Settings settings, platform::UdpSocketFactory& sockets,
                platform::TimerFactory& timers, const platform::Clock& clock);

  // Opens the pool socket and starts the timer; false with the reason when the socket cannot open.
  bool Start(std::string& error);

  // What a DMX In port sends in the frame: the levels, or a ramp that moves by one step a frame.
  Universe Frame(std::uint64_t frame) const;

 private:
  struct OutPort {
    std::size_t Node;
    int Port;  // 0-based
  };
  struct NodeSocket {
    std::unique_ptr<platform::UdpSocket> Socket;
    Ipv4Address Address;
    bool Failed = false;  // no socket could be opened on the address
  };

  void Tick();
  // The node's pool socket at its current address, opened or moved as needed; none on failure.
  platform::UdpSocket* NodeSocketFor(std::size_t node);
  void Receive(platform::UdpSocket& socket, std::optional<std::size_t> node);
  void Take(const PoolPacket& packet, platform::UdpEndpoint from, platform::UdpEndpoint to, std::size_t node, int port);
  void Report(const std::string& error) const;

  const std::vector<SimulatedNode>& nodes_;
  Settings settings_;
  platform::UdpSocketFactory& socketFactory_;
  platform::TimerFactory& timerFactory_;
  const platform::Clock& clock_;
  std::int64_t startMs_ = 0;
  std::uint64_t frame_ = 0;

  std::unique_ptr<platform::UdpSocket> groupSocket_;
  std::set<Ipv4Address> joined_;
  std::vector<NodeSocket> nodeSockets_;
  // Sockets replaced while one of them was being read; destroyed on the next tick.
  std::vector<std::unique_ptr<platform::UdpSocket>> retiredSockets_;
  // DMX Out ports on the pool by group and universe (group << 8 | universe), as of the last tick.
  std::unordered_multimap<std::uint16_t, OutPort> outputs_;
  std::unique_ptr<platform::Timer> timer_;
};

}  // namespace kyt::sim
