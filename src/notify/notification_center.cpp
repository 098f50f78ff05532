/*
 * Routes every model announcement by message and thread: on the main thread it is delivered before
 * the call returns, while from other threads it is either sent, with the caller waiting, or posted
 * through the dispatcher. Each post is recorded under a ticket in pendingPosts_ before it is
 * queued, and the queued task delivers only if TakePosted still finds that ticket. vnObjectGone
 * erases the tickets of the destroyed object, so its queued deliveries are dropped.
 */
#include "notify/notification_center.h"

#include "model/announce.h"
#include "model/log_sink.h"
#include "model/status_sink.h"
#include "model/vorn_object.h"
#include "notify/deferred.h"
#include "notify/vthread.h"

namespace kyt {

TNotificationCenter::TNotificationCenter(platform::Dispatcher& dispatcher)
    : dispatcher_(dispatcher), listeners_(appClosing_), statusList_(appClosing_) {}

TNotificationCenter::~TNotificationCenter() { UninstallNotification(); }

void TNotificationCenter::InstallNotification() {
  // The hook captures this, which is why the destructor uninstalls it.
  SetAnnounceHook([this](std::uint32_t message, TVornObject* object, std::intptr_t value) {
    Route(message, object, value);
  });
  SetStatusSink(&statusList_);
  installed_ = true;
}

void TNotificationCenter::UninstallNotification() {
  if (!installed_) return;
  installed_ = false;
  // The sink is cleared only while it is still this list, so a sink installed later by someone
  // else stays in place.
  if (StatusSink() == &statusList_) SetStatusSink(nullptr);
  SetAnnounceHook({});
}

void TNotificationCenter::Route(std::uint32_t message, TVornObject* object, std::intptr_t value) {
  // Checked first, and on whatever thread reports the destruction; it is never delivered itself.
  if (message == vnObjectGone) {
    ForgetPostsFor(object);
  } else if (message == vnDeferred || message == vnDeferred2) {
    Post(message, object, value);
  } else if (dispatcher_.IsMainThread()) {
    DispatchNotification(message, object, value);
  } else if (message == vnInserted) {
    Post(message, object, value);
  } else {
    TVThread::SendToMainThread(dispatcher_, [this, message, object, value] {
      DispatchNotification(message, object, value);
    });
  }
}

void TNotificationCenter::Post(std::uint32_t message, TVornObject* object, std::intptr_t value) {
  std::uint64_t ticket = 0;
  {
    std::lock_guard lock(postsMutex_);
    // The ticket is recorded before the task is queued, so a destruction reported meanwhile can
    // already erase it.
    ticket = ++nextTicket_;
    pendingPosts_.emplace(ticket, object);
    pendingPostCount_.store(pendingPosts_.size(), std::memory_order_release);
  }
  dispatcher_.Post([this, message, ticket, value] {
    if (const std::optional<TVornObject*> posted = TakePosted(ticket)) DispatchNotification(message, *posted, value);
  });
}

std::optional<TVornObject*> TNotificationCenter::TakePosted(std::uint64_t ticket) {
  std::lock_guard lock(postsMutex_);
  const auto found = pendingPosts_.find(ticket);
  if (found == pendingPosts_.end()) return std::nullopt;
  TVornObject* object = found->second;
  pendingPosts_.erase(found);
  pendingPostCount_.store(pendingPosts_.size(), std::memory_order_release);
  return object;
}

void TNotificationCenter::ForgetPostsFor(const TVornObject* object) {
  // The atomic count lets destruction skip the lock while no posts are queued.
  if (!object || pendingPostCount_.load(std::memory_order_acquire) == 0) return;
  std::lock_guard lock(postsMutex_);
  std::erase_if(pendingPosts_, [object](const auto& entry) { return entry.second == object; });
  pendingPostCount_.store(pendingPosts_.size(), std::memory_order_release);
}

void TNotificationCenter::DispatchNotification(std::uint32_t message, TVornObject* object, std::intptr_t value) {
  if (message == vnDeferred || message == vnDeferred2) {
    if (!object) return;
    try {
      if (message == vnDeferred) {
        object->HandleDeferred(DeferredCode(value), DeferredArgument(value));
      } else {
        // vnDeferred2 passes code -1 and the value narrowed to 32 bits, whereas vnDeferred splits
        // the value with DeferredCode and DeferredArgument.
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
  // The replaced collection is disposed of only after every listener has had the message.
  if (message == vnSubsDirty && object) object->DisposeOldSubObjects();
}

}  // namespace kyt
