/*
 * Connects one pool protocol to the node collection in both directions. Link registers this object
 * on the pool and as the collection's pool sender, and a timer dispatches vmNetworkTick to the
 * collection only while a pool is linked. The other calls are forwarded as they are. A destroyed
 * pool clears the link without any call back into it.
 */
#include "kyt/kyt_pool_link.h"

#include "kyt/kyt_boxes.h"

namespace kyt {

TKytPoolLink::TKytPoolLink(TKytBoxes& boxes, platform::TimerFactory& timers)
    : boxes_(boxes), tick_(timers.CreateTimer()) {
  tick_->SetIntervalMs(ForwardTickMs);
  tick_->SetCallback([this] {
    TObjectMessage tick{vmNetworkTick};
    boxes_.Dispatch(tick);
  });
}

// Unlinking here leaves the pool holding no pointer to a destroyed link.
TKytPoolLink::~TKytPoolLink() { Link(nullptr); }

void TKytPoolLink::Link(TVornPoolProtocol* pool) {
  if (pool == pool_) return;
  if (pool_) pool_->SetNodeLink(nullptr);
  pool_ = pool;
  if (pool_) pool_->SetNodeLink(this);
  // The collection sends universes only while a pool exists to carry them.
  boxes_.SetPoolSender(pool_ ? this : nullptr);
  if (pool_) {
    tick_->Start();
  } else {
    tick_->Stop();
  }
}

void TKytPoolLink::SendUniverse(std::uint8_t group, std::uint16_t universe, int firstSlot, TKytBox& target,
                                std::span<const std::uint8_t> slots) {
  if (pool_) pool_->SendUniverse(group, universe, static_cast<std::uint16_t>(firstSlot), target.Ip(), slots);
}

bool TKytPoolLink::SupportsCompressedPool(std::optional<platform::Ipv4Address> node) {
  return boxes_.SupportsCompressedPool(node ? boxes_.FindPredefinedByIp(*node) : nullptr);
}

void TKytPoolLink::DeliverPoolData(platform::Ipv4Address sender, std::span<const std::uint8_t> datagram) {
  boxes_.DeliverPoolData(sender, datagram);
}

void TKytPoolLink::PoolDestroyed(TVornPoolProtocol& pool) {
  if (&pool != pool_) return;
  pool_ = nullptr;
  boxes_.SetPoolSender(nullptr);
  tick_->Stop();
}

}  // namespace kyt
