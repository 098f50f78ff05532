#pragma once
// A named worker thread that calls one work routine over and over with a fixed pause, optionally
// on the main thread, and survives exceptions raised by it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "notify/app_closing.h"
#include "platform/dispatcher.h"

namespace kyt {

class TVThread {
 public:
  using WorkRoutine = std::function<void()>;
  // Told about every std::exception the work routine raises; the thread then goes on.
  using ErrorHandler = std::function<void(TVThread& thread, const std::exception& error)>;

  struct Settings {
    std::string ThreadName{};     // "VThread ??" when empty
    std::int32_t PauseMs = -1;    // slept before each cycle; negative: no pause
    WorkRoutine Work{};           // none: the thread ends at once
    ErrorHandler OnError{};
    // Run the work on this dispatcher's main thread instead of on the worker; none: on the worker.
    platform::Dispatcher* SyncWork = nullptr;
    // The thread ends once this is set; none: only Terminate ends it.
    const TAppClosing* AppClosing = nullptr;
  };

  static constexpr const char* DefaultName = "VThread ??";

  explicit TVThread(Settings settings, bool createSuspended = false);
  // Terminates the thread and waits for it. A work routine waiting to run on the main thread is
  // called off, so the main thread may destroy a synchronised worker without a deadlock. Never
  // destroy a thread from its own work routine.
  ~TVThread();
  TVThread(const TVThread&) = delete;
  TVThread& operator=(const TVThread&) = delete;

  // Starts a thread created suspended; does nothing otherwise.
  void Start();
  // Asks the thread to stop after the current cycle; a pause in progress ends at once.
  void Terminate();
  bool Terminated() const { return terminated_.load(std::memory_order_acquire); }
  // Waits until the thread has ended (after Terminate, or when it ends on its own).
  void WaitFor();
  // For the work routine: waits the given time, or less when the thread is terminated or the
  // application closes; then answers false, so a routine that paces itself stops at once.
  bool SleepFor(std::chrono::milliseconds duration);

  // Runs the task on the dispatcher's main thread and waits until it has run. Called on a TVThread
  // worker, the wait also ends, the task called off, when that worker is terminated: a main thread
  // that stops and joins the worker never waits for a worker that waits for it. On any other thread
  // it is the dispatcher's Send. An exception of the task is raised again on the caller.
  static void SendToMainThread(platform::Dispatcher& dispatcher, std::function<void()> task);
  // The TVThread whose work routine is running on the calling thread; none on other threads.
  static TVThread* Current();

  const std::string& ThreadName() const { return name_; }
  std::int32_t PauseMs() const { return settings_.PauseMs; }
  bool SyncWork() const { return settings_.SyncWork != nullptr; }
  std::uint32_t Cycles() const { return cycles_.load(std::memory_order_acquire); }

 private:
  struct MainThreadCall;

  void Execute();
  bool Pause();
  void RunWork();
  void RunOnMainThread(platform::Dispatcher& dispatcher, const std::function<void()>& task);
  bool ShouldStop() const;

  const Settings settings_;
  const std::string name_;
  std::atomic<bool> terminated_{false};
  std::atomic<std::uint32_t> cycles_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<MainThreadCall> pendingCall_;  // guarded by mutex_
  std::thread thread_;
};

}  // namespace kyt
