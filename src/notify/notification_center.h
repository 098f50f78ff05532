#pragma once
// The notification layer of one process, owned by the main window: it receives every announcement,
// deferred call and status-bit change of the object model, carries them to the main thread and
// hands them to the registered listeners and the status list.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "notify/app_closing.h"
#include "notify/listener_registry.h"
#include "notify/status_list.h"
#include "platform/dispatcher.h"

namespace kyt {

class TVornObject;

class TNotificationCenter {
 public:
  // The dispatcher's main thread is the one that delivers.
  explicit TNotificationCenter(platform::Dispatcher& dispatcher);
  ~TNotificationCenter();
  TNotificationCenter(const TNotificationCenter&) = delete;
  TNotificationCenter& operator=(const TNotificationCenter&) = delete;

  // Makes this center the model's announce hook (announcements and deferred calls) and status sink.
  // An announcement on the main thread is delivered before Announce returns; from another thread
  // vnInserted is posted and every other number sent, the caller waiting until it was delivered
  // (a TVThread worker stops waiting when it is terminated; see TVThread::SendToMainThread).
  // Deferred calls are always posted. A posted notification whose object is destroyed before the
  // main thread gets to it is dropped. Call it before other threads announce.
  void InstallNotification();
  // Undoes InstallNotification (the destructor does it too).
  void UninstallNotification();

  // Delivers one notification on the main thread: vnDeferred and vnDeferred2 call the object's
  // HandleDeferred, 0x84B1..0x8513 go to every listener; after vnSubsDirty the collection that the
  // object's SetSubObjects replaced is disposed of. Other numbers are ignored.
  void DispatchNotification(std::uint32_t message, TVornObject* object, std::intptr_t value);

  // Stops broadcasting and flushing for good.
  void SetAppClosing() { appClosing_.Set(); }
  const TAppClosing& AppClosing() const { return appClosing_; }

  TListenerRegistry& Listeners() { return listeners_; }
  TStatuslist& StatusList() { return statusList_; }

 private:
  void Route(std::uint32_t message, TVornObject* object, std::intptr_t value);
  void Post(std::uint32_t message, TVornObject* object, std::intptr_t value);
  // The object of a posted notification; nothing when it was destroyed since.
  std::optional<TVornObject*> TakePosted(std::uint64_t ticket);
  void ForgetPostsFor(const TVornObject* object);

  platform::Dispatcher& dispatcher_;
  TAppClosing appClosing_;
  TListenerRegistry listeners_;
  TStatuslist statusList_;
  bool installed_ = false;

  // Posted notifications not yet delivered, by ticket. Posts are few and short-lived; the count
  // lets the destruction of every object skip the lock while nothing is queued.
  std::mutex postsMutex_;
  std::unordered_map<std::uint64_t, TVornObject*> pendingPosts_;
  std::uint64_t nextTicket_ = 0;
  std::atomic<std::size_t> pendingPostCount_{0};
};

}  // namespace kyt
