/*
 * Implements the test dispatcher. Post and an off-main Send share one queue guarded by mutex_, and
 * RunPending drains it on the main thread. A sent task carries a pointer to its sender's stack
 * flag, which is set under the same mutex, so the sender's wait sees it.
 */
#include "platform/fake/fake_dispatcher.h"

#include <stdexcept>
#include <utility>

namespace kyt::platform {

FakeDispatcher::FakeDispatcher() : mainThread_(std::this_thread::get_id()) {}

void FakeDispatcher::Post(Task task) { Enqueue({std::move(task)}); }

void FakeDispatcher::Send(Task task) {
  if (IsMainThread()) {
    // On the main thread Send runs the task inline, ahead of anything already queued.
    task();
    return;
  }
  bool ran = false;
  Enqueue({std::move(task), &ran});
  std::unique_lock lock(mutex_);
  sentTaskRan_.wait(lock, [&ran] { return ran; });
}

bool FakeDispatcher::IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

std::size_t FakeDispatcher::RunPending() {
  if (!IsMainThread()) {
    throw std::logic_error("FakeDispatcher::RunPending called off the main thread");
  }
  std::size_t ranCount = 0;
  for (;;) {
    QueuedTask next;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return ranCount;
      next = std::move(queue_.front());
      queue_.pop_front();
    }
    // The task runs without the lock, so it may Post or Send more work. If it throws, the
    // exception propagates and the tasks after it stay queued.
    try {
      next.task();
    } catch (...) {
      MarkRan(next);  // a failing task must not leave its sender blocked for ever
      throw;
    }
    MarkRan(next);
    ++ranCount;
  }
}

void FakeDispatcher::WaitForPending() {
  std::unique_lock lock(mutex_);
  taskQueued_.wait(lock, [this] { return !queue_.empty(); });
}

void FakeDispatcher::Enqueue(QueuedTask queued) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(queued));
  }
  taskQueued_.notify_all();
}

void FakeDispatcher::MarkRan(const QueuedTask& queued) {
  if (queued.ranFlag == nullptr) return;
  {
    std::lock_guard lock(mutex_);
    *queued.ranFlag = true;
  }
  sentTaskRan_.notify_all();
}

}  // namespace kyt::platform
