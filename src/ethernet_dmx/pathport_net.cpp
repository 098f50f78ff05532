#include "ethernet_dmx/pathport_net.h"

#include <array>

#include "dmx/dmx_area.h"

namespace kyt {
namespace {

constexpr std::int32_t OutBlocks = 64;
constexpr std::array<platform::Ipv4Address, 1> Groups{PathportGroup};

}  // namespace

TPathPortNet::TPathPortNet() {
  SetName(PathPortNetName);
  CreateOutArea(OutBlocks, 0);
}

TPathPortNet::~TPathPortNet() = default;

void TPathPortNet::Open() {
  if (socket_ || InitializationFailed()) return;
  socket_ = OpenSocket(PathPortNetName, PathportPort, Groups,
                       [this](std::span<const std::uint8_t> datagram, platform::UdpEndpoint) { HandleDatagram(datagram); });
}

void TPathPortNet::SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t) {
  const TDmxBlock* block = area.Block(blockIndex);
  if (!block || !socket_) return;
  socket_->SendTo(EncodePathport(block->Universe(), block->Size(), block->Data(), packetCounter_++),
                  {PathportGroup, PathportPort});
}

void TPathPortNet::HandleDatagram(std::span<const std::uint8_t> datagram) {
  if (datagram.size() < PathportMinLength) return;
  if (const std::optional<PathportData> data = DecodePathport(datagram); data && OutArea())
    OutArea()->WriteSpan(data->FirstSlot, data->Slots);
  SetEnabled(true);
}

}  // namespace kyt
