/*
 * Keeps one simulated node's state and turns incoming datagrams into state changes and answers,
 * with no sockets or clock of its own. Callers pass in the current time, and the restart window
 * that a set-IP command opens is measured against it. HandleDatagram decodes each datagram and
 * passes commands to Apply. PeriodicDatagram and Status build what the node sends from the same
 * state.
 */
#include "simulated_node.h"

#include <type_traits>
#include <utility>
#include <variant>

namespace kyt::sim {

// source_ is initialised from config_.Address after config_ has taken the moved config, which
// works because config_ is declared first.
SimulatedNode::SimulatedNode(NodeConfig config) : config_(std::move(config)), source_(config_.Address) {}

std::optional<std::vector<std::uint8_t>> SimulatedNode::HandleDatagram(std::span<const std::uint8_t> datagram,
                                                                       std::int64_t nowMs) {
  if (IsRestarting(nowMs)) return std::nullopt;
  const auto command = DecodeCommand(datagram);
  if (!command) return std::nullopt;
  // Polls are answered whatever the MAC or IgnoresCommands, but an uninitialised node does not
  // answer them.
  if (std::holds_alternative<KytPoll>(*command)) {
    if (config_.Model == KytModel::Uninitialized) return std::nullopt;
    return EncodeStatusReply(Status());
  }
  // Commands never produce an answer; an ignoring node still hears them, and they stop here.
  if (CommandTarget(*command) == config_.Mac && !config_.IgnoresCommands) Apply(*command, nowMs);
  return std::nullopt;
}

void SimulatedNode::Apply(const KytCommand& command, std::int64_t nowMs) {
  const bool initialised = config_.Model != KytModel::Uninitialized;
  std::visit(
      [&](const auto& c) {
        using Command = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<Command, KytPortSettingsCommand>) {
          // A two-port node takes type 2 only, a KYT8 type 102 only.
          if (initialised && c.Ports.size() == config_.Ports.size()) {
            config_.Ports = c.Ports;
            savePending_ = true;
          }
        } else if constexpr (std::is_same_v<Command, KytSetNameCommand>) {
          if (initialised) {
            config_.Name = c.Name;
            savePending_ = true;
          }
        } else if constexpr (std::is_same_v<Command, KytSetWebAdminCommand>) {
          if (initialised) {
            webAdminDisabled_ = c.Disabled ? 1 : 0;
            savePending_ = true;
          }
        } else if constexpr (std::is_same_v<Command, KytSetLedsCommand>) {
          // The LED state is the only change that does not set savePending_.
          if (initialised) ledState_ = c.On ? 1 : 0;
        } else if constexpr (std::is_same_v<Command, KytSetIpCommand>) {
          // The node stores everything and restarts; an uninitialised node comes back configured.
          config_.Address = c.Ip;
          config_.Mask = c.Mask;
          config_.DhcpMode = c.DhcpMode;
          if (!initialised) config_.Model = KytModel::Kyt2_10_100;
          if (c.Ip.IsLoopback()) source_ = c.Ip;
          // Everything stored counts as saved, so the pending flag clears. The node then stays
          // silent for kRestartMs: set at 10,000 ms, it is back at 12,000.
          savePending_ = false;
          restartUntilMs_ = nowMs + kRestartMs;
        }
        // Identify only flashes the node's LEDs, which nothing on the wire shows.
      },
      command);
}

std::optional<std::vector<std::uint8_t>> SimulatedNode::PeriodicDatagram(std::int64_t nowMs) const {
  if (IsRestarting(nowMs)) return std::nullopt;
  // The announcement carries only the MAC and the name.
  if (config_.Model == KytModel::Uninitialized) return EncodeAnnouncement({config_.Mac, config_.Name});
  return EncodeStatusReply(Status());
}

platform::UdpEndpoint SimulatedNode::PeriodicDestination() const {
  if (config_.Model == KytModel::Uninitialized) return {kKytAnnouncementGroup, kKytAnnouncementPort};
  return {kKytNodeGroup, kKytCommandPort};
}

KytStatusReply SimulatedNode::Status() const {
  KytStatusReply reply;
  // Only the KYT8 sends the eight-port status type; every other model sends the two-port one.
  reply.Type = config_.Model == KytModel::Kyt8 ? KytMessageType::EightPortStatus : KytMessageType::TwoPortStatus;
  reply.Mac = config_.Mac;
  reply.Firmware = config_.Firmware;
  reply.Ports.assign(config_.Ports.begin(), config_.Ports.end());
  reply.Name = config_.Name;
  reply.NodeIp = config_.Address;
  reply.Mask = config_.Mask;
  reply.DhcpMode = config_.DhcpMode;
  reply.LedState = ledState_;
  reply.WebAdminDisabled = webAdminDisabled_;
  reply.SavePending = savePending_ ? 1 : 0;
  return reply;
}

}  // namespace kyt::sim
