// libFuzzer target for the node collection on the in-memory network: replies, announcements,
// passing time, edits, nodes entered by address and deletions, in any order (fuzz_records.h,
// collection_ops.h).
// After every step each datagram the collection sent must decode as a command or poll, the
// discovered nodes must stay within their limit, and every node MAC must find its node.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "collection_ops.h"
#include "connections/register_connections.h"
#include "fuzz_records.h"
#include "kyt/kyt_boxes.h"
#include "kyt/kyt_wire.h"
#include "kyt/register_kyt.h"
#include "platform/fake/fake_network.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"

namespace kyt::fuzz {
namespace {

using platform::Ipv4Address;
using platform::UdpEndpoint;

// Lower than the eight MACs ShapeReply can produce, so shaped replies can push the collection
// against its discovery limit.
constexpr std::size_t MaxDiscovered = 6;
// Destination endpoints for injected datagrams: replies go to the node group on the command port,
// announcements to the announcement group.
constexpr UdpEndpoint NodeGroup{kKytNodeGroup, kKytCommandPort};
constexpr UdpEndpoint AnnouncementGroup{kKytAnnouncementGroup, kKytAnnouncementPort};

Ipv4Address Address(std::uint8_t last) { return Ipv4Address(10, 0, 0, last); }

// A status reply laid out in full, the payload over everything after type and MAC; one of eight
// MACs, so that later replies find earlier nodes. Argument bit 7 cuts it after the payload.
std::vector<std::uint8_t> ShapeReply(const Record& record) {
  const auto type = record.Arg & 1 ? KytMessageType::EightPortStatus : KytMessageType::TwoPortStatus;
  std::vector<std::uint8_t> bytes(StatusReplySize(type), 0);
  bytes[0] = static_cast<std::uint8_t>(type);
  // Argument bits 1–3 pick the last MAC byte, from 1 to 8. For example, Arg 0x36 gives (0x36 >> 1)
  // & 7 = 3, so the MAC ends in 4.
  const MacAddress mac{0x02, 0x4B, 0x59, 0x10, 0x00, static_cast<std::uint8_t>(1 + (record.Arg >> 1 & 7))};
  std::copy(mac.begin(), mac.end(), bytes.begin() + 2);
  // The payload fills only the bytes after the header and is never copied past the reply's size.
  // Any shortfall stays zero.
  const std::size_t copied = std::min(record.Payload.size(), bytes.size() - kKytCommandHeaderSize);
  std::copy_n(record.Payload.begin(), copied, bytes.begin() + kKytCommandHeaderSize);
  // With bit 7 set, the reply ends right after the copied payload. An empty payload leaves just
  // the header.
  if (record.Arg & 0x80) bytes.resize(kKytCommandHeaderSize + copied);
  return bytes;
}

void Edit(TKytBox& node, const Record& r) {
  // Byte 0 has already chosen the case.
  const int port = r.Byte(1) % 10;  // also ports the node does not have
  const bool on = r.Byte(2) & 1;
  switch (r.Byte(0) % 14) {
    case 0: node.SetPortMode(port, r.Byte(2)); break;
    case 1: node.SetPortProtocol(port, r.Byte(2)); break;
    case 2: node.SetPortSubnet(port, r.Word(2)); break;
    case 3: node.SetPortUniverse(port, r.Word(2)); break;
    case 4: node.SetPortSize(port, r.Word(2)); break;
    case 5: node.SetPortOffsetMode(port, on); break;
    case 6: node.SetPortTermination(port, on); break;
    // The unicast address is built from payload words 3 and 5, read little-endian. Bytes past the
    // payload's end count as zero.
    case 7: node.SetPortUnicast(port, on, Ipv4Address(r.Word(3) | r.Word(5) << 16)); break;
    // Skips byte 0, which picked the case. The min keeps the start inside an empty payload.
    case 8: node.SetNodeName(std::string(r.Payload.begin() + std::min<std::size_t>(1, r.Payload.size()), r.Payload.end())); break;
    case 9: node.IdentifyNode(); break;
    case 10: node.SetLeds(on); break;
    case 11: node.SetWebAdminDisabled(on); break;
    // IP from words 1 and 3, mask from words 5 and 7, and byte 9 as the last argument.
    case 12: node.SetNodeIp(Ipv4Address(r.Word(1) | r.Word(3) << 16), Ipv4Address(r.Word(5) | r.Word(7) << 16), r.Byte(9)); break;
    default: node.SendPortSettings(); break;
  }
}

void CheckInvariants(TKytBoxes& boxes, platform::FakeNetwork& network) {
  // Polls are KytCommand values too, so every sent datagram must decode through DecodeCommand.
  for (const auto& sent : network.SentLog())
    if (!DecodeCommand(sent.Bytes)) __builtin_trap();
  // Cleared so that the next step checks only the datagrams that step sent.
  network.ClearSentLog();
  std::size_t discovered = 0;
  for (std::int32_t i = 0; i < boxes.SubCount(); ++i) {
    auto* node = dynamic_cast<TCustomKytBox*>(boxes.SubAt(i));
    if (!node) __builtin_trap();
    // Every node that is not predefined counts as discovered. That count must match the
    // collection's own count and stay within MaxDiscovered.
    if (!node->Predefined()) ++discovered;
    // Only nodes whose MAC passes IsNodeMac are looked up. Each must be found under that same MAC.
    if (IsNodeMac(node->Mac())) {
      const TCustomKytBox* found = boxes.FindByMac(node->Mac());
      if (!found || found->Mac() != node->Mac()) __builtin_trap();
    }
  }
  if (discovered != boxes.DiscoveredNodeCount() || discovered > MaxDiscovered) __builtin_trap();
}

}  // namespace
}  // namespace kyt::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  kyt::RegisterConnectionTypes();
  kyt::RegisterKytTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  using namespace kyt::fuzz;
  platform::ManualClock clock(1'000'000);
  platform::FakeTimerQueue timers(clock);
  platform::FakeNetwork network;
  Owned<TKytBoxes> boxes = MakeOwned<TKytBoxes>();
  // The clock and the discovery limit are set before Start, so the collection runs with them from
  // its first datagram.
  boxes->SetClock(&clock);
  boxes->SetMaxDiscoveredNodes(MaxDiscovered);
  boxes->Start(TKytNetwork{&network, &timers, std::nullopt});

  RecordReader records({data, size});
  while (const std::optional<Record> record = records.Next()) {
    const Record& r = *record;
    // Picks a node by argument modulo the node count. Returns null when the collection is empty,
    // and the edit and delete cases then do nothing.
    auto nodeAt = [&]() -> TCustomKytBox* {
      return boxes->SubCount() ? dynamic_cast<TCustomKytBox*>(boxes->SubAt(r.Arg % boxes->SubCount())) : nullptr;
    };
    switch (r.Op % CollectionOpCount) {
      case RawReply:
        network.Inject({{Address(r.Arg), kKytCommandPort}, NodeGroup, {r.Payload.begin(), r.Payload.end()}});
        break;
      case RawAnnouncement:
        network.Inject({{Address(r.Arg), kKytAnnouncementPort}, AnnouncementGroup, {r.Payload.begin(), r.Payload.end()}});
        break;
      case ShapedReply:
        network.Inject({{Address(r.Arg >> 4), kKytCommandPort}, NodeGroup, ShapeReply(r)});
        break;
      case PassTime:
        timers.Advance(r.Word(0));
        break;
      case EditNode:
        // Only TKytBox nodes are edited. Other TCustomKytBox kinds fail the cast and are skipped.
        if (auto* node = dynamic_cast<TKytBox*>(nodeAt())) Edit(*node, r);
        break;
      case AddPredefined: {
        TKytBox* node = boxes->AddPredefinedNode();
        boxes->SetPredefinedAddress(*node, Address(r.Arg));
        // Modulo 513 keeps every channel in 0..512. For example, the bytes {1,0,0,2} give words 1
        // and 512.
        auto channel = [&](std::size_t at) { return static_cast<std::uint16_t>(r.Word(at) % 513); };
        boxes->SetPredefinedRanges(*node, {channel(0), channel(2)}, {channel(4), channel(6)});
        break;
      }
      // Any operation not named above, including DeleteNode, removes the chosen node.
      default:
        if (TCustomKytBox* node = nodeAt()) boxes->DeleteSub(node, true);
        break;
    }
    // Delivered after every record, so the invariants see what that record caused, including
    // datagrams sent in answer.
    network.DeliverPending();
    CheckInvariants(*boxes, network);
  }
  return 0;
}
