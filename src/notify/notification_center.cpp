#include "notify/notification_center.h"

#include "model/announce.h"
#include "model/log_sink.h"
#include "model/status_sink.h"
#include "model/vorn_object.h"
#include "notify/deferred.h"

namespace kyt {

TNotificationCenter::TNotificationCenter(platform::Dispatcher& dispatcher)
    : dispatcher_(dispatcher), listeners_(appClosing_), statusList_(appClosing_) {}

TNotificationCenter::~TNotificationCenter() { UninstallNotification(); }

void TNotificationCenter::InstallNotification() {
  SetAnnounceHook([this](std::uint32_t message, TVornObject* object, std::intptr_t value) {
    Route(message, object, value);
  });
  SetStatusSink(&statusList_);
  installed_ = true;
}

void TNotificationCenter::UninstallNotification() {
  if (!installed_) return;
  installed_ = false;
  if (StatusSink() == &statusList_) SetStatusSink(nullptr);
  SetAnnounceHook({});
}

void TNotificationCenter::Route(std::uint32_t message, TVornObject* object, std::intptr_t value) {
  auto deliver = [this, message, object, value] { DispatchNotification(message, object, value); };
  if (message == vnDeferred || message == vnDeferred2) {
    dispatcher_.Post(deliver);
  } else if (dispatcher_.IsMainThread()) {
    deliver();
  } else if (message == vnInserted) {
    dispatcher_.Post(deliver);
  } else {
    dispatcher_.Send(deliver);
  }
}

void TNotificationCenter::DispatchNotification(std::uint32_t message, TVornObject* object, std::intptr_t value) {
  if (message == vnDeferred || message == vnDeferred2) {
    if (!object) return;
    try {
      if (message == vnDeferred) {
        object->HandleDeferred(DeferredCode(value), DeferredArgument(value));
      } else {
        object->HandleDeferred(-1, static_cast<std::int32_t>(value));
      }
    } catch (...) {
      // The object's own failure; the main loop goes on.
      ReportSwallowedException(TLogModule::Notify, "an object's deferred call");
    }
    return;
  }
  if (message < vnFirstBroadcast || message > vnLastBroadcast) return;
  listeners_.BroadcastNotification(message, object, value);
  if (message == vnSubsDirty && object) object->DisposeOldSubObjects();
}

}  // namespace kyt
