/*
 * Checks how QtDispatcher gets work onto the main thread. Post queues a callable that runs only
 * when posted events are delivered, and calls run in the order they were posted. Send runs the
 * callable at once when it is called on the main thread. From another thread, Send hands the
 * callable to the main thread and returns only after it has run there. Every test runs on the
 * QCoreApplication that QtAppTest creates once for the whole suite.
 */
#include "platform/qt/qt_dispatcher.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "qt_app_test.h"

namespace kyt::platform {
namespace {

using QtDispatcherTest = QtAppTest;

TEST_F(QtDispatcherTest, PostFromTheMainThreadRunsLaterInOrder) {
  QtDispatcher dispatcher;
  std::vector<std::string> log;
  dispatcher.Post([&] { log.push_back("first"); });
  dispatcher.Post([&] { log.push_back("second"); });
  EXPECT_TRUE(log.empty());

  // sendPostedEvents delivers the queued calls without starting an event loop, so both run here,
  // in the order they were posted.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(QtDispatcherTest, SendOnTheMainThreadRunsAtOnce) {
  QtDispatcher dispatcher;
  EXPECT_TRUE(dispatcher.IsMainThread());
  bool ran = false;
  dispatcher.Send([&] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(QtDispatcherTest, SendFromAnotherThreadRunsOnTheMainThreadBeforeReturning) {
  QtDispatcher dispatcher;
  QEventLoop loop;
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  int value = 0;
  std::atomic<int> valueSeenBySender = -1;
  std::atomic<bool> senderSawMainThread = true;

  // The sender thread blocks in Send until the main thread, running the loop below, has run the
  // callable. Reading 42 afterwards shows that Send returned only after the write.
  std::thread sender([&] {
    senderSawMainThread = dispatcher.IsMainThread();
    dispatcher.Send([&] {
      ranOn = std::this_thread::get_id();
      value = 42;
    });
    valueSeenBySender = value;
    // Quitting through Post, not directly, means the loop only ends on the main thread.
    dispatcher.Post([&] { loop.quit(); });
  });
  const bool quitByTest = RunUntilQuit(loop);
  sender.join();

  EXPECT_TRUE(quitByTest);
  EXPECT_FALSE(senderSawMainThread);
  EXPECT_EQ(ranOn, mainThread);
  EXPECT_EQ(valueSeenBySender, 42);
}

}  // namespace
}  // namespace kyt::platform
