#pragma once
// The notification layer of one process, owned by the main window: it receives every announcement,
// deferred call and status-bit change of the object model, carries them to the main thread and
// hands them to the registered listeners and the status list.
#include <cstdint>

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
  // vnInserted is posted and every other number sent, the caller waiting until it was delivered.
  // Deferred calls are always posted. Call it before other threads announce.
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

  platform::Dispatcher& dispatcher_;
  TAppClosing appClosing_;
  TListenerRegistry listeners_;
  TStatuslist statusList_;
  bool installed_ = false;
};

}  // namespace kyt
