#pragma once
// Links a pool protocol and the node collection both ways, for as long as both live: the
// predefined nodes forward their DMX through the pool on a regular network tick, and the pool asks
// the collection which nodes take compressed universes and hands it the raw universes nodes send.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "ethernet_dmx/vorn_pool_protocol.h"
#include "kyt/kyt_box.h"
#include "platform/timer.h"

namespace kyt {

class TKytBoxes;

class TKytPoolLink final : public KytPoolSender, public TPoolNodeLink {
 public:
  // How often the predefined nodes look for DMX to forward.
  static constexpr std::int64_t ForwardTickMs = 25;

  // The collection must outlive the link.
  TKytPoolLink(TKytBoxes& boxes, platform::TimerFactory& timers);
  ~TKytPoolLink() override;
  TKytPoolLink(const TKytPoolLink&) = delete;
  TKytPoolLink& operator=(const TKytPoolLink&) = delete;

  // Links this pool (none unlinks); the network tick runs while one is linked. A pool that is
  // destroyed unlinks itself.
  void Link(TVornPoolProtocol* pool);
  TVornPoolProtocol* Pool() const { return pool_; }

  // KytPoolSender: a universe for a predefined node, straight to its address.
  void SendUniverse(std::uint8_t group, std::uint16_t universe, int firstSlot, TKytBox& target,
                    std::span<const std::uint8_t> slots) override;
  // TPoolNodeLink
  bool SupportsCompressedPool(std::optional<platform::Ipv4Address> node) override;
  void DeliverPoolData(platform::Ipv4Address sender, std::span<const std::uint8_t> datagram) override;
  void PoolDestroyed(TVornPoolProtocol& pool) override;

 private:
  TKytBoxes& boxes_;
  TVornPoolProtocol* pool_ = nullptr;
  std::unique_ptr<platform::Timer> tick_;
};

}  // namespace kyt
