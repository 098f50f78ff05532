#pragma once
// Pathport: sends blocks to the group 239.255.237.1 and writes received DMX into the blocks of its
// Out area, which address slots in one flat space (a block's Universe is the flat address of its
// first slot). The socket belongs to the object and goes with it.
#include <cstdint>
#include <memory>

#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/pathport_datagram.h"

namespace kyt {

inline constexpr const char* PathPortNetName = "Pathport Network";

class TPathPortNet final : public TFlatSlotProtocol {
 public:
  TPathPortNet();
  ~TPathPortNet() override;

  void Open() override;
  bool IsOpen() const { return socket_ != nullptr; }

  // Sends the block to the group; the target address is not used. Nothing is sent before Open.
  void SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) override;
  // Sends the slots (the first 512 of them) from the flat address firstSlot; false when nothing
  // could go, before Open too.
  bool SendSlots(std::uint16_t firstSlot, std::span<const std::uint8_t> slots);
  std::uint16_t PacketCounter() const { return packetCounter_; }

  // A datagram of 24 bytes or more marks the protocol detected; DMX data of either format is
  // written into the Out blocks it overlaps, each noting the sender.
  void HandleDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender);

 private:
  std::unique_ptr<platform::UdpSocket> socket_;
  std::uint16_t packetCounter_ = 0;
};

}  // namespace kyt
