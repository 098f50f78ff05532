#include "notify/listener_registry.h"

#include <algorithm>

#include "model/log_sink.h"
#include "model/tree_change.h"
#include "model/vorn_object.h"

namespace kyt {

void TListenerRegistry::RegisterListener(TListener* listener) {
  if (!listener || IsRegistered(listener)) return;
  listeners_.push_back(listener);
  listChanged_ = true;
}

void TListenerRegistry::UnregisterListener(TListener* listener) {
  const auto found = std::find(listeners_.begin(), listeners_.end(), listener);
  if (found == listeners_.end()) return;
  listeners_.erase(found);
  listChanged_ = true;
}

bool TListenerRegistry::IsRegistered(const TListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

bool TListenerRegistry::DeliveryRefused(const TListenerMessage& record) const {
  if (appClosing_.IsSet()) return true;
  return record.Msg != vnToBeDeleted && record.Obj && record.Obj->HasFlag(ofDestroying);
}

void TListenerRegistry::BroadcastNotification(std::uint32_t message, TVornObject* object, std::intptr_t extra) {
  const TListenerMessage record = NotificationMessage(message, object, extra);
  // Judged once, before any listener runs: a listener may free the object, after which it must not
  // be looked at again.
  if (DeliveryRefused(record)) return;
  do {
    listChanged_ = false;
    // The pass stops as soon as the registry changes: the listener that changed it may have
    // destroyed listeners further on, so only a fresh pass is safe.
    for (std::size_t i = 0; i < listeners_.size() && !listChanged_; ++i) {
      if (appClosing_.IsSet()) return;
      TreeChangeGuard bracket;
      try {
        listeners_[i]->HandleNotification(record);
      } catch (...) {
        ReportSwallowedException(TLogModule::Notify, "a listener's notification");
        break;
      }
    }
  } while (listChanged_);
}

}  // namespace kyt
