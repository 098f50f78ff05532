#pragma once
// The DMX pool protocol: receives pool datagrams of all sixteen groups into the blocks of its Out
// area, sends the blocks it is handed to their group, and sends universes on behalf of the node
// collection to a group or straight to one node, run-length compressed when that is shorter.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ethernet_dmx/dmx_ether_protocol.h"
#include "ethernet_dmx/pool_packet.h"

namespace kyt {

class TVornPoolProtocol;

inline constexpr const char* VornPoolProtocolName = "VornNet DMX Pool";

// What the pool asks of the node collection it is linked with.
class TPoolNodeLink {
 public:
  // Whether the node at the address takes compressed universes; without an address, whether every
  // node on the local network does.
  virtual bool SupportsCompressedPool(std::optional<platform::Ipv4Address> node) = 0;
  // A raw universe received from the sender, as the whole datagram.
  virtual void DeliverPoolData(platform::Ipv4Address sender, std::span<const std::uint8_t> datagram) = 0;
  // The linked pool is being destroyed; nothing may reach it any more.
  virtual void PoolDestroyed(TVornPoolProtocol& pool) = 0;

 protected:
  ~TPoolNodeLink() = default;
};

class TVornPoolProtocol final : public TDmxEtherProtocol {
 public:
  TVornPoolProtocol();
  ~TVornPoolProtocol() override;

  // One socket on the pool port, joined to all sixteen groups, so that each datagram is read once.
  void Open() override;
  bool IsOpen() const { return socket_ != nullptr; }

  // Sends the block to its group and universe; to the node at targetAddress when that is not 0.
  void SendBlock(TDmxArea& area, std::int32_t blockIndex, std::uint32_t targetAddress) override;
  // Sends 512 slots as a whole universe (compressed when that is shorter and the linked nodes take
  // it), or fewer as a run of slots from firstSlot; to the target node, or else to the group.
  // Opens the socket when needed; answers whether the datagram was handed to the network.
  bool SendUniverse(std::uint16_t group, std::uint16_t universe, std::uint16_t firstSlot,
                    std::optional<platform::Ipv4Address> target, std::span<const std::uint8_t> slots);

  // Writes a received whole universe into every Out block with its group and universe, and hands a
  // raw one to the linked node collection. Slot runs and foreign datagrams are ignored.
  void HandleDatagram(std::span<const std::uint8_t> datagram, platform::Ipv4Address sender);

  // Not owned; none unlinks.
  void SetNodeLink(TPoolNodeLink* link) { nodeLink_ = link; }
  TPoolNodeLink* NodeLink() const { return nodeLink_; }

  bool OutputEnabled() const { return outputEnabled_; }
  // "OutputEnabled": a true value opens the socket at once.
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;
  // Tells the linked node collection first.
  void BeforeDestruction() override;

 private:
  std::unique_ptr<platform::UdpSocket> socket_;
  TPoolNodeLink* nodeLink_ = nullptr;
  bool outputEnabled_ = false;
};

}  // namespace kyt
