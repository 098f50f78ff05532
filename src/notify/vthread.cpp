#include "notify/vthread.h"

#include <chrono>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "model/log_sink.h"

namespace kyt {

// One run of the work routine handed to the main thread. It outlives the thread object if need be:
// a call that was called off does nothing when the main thread gets to it.
struct TVThread::MainThreadCall {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool calledOff = false;
  std::exception_ptr error;
};

namespace {

// The TVThread whose work runs on this thread; none on other threads.
thread_local TVThread* currentWorker = nullptr;

void NameCurrentThread(const std::string& name) {
#if defined(__linux__)
  pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());  // the kernel keeps 15 characters
#else
  (void)name;
#endif
}

}  // namespace

TVThread::TVThread(Settings settings, bool createSuspended)
    : settings_(std::move(settings)), name_(settings_.ThreadName.empty() ? DefaultName : settings_.ThreadName) {
  if (!createSuspended) Start();
}

TVThread::~TVThread() {
  Terminate();
  WaitFor();
}

void TVThread::Start() {
  std::lock_guard lock(mutex_);
  if (thread_.joinable() || terminated_) return;
  thread_ = std::thread([this] { Execute(); });
}

void TVThread::Terminate() {
  std::shared_ptr<MainThreadCall> call;
  {
    std::lock_guard lock(mutex_);
    terminated_.store(true, std::memory_order_release);
    call = pendingCall_;
  }
  wake_.notify_all();
  if (call) {
    {
      std::lock_guard lock(call->mutex);
      call->calledOff = true;
    }
    call->finished.notify_all();
  }
}

void TVThread::WaitFor() {
  std::thread worker;
  {
    std::lock_guard lock(mutex_);
    worker = std::move(thread_);
  }
  if (worker.joinable()) worker.join();
}

bool TVThread::ShouldStop() const {
  return Terminated() || (settings_.AppClosing && settings_.AppClosing->IsSet());
}

void TVThread::Execute() {
  NameCurrentThread(name_);
  currentWorker = this;
  while (!ShouldStop() && settings_.Work) {
    if (!Pause()) break;
    cycles_.fetch_add(1, std::memory_order_acq_rel);
    try {
      if (SyncWork()) {
        RunOnMainThread(*settings_.SyncWork, settings_.Work);
      } else {
        settings_.Work();
      }
    } catch (const std::exception& error) {
      if (settings_.OnError) {
        settings_.OnError(*this, error);
      } else {
        ReportSwallowedException(TLogModule::Notify, "a worker thread's work");
      }
    } catch (...) {
      ReportSwallowedException(TLogModule::Notify, "a worker thread's work");
      break;  // not an ordinary failure: the thread ends
    }
  }
}

bool TVThread::Pause() {
  if (settings_.PauseMs < 0) return true;
  return SleepFor(std::chrono::milliseconds(settings_.PauseMs));
}

bool TVThread::SleepFor(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  wake_.wait_for(lock, duration, [this] { return Terminated(); });
  return !ShouldStop();
}

TVThread* TVThread::Current() { return currentWorker; }

void TVThread::SendToMainThread(platform::Dispatcher& dispatcher, std::function<void()> task) {
  if (currentWorker && !dispatcher.IsMainThread()) {
    currentWorker->RunOnMainThread(dispatcher, task);
  } else {
    dispatcher.Send(std::move(task));
  }
}

void TVThread::RunOnMainThread(platform::Dispatcher& dispatcher, const std::function<void()>& task) {
  auto call = std::make_shared<MainThreadCall>();
  {
    std::lock_guard lock(mutex_);
    if (Terminated()) return;
    pendingCall_ = call;
  }
  // The posted task holds the call, never the thread: once called off, it must not touch the thread.
  // The lock is not held while the task runs: the task may itself terminate this thread.
  dispatcher.Post([call, task] {
    {
      std::lock_guard lock(call->mutex);
      if (call->calledOff) return;
    }
    std::exception_ptr error;
    try {
      task();
    } catch (...) {
      error = std::current_exception();
    }
    std::lock_guard lock(call->mutex);
    call->error = error;
    call->done = true;
    call->finished.notify_all();
  });
  std::exception_ptr error;
  {
    std::unique_lock lock(call->mutex);
    call->finished.wait(lock, [&call] { return call->done || call->calledOff; });
    error = call->error;  // stays empty for a call called off before it ran
  }
  {
    std::lock_guard lock(mutex_);
    pendingCall_.reset();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace kyt
