/*
 * Connects Pathport traffic to a flat-slot Out area of 64 blocks. Open binds one socket on port
 * 3792, joined to the single group, and each datagram it receives goes to HandleDatagram, which
 * writes the decoded slots into the Out area. SendBlock and SendSlots encode slots and send them
 * to the group; before Open they send nothing.
 */
#include "ethernet_dmx/pathport_net.h"

#include <algorithm>
#include <array>

#include "dmx/dmx_area.h"

namespace kyt {
namespace {

constexpr std::int32_t PathportOutBlocks = 64;
constexpr std::array<platform::Ipv4Address, 1> Groups{PathportGroup};

}  // namespace

TPathPortNet::TPathPortNet() {
  SetName(PathPortNetName);
  CreateOutArea(PathportOutBlocks, 0);
}

TPathPortNet::~TPathPortNet() = default;

void TPathPortNet::Open() {
  // A second call keeps the socket that is already open, and nothing is opened while
  // InitializationFailed reports true.
  if (socket_ || InitializationFailed()) return;
  socket_ = OpenSocket(PathPortNetName, PathportPort, Groups,
                       [this](std::span<const std::uint8_t> datagram, platform::UdpEndpoint source) {
                         HandleDatagram(datagram, source.Address);
                       });
}

void TPathPortNet::SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t) {
  if (const TDmxBlock* block = area.Block(blockIndex))
    SendSlots(block->Universe(), std::span(block->Data()).first(block->Size()));
}

bool TPathPortNet::SendSlots(std::uint16_t firstSlot, std::span<const std::uint8_t> slots) {
  if (!socket_) return false;
  // Example: 600 slots give a count of 512 and 100 slots give a count of 100. EncodePathport
  // copies no more slots than this count.
  const auto count = static_cast<std::uint16_t>(std::min<std::size_t>(slots.size(), PathportSentSlots));
  return socket_->SendTo(EncodePathport(firstSlot, count, slots, packetCounter_++), {PathportGroup, PathportPort});
}

void TPathPortNet::HandleDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender) {
  if (datagram.size() < PathportMinLength) return;
  if (const std::optional<PathportData> data = DecodePathport(datagram); data && OutArea())
    OutArea()->WriteSpan(data->FirstSlot, data->Slots, sender);
  // Runs for every datagram of 24 bytes or more, even one that decodes to nothing.
  SetEnabled(true);
}

}  // namespace kyt
