#pragma once
// The registered listeners and the broadcast of one notification to all of them. Main thread only.
#include <cstdint>
#include <vector>

#include "notify/app_closing.h"
#include "notify/listener.h"

namespace kyt {

class TListenerRegistry {
 public:
  explicit TListenerRegistry(const TAppClosing& appClosing) : appClosing_(appClosing) {}
  TListenerRegistry(const TListenerRegistry&) = delete;
  TListenerRegistry& operator=(const TListenerRegistry&) = delete;

  // Adding a listener twice, or removing one that is not there, changes nothing.
  void RegisterListener(TListener* listener);
  void UnregisterListener(TListener* listener);
  bool IsRegistered(const TListener* listener) const;
  std::size_t Count() const { return listeners_.size(); }

  // Hands the record (message, extra, 0, 0, object) to every listener, each delivery inside the
  // tree-change bracket. When a listener changes the registry meanwhile, the pass starts over with
  // the first listener, so listeners that already saw the message may see it again. A listener that
  // throws ends the pass. Nothing is delivered while the application closes, nor about an object
  // being destroyed, except vnToBeDeleted.
  void BroadcastNotification(std::uint32_t message, TVornObject* object, std::intptr_t extra);

 private:
  bool DeliveryRefused(const TListenerMessage& record) const;

  const TAppClosing& appClosing_;
  std::vector<TListener*> listeners_;
  bool listChanged_ = false;
};

}  // namespace kyt
