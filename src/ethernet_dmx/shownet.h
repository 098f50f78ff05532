#pragma once
// ShowNet: sends blocks as broadcast datagrams on port 2501 and writes the entries of received ones
// into the blocks of its Out area, which address slots in one flat space (a block's Universe is the
// flat address of its first slot). A second socket on port 2510 only tells that ShowNet is about.
#include <array>
#include <cstdint>
#include <memory>

#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/shownet_datagram.h"

namespace kyt {

inline constexpr const char* ShowNetName = "Strand Shownet";
inline constexpr const char* ShowNetFailedBaseName = "Shownet";

class TShowNet final : public TFlatSlotProtocol {
 public:
  TShowNet();
  ~TShowNet() override;

  void Open() override;
  bool IsOpen() const { return dataSocket_ != nullptr; }

  // Sends the block (start address Universe + 1) to the target address, or broadcasts it when the
  // address is 0. Opens the sockets when needed.
  void SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) override;
  // Sends the slots (at most 512) from the flat address firstSlot; false when they could not go.
  bool SendSlots(std::uint16_t firstSlot, std::span<const std::uint8_t> slots, platform::Ipv4Address target);
  std::uint16_t PacketCounter() const { return packetCounter_; }

  void HandleDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender);

  // Off: a datagram is taken only when its address field names its sender.
  bool SimpleHeaderCheck() const { return simpleHeaderCheck_; }
  void SetSimpleHeaderCheck(bool on) { simpleHeaderCheck_ = on; }

  // "Simple Header Check", read only when present.
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;

 private:
  std::unique_ptr<platform::UdpSocket> statusSocket_;
  std::unique_ptr<platform::UdpSocket> dataSocket_;
  std::array<std::uint8_t, ShowNetMaxEntrySlots> work_{};
  std::uint16_t packetCounter_ = 0;
  bool simpleHeaderCheck_ = true;
};

}  // namespace kyt
