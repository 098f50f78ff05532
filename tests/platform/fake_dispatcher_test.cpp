/*
 * Tests a dispatcher that treats the test's thread as the main thread. Post queues a task from any
 * thread. Send runs a task at once on the main thread; from another thread it queues the task and
 * blocks until the task has run. RunPending is allowed only on the main thread; it runs the queue
 * in order and returns how many tasks ran. WaitForPending blocks until another thread has queued
 * something, so the cross-thread tests know that a task is there before running it.
 */
#include "platform/fake/fake_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace kyt::platform {
namespace {

TEST(FakeDispatcherTest, PostedTasksWaitForRunPendingAndRunInOrder) {
  FakeDispatcher dispatcher;
  std::vector<std::string> log;
  dispatcher.Post([&] {
    log.push_back("first");
    dispatcher.Post([&] { log.push_back("queued by first"); });
  });
  dispatcher.Post([&] { log.push_back("second"); });
  EXPECT_TRUE(log.empty());

  EXPECT_EQ(dispatcher.RunPending(), 3u);
  // A task posted during RunPending is still run by the same call, after those already queued, so
  // the count is 3.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "queued by first"}));
  EXPECT_EQ(dispatcher.RunPending(), 0u);
}

TEST(FakeDispatcherTest, SendOnTheMainThreadRunsAtOnceAheadOfPostedWork) {
  FakeDispatcher dispatcher;
  std::vector<std::string> log;
  dispatcher.Post([&] { log.push_back("posted"); });
  // On the main thread Send skips the queue, so the posted task is still waiting.
  dispatcher.Send([&] { log.push_back("sent"); });
  EXPECT_EQ(log, (std::vector<std::string>{"sent"}));
  dispatcher.RunPending();
  EXPECT_EQ(log, (std::vector<std::string>{"sent", "posted"}));
}

TEST(FakeDispatcherTest, SendFromAnotherThreadBlocksUntilTheMainThreadRunsIt) {
  FakeDispatcher dispatcher;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  int value = 0;
  int valueSeenBySender = -1;
  std::atomic<bool> sendReturned = false;

  std::thread sender([&] {
    EXPECT_FALSE(dispatcher.IsMainThread());
    dispatcher.Send([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
    });
    valueSeenBySender = value;
    sendReturned = true;
  });
  // Returns once the sender's task is queued; at that point the sender is still blocked inside
  // Send.
  dispatcher.WaitForPending();
  EXPECT_FALSE(sendReturned);
  EXPECT_EQ(dispatcher.RunPending(), 1u);
  sender.join();

  EXPECT_EQ(ranOn, mainThread);
  // The sender reads value after Send returns and sees 42, so Send returns only after the task has
  // finished.
  EXPECT_EQ(valueSeenBySender, 42);
}

TEST(FakeDispatcherTest, PostFromAnotherThreadReturnsAtOnceAndRunsOnTheMainThread) {
  FakeDispatcher dispatcher;
  std::thread::id ranOn;
  std::thread poster([&] { dispatcher.Post([&] { ranOn = std::this_thread::get_id(); }); });
  poster.join();
  EXPECT_EQ(dispatcher.RunPending(), 1u);
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(FakeDispatcherTest, RunPendingOffTheMainThreadIsRefused) {
  FakeDispatcher dispatcher;
  bool ran = false;
  dispatcher.Post([&] { ran = true; });
  // The refusal is checked on the other thread, and the task stays queued without running.
  std::thread other([&] { EXPECT_THROW(dispatcher.RunPending(), std::logic_error); });
  other.join();
  EXPECT_FALSE(ran);
}

TEST(FakeDispatcherTest, FailingSentTaskReleasesItsSenderAndReachesTheTest) {
  FakeDispatcher dispatcher;
  std::thread sender([&] { dispatcher.Send([] { throw std::runtime_error("task failed"); }); });
  dispatcher.WaitForPending();
  // The task's exception comes out of RunPending on the main thread, and the sender still gets out
  // of Send, so join returns.
  EXPECT_THROW(dispatcher.RunPending(), std::runtime_error);
  sender.join();
}

}  // namespace
}  // namespace kyt::platform
