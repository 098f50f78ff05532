/*
 * Runs the pool protocol over one lazily opened UDP socket, which Open creates and whose receive
 * callback feeds HandleDatagram. The constructor gives the protocol an Out area of sixteen blocks,
 * and received whole universes are copied into these blocks. Sends go through SendUniverse, which
 * opens the socket on demand and picks the whole-universe or slot-run encoding by slot count. The
 * node link is an unowned pointer. The link is consulted about compression and receives raw
 * universes, and it is told before the socket goes away on destruction.
 */
#include "ethernet_dmx/vorn_pool_protocol.h"

#include <algorithm>
#include <array>
#include <utility>

#include "dmx/dmx_area.h"
#include "platform/registry.h"

namespace kyt {
namespace {

// The number of blocks given to the Out area at construction.
constexpr std::int32_t PoolOutBlocks = 16;

// Builds one address for each group index from 0 to PoolGroupCount - 1, so the socket joins every
// group.
std::array<platform::Ipv4Address, PoolGroupCount> PoolGroups() {
  std::array<platform::Ipv4Address, PoolGroupCount> groups;
  for (std::size_t g = 0; g < groups.size(); ++g) groups[g] = PoolGroupAddress(static_cast<std::uint16_t>(g));
  return groups;
}

}  // namespace

TVornPoolProtocol::TVornPoolProtocol() {
  SetName(VornPoolProtocolName);
  CreateOutArea(PoolOutBlocks, 0);
}

TVornPoolProtocol::~TVornPoolProtocol() = default;

void TVornPoolProtocol::BeforeDestruction() {
  // The link is cleared before PoolDestroyed runs, so nothing reached during that call can use it
  // again.
  if (TPoolNodeLink* link = std::exchange(nodeLink_, nullptr)) link->PoolDestroyed(*this);
  // Dropping the socket before the base teardown stops datagrams from reaching HandleDatagram.
  socket_.reset();
  TDmxEtherProtocol::BeforeDestruction();
}

void TVornPoolProtocol::Open() {
  // An open socket, or an earlier failure to initialize, makes Open do nothing, so it is cheap to
  // call before each send.
  if (socket_ || InitializationFailed()) return;
  socket_ = OpenSocket(VornPoolProtocolName, PoolPort, PoolGroups(),
                       [this](std::span<const std::uint8_t> datagram, platform::UdpEndpoint source) {
                         HandleDatagram(datagram, source.Address);
                       });
}

void TVornPoolProtocol::SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) {
  const TDmxBlock* block = area.Block(blockIndex);
  if (!block) return;
  // A targetAddress of 0 means no node, and SendUniverse then sends to the block's group address.
  const std::optional<platform::Ipv4Address> target =
      targetAddress != 0 ? std::optional(platform::Ipv4Address(targetAddress)) : std::nullopt;
  SendUniverse(block->Group(), block->Universe(), 0, target, block->Data());
}

bool TVornPoolProtocol::SendUniverse(std::uint16_t group, std::uint16_t universe, std::uint16_t firstSlot,
                                     std::optional<platform::Ipv4Address> target,
                                     std::span<const std::uint8_t> slots) {
  // Every send first makes sure the socket exists; with no socket the send answers false.
  Open();
  if (!socket_) return false;
  // The datagram carries the low bytes; only the low four bits of the group choose its address.
  const auto groupByte = static_cast<std::uint8_t>(group);
  const auto universeByte = static_cast<std::uint8_t>(universe);
  std::vector<std::uint8_t> datagram;
  // With 512 or more slots only the first 512 are sent, as a whole universe; fewer are sent as a
  // run starting at firstSlot.
  if (slots.size() >= PoolUniverseSlots) {
    // With no linked node collection, compression is allowed.
    const bool compressible = !nodeLink_ || nodeLink_->SupportsCompressedPool(target);
    datagram = EncodePoolUniverse(groupByte, universeByte, slots.first<PoolUniverseSlots>(), compressible);
  } else {
    datagram = EncodePoolSlotRun(groupByte, universeByte, firstSlot, slots);
  }
  const platform::UdpEndpoint destination{target.value_or(PoolGroupAddress(group)), PoolPort};
  return socket_->SendTo(datagram, destination);
}

void TVornPoolProtocol::HandleDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender) {
  const std::optional<PoolPacket> packet = DecodePoolPacket(datagram);
  if (!packet || !packet->WholeUniverse()) return;
  if (TDmxArea* out = OutArea()) {
    for (std::int32_t i = 0; i < out->BlockCount(); ++i) {
      TDmxBlock& block = *out->Block(i);
      // Several Out blocks can share a group and universe, and each of them receives the data.
      if (block.Group() != packet->Group || block.Universe() != packet->Universe) continue;
      std::size_t offset = 0;
      block.NoteSender(sender);
      block.WriteFrom(packet->Slots, offset, PoolUniverseSlots);
    }
  }
  // Only raw whole universes go to the node link; compressed ones are written to blocks but not
  // handed on.
  if (nodeLink_ && packet->Type == PoolPacketType::RawUniverse) nodeLink_->DeliverPoolData(sender, datagram);
  // Any accepted whole universe enables the protocol.
  SetEnabled(true);
}

void TVornPoolProtocol::LoadSettings(platform::RegistryKey& key) {
  TDmxEtherProtocol::LoadSettings(key);
  if (const auto enabled = key.ReadBool("OutputEnabled")) outputEnabled_ = *enabled;
  // Once the setting is read, a true value opens the socket at once rather than waiting for the
  // first send.
  if (outputEnabled_) Open();
}

void TVornPoolProtocol::SaveSettings(platform::RegistryKey& key) {
  TDmxEtherProtocol::SaveSettings(key);
  key.WriteBool("OutputEnabled", outputEnabled_);
}

}  // namespace kyt
