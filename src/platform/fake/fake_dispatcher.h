#pragma once
// A main-thread dispatcher for tests. The thread that creates it plays the main thread; posted
// work waits in a queue until the test calls RunPending, so a test decides exactly when
// notifications are delivered.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/dispatcher.h"

namespace kyt::platform {

class FakeDispatcher final : public Dispatcher {
 public:
  FakeDispatcher();

  void Post(Task task) override;
  // On the main thread the task runs at once. From another thread it is queued like a post and
  // the caller blocks until RunPending has run it.
  void Send(Task task) override;
  bool IsMainThread() const override;

  // Runs the queued tasks in order, including those they queue themselves, until the queue is
  // empty; returns how many ran. Only the main thread may call it (std::logic_error otherwise).
  std::size_t RunPending();

  // Blocks until a task is queued, so a test can wait for another thread's Post or Send
  // without sleeping.
  void WaitForPending();

 private:
  struct QueuedTask {
    Task task;
    bool* ranFlag = nullptr;  // the blocked sender's flag; null for a posted task
  };

  void Enqueue(QueuedTask queued);
  void MarkRan(const QueuedTask& queued);

  const std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable taskQueued_;
  std::condition_variable sentTaskRan_;
  std::deque<QueuedTask> queue_;
};

}  // namespace kyt::platform
