#pragma once
// Hands work to the main thread, which owns the object tree and delivers every notification.
// Post queues and returns at once; Send returns only after the main thread has run the work.
#include <functional>

namespace kyt::platform {

class Dispatcher {
 public:
  using Task = std::function<void()>;

  virtual ~Dispatcher() = default;

  // Queues the task for the main thread and returns at once, also when called on the main
  // thread: the task runs later, after the work queued before it.
  virtual void Post(Task task) = 0;

  // Runs the task on the main thread: at once when called there, otherwise queued behind the
  // work already posted, blocking the calling thread until the task has run.
  virtual void Send(Task task) = 0;

  virtual bool IsMainThread() const = 0;
};

}  // namespace kyt::platform
