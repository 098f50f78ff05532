/*
 * Exercises the worker-thread wrapper, which calls its Work function again and again on its own
 * thread and counts each call as a cycle. The loop ends on Terminate, when the application-closing
 * flag is set, when Work throws something that is no std::exception, or at once if no Work is
 * given. A std::exception thrown by Work goes to OnError once per cycle, or is swallowed if no
 * handler is set. With a dispatcher given as SyncWork, every Work call is queued to the main
 * thread while the worker waits for it. Signal lets the test thread block until the worker reaches
 * a chosen point.
 */
#include "notify/vthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>

#if defined(__linux__)
#include <pthread.h>
#endif

#include "platform/fake/fake_dispatcher.h"

namespace kyt::test {
namespace {

// Fulfils a promise once, however often it is told.
class Signal {
 public:
  // exchange returns the previous flag, so only the first Raise fulfils the promise; a second
  // set_value would throw std::future_error.
  void Raise() {
    if (!raised_.exchange(true)) promise_.set_value();
  }
  // A promise hands out its future only once, so each Signal may be waited on only once.
  void Wait() { promise_.get_future().wait(); }

 private:
  std::atomic<bool> raised_ = false;
  std::promise<void> promise_;
};

TEST(VThreadTest, CallsItsWorkOverAndOverOnItsOwnThreadUntilTerminated) {
  std::atomic<int> calls = 0;
  std::thread::id workedOn;
  Signal fiveCalls;
  TVThread thread({.ThreadName = "Counter", .Work = [&] {
                     workedOn = std::this_thread::get_id();
                     // Raised at exactly the fifth call, but the worker keeps running until
                     // Terminate, so calls may exceed five.
                     if (++calls == 5) fiveCalls.Raise();
                   }});
  fiveCalls.Wait();
  thread.Terminate();
  thread.WaitFor();
  EXPECT_GE(calls, 5);
  // Each Work call is one cycle, so after WaitFor the cycle count equals calls exactly.
  EXPECT_EQ(thread.Cycles(), static_cast<std::uint32_t>(calls));
  EXPECT_NE(workedOn, std::this_thread::get_id());
  // No dispatcher was given, so the work is not synchronised.
  EXPECT_FALSE(thread.SyncWork());
}

TEST(VThreadTest, ACreatedSuspendedThreadWaitsForStart) {
  Signal ran;
  // The second argument creates the thread suspended; no cycle runs until Start.
  TVThread thread({.Work = [&] { ran.Raise(); }}, true);
  EXPECT_EQ(thread.Cycles(), 0u);
  thread.Start();
  ran.Wait();
  EXPECT_GE(thread.Cycles(), 1u);
}

TEST(VThreadTest, AnExceptionOnEveryCycleKeepsTheThreadAliveAndCallsOnErrorOncePerCycle) {
  std::atomic<int> errors = 0;
  Signal threeErrors;
  TVThread thread({.Work = [] { throw std::runtime_error("device gone"); },
                   .OnError = [&](TVThread& t, const std::exception& e) {
                     EXPECT_STREQ(e.what(), "device gone");
                     if (++errors == 3) {
                       threeErrors.Raise();
                       // Terminating from inside the handler stops the loop after this third
                       // cycle, which is why Cycles is exactly 3.
                       t.Terminate();
                     }
                   }});
  threeErrors.Wait();
  thread.WaitFor();
  EXPECT_EQ(errors, 3);
  EXPECT_EQ(thread.Cycles(), 3u);
}

TEST(VThreadTest, AnExceptionWithoutHandlerIsIgnored) {
  std::atomic<int> calls = 0;
  Signal twoCalls;
  TVThread thread({.Work = [&] {
    if (++calls == 2) twoCalls.Raise();
    throw std::runtime_error("ignored");
  }});
  // Reaching a second call shows that the first throw left the thread running.
  twoCalls.Wait();
}

TEST(VThreadTest, SomethingThatIsNoStdExceptionEndsTheThread) {
  // An int is no std::exception, so it skips OnError and ends the loop after one cycle.
  TVThread thread({.Work = [] { throw 42; }});
  thread.WaitFor();  // returns without Terminate
  EXPECT_EQ(thread.Cycles(), 1u);
}

TEST(VThreadTest, TerminateEndsAPauseAtOnce) {
  Signal firstCycle;
  // Cycles stays 0 below, so the pause comes before the first Work call, and Terminate ends it
  // there.
  TVThread thread({.PauseMs = 3'600'000, .Work = [&] { firstCycle.Raise(); }});
  EXPECT_EQ(thread.PauseMs(), 3'600'000);
  thread.Terminate();
  thread.WaitFor();  // would take an hour if the pause were not cut short
  EXPECT_EQ(thread.Cycles(), 0u);
}

TEST(VThreadTest, TheThreadLeavesItsLoopWhenTheApplicationCloses) {
  TAppClosing closing;
  // Work sets the flag during its first cycle, and the loop sees it before a second one, so
  // exactly one cycle runs without Terminate.
  TVThread thread({.Work = [&] { closing.Set(); }, .AppClosing = &closing});
  thread.WaitFor();
  EXPECT_EQ(thread.Cycles(), 1u);
}

TEST(VThreadTest, WithoutWorkTheThreadEndsAtOnce) {
  TVThread thread({});
  thread.WaitFor();
  EXPECT_EQ(thread.Cycles(), 0u);
}

#if defined(__linux__)
std::string CurrentThreadName() {
  // Linux thread names hold at most 15 characters plus the terminator, so 16 bytes fit any name.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

TEST(VThreadTest, TheThreadCarriesItsNameOrTheDefaultOne) {
  // One run with a name and one with an empty name; the empty one must give TVThread::DefaultName
  // both from the accessor and on the system thread.
  for (const std::string& given : {std::string("General In"), std::string()}) {
    std::promise<std::string> seen;
    TVThread thread({.ThreadName = given, .Work = [&] {
                       // set_value may run only once, which is why the next line ends the thread
                       // after this single cycle.
                       seen.set_value(CurrentThreadName());
                       throw 0;  // one cycle is enough
                     }});
    const std::string expected = given.empty() ? TVThread::DefaultName : given;
    EXPECT_EQ(thread.ThreadName(), expected);
    EXPECT_EQ(seen.get_future().get(), expected);
  }
}
#endif

TEST(VThreadTest, SynchronisedWorkRunsOnTheMainThreadWhileTheWorkerWaits) {
  platform::FakeDispatcher dispatcher;
  int calls = 0;  // only ever touched on the main thread
  std::thread::id workedOn;
  TVThread thread({.Work = [&] {
                     ++calls;
                     workedOn = std::this_thread::get_id();
                   },
                   .SyncWork = &dispatcher});
  EXPECT_TRUE(thread.SyncWork());
  // Each round waits until the worker has queued its next Work call and then runs it here; three
  // rounds give at least three calls.
  for (int i = 0; i < 3; ++i) {
    dispatcher.WaitForPending();
    dispatcher.RunPending();
  }
  EXPECT_GE(calls, 3);
  // RunPending runs queued work on the thread that calls it, so Work ran on the test's thread.
  EXPECT_EQ(workedOn, std::this_thread::get_id());
  // The worker now waits for its next call on the main thread; destroying it here must not hang.
}

TEST(VThreadTest, AnExceptionOfSynchronisedWorkReachesOnErrorOnTheWorker) {
  platform::FakeDispatcher dispatcher;
  std::promise<std::thread::id> handledOn;
  TVThread thread({.Work = [] { throw std::runtime_error("sync failure"); },
                   .OnError = [&](TVThread& t, const std::exception&) {
                     handledOn.set_value(std::this_thread::get_id());
                     t.Terminate();
                   },
                   .SyncWork = &dispatcher});
  dispatcher.WaitForPending();
  dispatcher.RunPending();
  // The handler ran on the worker, so the exception thrown on the main thread was carried back to
  // it.
  EXPECT_NE(handledOn.get_future().get(), std::this_thread::get_id());
  thread.WaitFor();
  // After Terminate in OnError the worker queues no more work, so a last RunPending finds nothing.
  EXPECT_EQ(dispatcher.RunPending(), 0u);
}

}  // namespace
}  // namespace kyt::test
