#pragma once
// The main-thread dispatcher on the Qt event loop, for production. Create it on the main
// thread: its tasks run in that thread's event loop.
#include <QObject>

#include "platform/dispatcher.h"

namespace kyt::platform {

class QtDispatcher final : public Dispatcher {
 public:
  void Post(Task task) override;
  // From another thread this blocks until the main thread's event loop has run the task, so
  // that loop must be running (or be about to run) for the call to return.
  void Send(Task task) override;
  bool IsMainThread() const override;

 private:
  QObject receiver_;  // lives in the main thread; queued tasks are delivered through it
};

}  // namespace kyt::platform
