#pragma once
// The simulator's socket glue: one socket per node address for what is sent to that node by
// unicast and for everything the node sends, one socket on the node group for commands sent to
// the group, and one timer that sends every node's periodic datagram, the nodes spread evenly
// over the interval.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/clock.h"
#include "platform/read_pacer.h"
#include "platform/timer.h"
#include "platform/udp_socket.h"
#include "simulated_node.h"

namespace kyt::sim {

class NodeSimulator {
 public:
  struct Settings {
    std::int64_t IntervalMs = 1000;
    std::optional<Ipv4Address> MulticastInterface;
    std::ostream* Log = nullptr;  // receives one JSON line per received datagram when set
    std::function<void(const std::string&)> OnError;  // trouble after the start
    // The group socket hears every node's own multicast too: reading it paced (ReadPacer) keeps
    // thousands of nodes from waking the simulator thousands of times a second. 0: read at once.
    std::chrono::milliseconds GroupReadPacing{0};
  };

  // The longest wait between two looks for nodes whose periodic datagram is due. Every wake-up
  // of the event loop polls every node socket, so with thousands of nodes wake-ups must be few.
  static constexpr std::int64_t kLongestTickMs = 50;

  NodeSimulator(std::vector<NodeConfig> nodes, Settings settings, platform::UdpSocketFactory& sockets,
                platform::TimerFactory& timers, const platform::Clock& clock);

  // Opens every socket and starts the timer. False with the reason in `error` when a socket
  // cannot be opened.
  bool Start(std::string& error);

  const std::vector<SimulatedNode>& Nodes() const { return nodes_; }

 private:
  struct NodeSocket {
    std::unique_ptr<platform::UdpSocket> Socket;
    Ipv4Address Address;
  };

  bool OpenGroupSocket(std::string& error);
  bool OpenNodeSocket(std::size_t index, std::string& error);
  platform::ReadPacer::Outcome ReceiveOnGroup();
  void ReceiveOnNode(std::size_t index);
  void Deliver(std::size_t index, std::span<const std::uint8_t> datagram, platform::UdpEndpoint source);
  void FollowAddressChange(std::size_t index);
  void Tick();
  void Log(platform::UdpEndpoint from, platform::UdpEndpoint to, std::span<const std::uint8_t> datagram);

  std::vector<SimulatedNode> nodes_;
  Settings settings_;
  platform::UdpSocketFactory& socketFactory_;
  platform::TimerFactory& timerFactory_;
  const platform::Clock& clock_;
  std::int64_t startMs_ = 0;

  std::unique_ptr<platform::UdpSocket> groupSocket_;
  std::unique_ptr<platform::ReadPacer> groupPacer_;
  std::vector<NodeSocket> nodeSockets_;
  // Sockets replaced while one of them was being read; destroyed on the next tick.
  std::vector<std::unique_ptr<platform::UdpSocket>> retiredSockets_;
  std::vector<std::int64_t> nextDueMs_;
  std::unique_ptr<platform::Timer> timer_;
  std::unordered_map<MacAddress, std::size_t, MacAddressHash> nodeByMac_;
  // How many nodes send from each address, to tell their own multicast from others' datagrams.
  std::unordered_map<Ipv4Address, int> ownAddresses_;
};

}  // namespace kyt::sim
