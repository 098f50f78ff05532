#pragma once
// One simulated KYT node: its settings and how it reacts to the datagrams addressed to it, as
// pure state with the time passed in. The simulator's socket glue feeds it datagrams and sends
// what it answers.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kyt/kyt_model.h"
#include "kyt/kyt_wire.h"
#include "platform/udp_socket.h"

namespace kyt::sim {

struct NodeConfig {
  KytModel Model = KytModel::Kyt2_10;
  MacAddress Mac{};
  Ipv4Address Address;  // the node's configured address, and the address it sends from
  Ipv4Address Mask{255, 255, 255, 0};
  std::uint8_t DhcpMode = 0;
  std::string Name;
  std::uint32_t Firmware = 0;
  // One record per port of the model; an uninitialised node keeps two for the KYT2-10/100 it
  // becomes once it is given an address.
  std::vector<TKytPortRecord> Ports;
  bool IgnoresCommands = false;  // hears commands, takes none
};

class SimulatedNode {
 public:
  // How long a node stays silent after a set-IP command while it restarts.
  static constexpr std::int64_t kRestartMs = 2000;

  explicit SimulatedNode(NodeConfig config);

  // Applies a datagram that reached this node, by the node group or by unicast, at time nowMs.
  // Commands for another MAC, foreign datagrams and everything received while restarting are
  // ignored. Returns the answer to send back to the sender at once: the status reply to a poll.
  std::optional<std::vector<std::uint8_t>> HandleDatagram(std::span<const std::uint8_t> datagram,
                                                          std::int64_t nowMs);

  // The datagram the node multicasts every interval: its status reply, or an announcement while
  // it is uninitialised. None while it restarts.
  std::optional<std::vector<std::uint8_t>> PeriodicDatagram(std::int64_t nowMs) const;

  // Where PeriodicDatagram goes: the node group, or the announcement group.
  platform::UdpEndpoint PeriodicDestination() const;

  // The address the node sends from. A set-IP command to a loopback address moves the node
  // there; to any other address the node stays where it is and only reports the new address.
  Ipv4Address SourceAddress() const { return source_; }

  KytModel Model() const { return config_.Model; }
  const MacAddress& Mac() const { return config_.Mac; }
  const std::string& Name() const { return config_.Name; }
  // The port records as the node stores them now.
  const std::vector<TKytPortRecord>& Ports() const { return config_.Ports; }
  bool SavePending() const { return savePending_; }
  bool IsRestarting(std::int64_t nowMs) const { return nowMs < restartUntilMs_; }

  // The status reply as the node would send it now.
  KytStatusReply Status() const;

 private:
  void Apply(const KytCommand& command, std::int64_t nowMs);

  NodeConfig config_;
  Ipv4Address source_;
  std::uint8_t ledState_ = 0;
  std::uint8_t webAdminDisabled_ = 0;
  bool savePending_ = false;
  std::int64_t restartUntilMs_ = 0;
};

}  // namespace kyt::sim
