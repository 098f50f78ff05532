// libFuzzer target for kytsim's command handling: one simulated node of each model takes a
// sequence of datagrams (fuzz_records.h: bit 0 of the operation addresses the datagram to the
// node the argument picks, the rest of it is the time passed in tenths of a second). Every answer
// and every periodic datagram must be a complete status reply or announcement of that node, as a
// real node's would be.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_records.h"
#include "kyt/kyt_wire.h"
#include "sim_options.h"
#include "simulated_node.h"

namespace kyt::fuzz {
namespace {

// A full status reply or announcement from the node with the MAC.
bool IsCompleteDatagramOf(std::span<const std::uint8_t> datagram, const MacAddress& mac) {
  if (const auto reply = DecodeStatusReply(datagram))
    return reply->Mac == mac && datagram.size() == StatusReplySize(reply->Type);
  const auto announcement = DecodeAnnouncement(datagram);
  return announcement && announcement->Mac == mac && datagram.size() == kKytAnnouncementSize;
}

}  // namespace
}  // namespace kyt::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  using namespace kyt::fuzz;
  sim::SimOptions options;
  options.Kyt2_10 = options.Kyt2_10_100 = options.Kyt8 = options.Uninitialized = 1;
  std::vector<sim::SimulatedNode> nodes;
  for (sim::NodeConfig& config : sim::BuildNodeConfigs(options)) nodes.emplace_back(std::move(config));

  std::int64_t nowMs = 0;
  RecordReader records({data, size});
  while (const std::optional<Record> record = records.Next()) {
    nowMs += (record->Op >> 1) * 100;
    std::vector<std::uint8_t> datagram(record->Payload.begin(), record->Payload.end());
    const MacAddress& target = nodes[record->Arg % nodes.size()].Mac();
    if (record->Op & 1 && datagram.size() >= kKytCommandHeaderSize)
      std::copy(target.begin(), target.end(), datagram.begin() + 2);
    for (sim::SimulatedNode& node : nodes) {
      if (const auto answer = node.HandleDatagram(datagram, nowMs))
        if (!IsCompleteDatagramOf(*answer, node.Mac())) __builtin_trap();
      if (const auto periodic = node.PeriodicDatagram(nowMs))
        if (!IsCompleteDatagramOf(*periodic, node.Mac())) __builtin_trap();
    }
  }
  return 0;
}
