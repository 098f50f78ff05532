#pragma once
// A node collection on the in-memory network with fake timers and a manual clock, and helpers that
// put node datagrams on the wire and read back the commands the collection sent.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "connections/register_connections.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/register_kyt.h"
#include "model/model_test_support.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {

using platform::Ipv4Address;
using platform::UdpEndpoint;

inline constexpr Ipv4Address NodeIp{10, 0, 0, 7};
inline constexpr Ipv4Address OtherNodeIp{10, 0, 0, 8};
inline constexpr Ipv4Address RemoteIp{172, 16, 5, 9};
inline constexpr UdpEndpoint GroupEndpoint{kKytNodeGroup, kKytCommandPort};

// A MAC whose byte 3 chooses the two-port model (0x10: "KYT2-10").
inline MacAddress Mac(std::uint8_t last, std::uint8_t byte3 = 0x20) { return {0x00, 0x50, 0xC2, byte3, 0x00, last}; }

inline TKytPortRecord Port(std::uint8_t protocol, std::uint8_t mode, std::uint16_t universe, std::uint8_t subnet = 0,
                           bool offsetMode = false) {
  TKytPortRecord record;
  record.Protocol = protocol;
  record.Mode = mode;
  record.Universe = universe;
  record.Subnet = subnet;
  record.OffsetMode = offsetMode ? 1 : 0;
  return record;
}

// A full status reply of the type, every port a DMX output on protocol 0 with universe = port index.
inline KytStatusReply Reply(const MacAddress& mac, const std::string& name = "Stage",
                            KytMessageType type = KytMessageType::TwoPortStatus) {
  KytStatusReply reply;
  reply.Type = type;
  reply.Mac = mac;
  reply.Firmware = 0x01050400;
  for (int p = 0; p < PortCountOfStatus(type); ++p) reply.Ports.push_back(Port(0, 1, static_cast<std::uint16_t>(p)));
  reply.Name = name;
  reply.NodeIp = Ipv4Address(10, 0, 0, 7);
  reply.Mask = Ipv4Address(255, 255, 255, 0);
  reply.DhcpMode = 2;
  return reply;
}

// A pool protocol stand-in that keeps every universe it is asked to send.
class FakePoolSender final : public KytPoolSender {
 public:
  struct Sent {
    std::uint8_t Group;
    std::uint16_t Universe;
    int FirstSlot;
    TKytBox* Target;
    std::vector<std::uint8_t> Slots;
  };
  void SendUniverse(std::uint8_t group, std::uint16_t universe, int firstSlot, TKytBox& target,
                    std::span<const std::uint8_t> slots) override {
    Log.push_back({group, universe, firstSlot, &target, {slots.begin(), slots.end()}});
  }
  std::vector<Sent> Log;
};

class KytNodesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    RegisterConnectionTypes();
    RegisterKytTypes();
  }

  Owned<TKytBoxes> MakeBoxes(bool withDummies = false) {
    Owned<TKytBoxes> made = MakeOwned<TKytBoxes>(withDummies);
    made->SetClock(&clock);
    made->OnNodeFound = [this](TCustomKytBox& node) { found.push_back(&node); };
    made->Start(TKytNetwork{&network, &timers, std::nullopt});
    return made;
  }

  // Puts a datagram from a node on the wire and delivers it.
  void Hear(std::vector<std::uint8_t> bytes, Ipv4Address from = NodeIp, UdpEndpoint to = GroupEndpoint) {
    network.Inject({{from, to.Port}, to, std::move(bytes)});
    network.DeliverPending();
  }
  void Hear(const KytStatusReply& reply, Ipv4Address from = NodeIp) { Hear(EncodeStatusReply(reply), from); }
  void HearAnnouncement(const MacAddress& mac, const std::string& name, Ipv4Address from = NodeIp) {
    Hear(EncodeAnnouncement({mac, name}), from, {kKytAnnouncementGroup, kKytAnnouncementPort});
  }

  // The node a reply created or refreshed.
  TKytBox& HeardNode(const KytStatusReply& reply, Ipv4Address from = NodeIp) {
    Hear(reply, from);
    auto* node = dynamic_cast<TKytBox*>(boxes->FindByMac(reply.Mac));
    if (!node) throw std::runtime_error("the reply made no configured node");
    return *node;
  }

  // What the collection sent since the last call.
  std::vector<platform::FakeNetwork::Datagram> TakeSent() {
    std::vector<platform::FakeNetwork::Datagram> sent = network.SentLog();
    network.ClearSentLog();
    return sent;
  }
  std::vector<KytCommand> TakeCommands() {
    std::vector<KytCommand> commands;
    for (const auto& datagram : TakeSent()) {
      const std::optional<KytCommand> command = DecodeCommand(datagram.Bytes);
      if (!command) ADD_FAILURE() << "sent a datagram that is no command";
      if (command) commands.push_back(*command);
    }
    return commands;
  }

  platform::ManualClock clock{1'000'000};
  platform::FakeTimerQueue timers{clock};
  platform::FakeNetwork network;
  AnnounceRecorder recorder;
  std::vector<TCustomKytBox*> found;  // OnNodeFound calls, in order
  Owned<TKytBoxes> boxes = MakeBoxes();
};

// Edits a field as an editor does, without the validation step when validate is false.
template <class T>
bool Edit(TVornObject& object, TSFieldKind kind, std::int32_t fieldId, T value, bool validate = false) {
  return EditField(&object, validate, kind, 0, 0, &value, fieldId);
}

}  // namespace kyt::test
