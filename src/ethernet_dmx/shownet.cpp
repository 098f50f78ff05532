/*
 * Connects ShowNet sockets to a flat-slot Out area, which starts with 16 blocks and has a 6-second
 * timeout. Open opens the status socket first and then the data socket, and closes the status
 * socket again if the data socket fails. Received datagrams are decoded, checked against their
 * sender unless the simple check is on, and have their entries written into the Out area.
 * SendSlots opens the sockets on demand and sends the encoded block.
 */
#include "ethernet_dmx/shownet.h"

#include "dmx/dmx_area.h"
#include "platform/registry.h"

namespace kyt {
namespace {

constexpr std::int32_t ShowNetOutBlocks = 16;
constexpr std::int32_t DetectedShowNetOutBlocks = 64;
constexpr std::uint32_t OutAreaValue = 255;
constexpr std::uint16_t SilenceTimeoutSeconds = 6;

}  // namespace

TShowNet::TShowNet() {
  SetName(ShowNetName);
  CreateOutAreaWith(ShowNetOutBlocks, 0, OutAreaValue);
  SetTimeout(SilenceTimeoutSeconds);
}

TShowNet::~TShowNet() = default;

void TShowNet::Open() {
  // Open is keyed on the data socket. A failed attempt also drops the status socket, so the next
  // call starts again with both closed.
  if (dataSocket_ || InitializationFailed()) return;
  statusSocket_ = OpenSocket(ShowNetFailedBaseName, ShowNetStatusPort, {},
                             [this](std::span<const std::uint8_t>, platform::UdpEndpoint) { SetEnabled(true); });
  if (!statusSocket_) return;
  dataSocket_ = OpenSocket(ShowNetFailedBaseName, ShowNetDataPort, {},
                           [this](std::span<const std::uint8_t> datagram, platform::UdpEndpoint source) {
                             HandleDatagram(datagram, source.Address);
                           });
  if (!dataSocket_) statusSocket_.reset();
}

void TShowNet::SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) {
  const TDmxBlock* block = area.Block(blockIndex);
  if (!block) return;
  // A nonzero target is taken as a 32-bit IPv4 address; 0 means the limited broadcast address.
  const platform::Ipv4Address target = targetAddress != 0 ? platform::Ipv4Address(targetAddress) : platform::Ipv4Address::LimitedBroadcast();
  // The block's whole Data is passed; EncodeShowNetBlock cuts it to 512 slots.
  SendSlots(block->Universe(), block->Data(), target);
}

bool TShowNet::SendSlots(std::uint16_t firstSlot, std::span<const std::uint8_t> slots, platform::Ipv4Address target) {
  // After the first successful open this only returns.
  Open();
  return dataSocket_ &&
         dataSocket_->SendTo(EncodeShowNetBlock(firstSlot, slots, packetCounter_++), {target, ShowNetDataPort});
}

void TShowNet::HandleDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender) {
  const std::optional<ShowNetDatagram> decoded = DecodeShowNet(datagram);
  if (!decoded) return;
  // With simpleHeaderCheck_ on, which is the default, the address field is not compared at all.
  if (!simpleHeaderCheck_ && !ShowNetSenderMatches(decoded->Sender, sender)) return;
  if (!IsEnabled()) {
    SetEnabled(true);
    // The first accepted datagram while disabled calls CreateOutAreaWith again, this time with 64
    // blocks.
    CreateOutAreaWith(DetectedShowNetOutBlocks, 0, OutAreaValue);
  }
  for (const ShowNetEntry& entry : decoded->Entries) {
    // Only the slots this entry's data holds: what an earlier datagram left in the work buffer
    // stays out of the blocks.
    const std::size_t count = DecodeShowNetEntry(entry, work_);
    // Start addresses are 1-based; example: start 513 writes from flat slot 512.
    OutArea()->WriteSpan(std::int64_t{entry.StartAddress} - 1, std::span(work_).first(count), sender);
  }
  // Set even when the datagram carried no usable entry.
  SetOnline(true);
}

void TShowNet::LoadSettings(platform::RegistryKey& key) {
  TFlatSlotProtocol::LoadSettings(key);
  // When the value is absent, the current setting (true by default) stays.
  if (const auto check = key.ReadBool("Simple Header Check")) simpleHeaderCheck_ = *check;
}

void TShowNet::SaveSettings(platform::RegistryKey& key) {
  TFlatSlotProtocol::SaveSettings(key);
  key.WriteBool("Simple Header Check", simpleHeaderCheck_);
}

}  // namespace kyt
