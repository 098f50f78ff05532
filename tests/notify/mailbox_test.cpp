/*
 * Tests TVMailBox, a bounded ring of slots built from a capacity, a copy-mode flag and a message
 * size. In copy mode it stores its own copy of each fixed-size message, and in reference mode it
 * passes the caller's pointer through. Try calls succeed or fail at once on a full or empty box.
 * Wait and timeout calls block, and Waiters reports how many threads are blocked, so a test can
 * act only once a thread is really waiting. Destroying a box wakes its blocked callers, and their
 * calls then return false.
 */
#include "notify/mailbox.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

namespace kyt::test {
namespace {

using Message = std::array<std::uint8_t, 4>;

// Takes one copied message out of a copy-mode box without waiting.
bool TryTake(TVMailBox& box, Message& out) {
  // In copy mode TryGet copies the message into the buffer this pointer names, so out receives the
  // bytes.
  void* destination = out.data();
  return box.TryGet(destination);
}

// Spins until the given number of threads are blocked in the box. Without this, the other side
// could act before the thread blocks, and the wake-up path would not be exercised.
void WaitUntilBlocked(const TVMailBox& box, int waiters) {
  while (box.Waiters() < waiters) std::this_thread::yield();
}

TEST(MailBoxTest, ACapacityOfTwoTakesTwoMessagesAndRefusesTheThirdUntilOneIsTaken) {
  // Capacity 2, copy mode, 4-byte messages.
  TVMailBox box(2, true, 4);
  const Message first{1, 2, 3, 4}, second{5, 6, 7, 8}, third{9, 9, 9, 9};
  EXPECT_TRUE(box.TryPut(first.data()));
  EXPECT_TRUE(box.TryPut(second.data()));
  EXPECT_FALSE(box.TryPut(third.data()));
  EXPECT_EQ(box.Count(), 2);

  Message out{};
  ASSERT_TRUE(TryTake(box, out));
  EXPECT_EQ(out, first);
  // Taking one message freed a slot, so the refused message now fits behind the second.
  EXPECT_TRUE(box.TryPut(third.data()));
  ASSERT_TRUE(TryTake(box, out));
  EXPECT_EQ(out, second);
  ASSERT_TRUE(TryTake(box, out));
  EXPECT_EQ(out, third);
  EXPECT_FALSE(TryTake(box, out));
  EXPECT_EQ(box.Count(), 0);
}

// Capacity 3, with five rounds of two puts and two takes, is 10 messages in all. Head and tail
// both advance 10 slots and wrap at 3, so both end at 10 % 3 = 1.
TEST(MailBoxTest, MessagesComeOutInOrderAcrossTheWrapOfTheRing) {
  TVMailBox box(3, true, 4);
  std::uint8_t next = 0, expected = 0;
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 2; ++i) {
      const Message m{next, 0, 0, 0};
      ++next;
      ASSERT_TRUE(box.TryPut(m.data()));
    }
    for (int i = 0; i < 2; ++i) {
      Message out{};
      ASSERT_TRUE(TryTake(box, out));
      EXPECT_EQ(out[0], expected++);
    }
  }
  EXPECT_EQ(box.Head(), box.Tail());
  EXPECT_EQ(box.Head(), 10 % 3);
}

TEST(MailBoxTest, CopyModeKeepsTheMessageAsItWasWhenPut) {
  TVMailBox box(2, true, 4);
  Message buffer{1, 2, 3, 4};
  ASSERT_TRUE(box.TryPut(buffer.data()));
  // Overwrites the caller's buffer after the put, to show the box kept its own copy.
  buffer.fill(0xEE);
  Message out{};
  ASSERT_TRUE(TryTake(box, out));
  EXPECT_EQ(out, (Message{1, 2, 3, 4}));
}

TEST(MailBoxTest, ReferenceModePassesThePointerItself) {
  TVMailBox box(2, false, 0);
  int payload = 42;
  ASSERT_TRUE(box.TryPut(&payload));
  void* out = nullptr;
  ASSERT_TRUE(box.TryGet(out));
  EXPECT_EQ(out, &payload);
}

TEST(MailBoxTest, ABoxWithoutSlotsIsNotReady) {
  // With zero slots the box is not ready, and the blocking calls return false instead of waiting
  // forever.
  TVMailBox box(0, true, 4);
  const Message m{};
  EXPECT_FALSE(box.Ready());
  EXPECT_FALSE(box.PutWait(m.data()));
  void* out = nullptr;
  EXPECT_FALSE(box.GetWait(out));
}

TEST(MailBoxTest, AWaitingGetReceivesWhatAnotherThreadPuts) {
  TVMailBox box(1, false, 0);
  int payload = 7;
  void* received = nullptr;
  bool ok = false;
  // The box is empty, so GetWait blocks until the put below.
  std::thread consumer([&] { ok = box.GetWait(received); });
  WaitUntilBlocked(box, 1);
  ASSERT_TRUE(box.TryPut(&payload));
  consumer.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(received, &payload);
}

TEST(MailBoxTest, AWaitingPutGoesThroughOnceASlotIsFree) {
  TVMailBox box(1, false, 0);
  int first = 1, second = 2;
  ASSERT_TRUE(box.TryPut(&first));
  std::atomic<bool> ok = false;
  // The box is full with first, so the put blocks. The 60,000 ms bound keeps the test from hanging
  // if the wake-up never comes.
  std::thread producer([&] { ok = box.PutTimeout(&second, 60'000); });
  WaitUntilBlocked(box, 1);
  void* out = nullptr;
  // Taking first frees the only slot, which lets the blocked put store second.
  ASSERT_TRUE(box.TryGet(out));
  producer.join();
  EXPECT_TRUE(ok);
  ASSERT_TRUE(box.TryGet(out));
  EXPECT_EQ(out, &second);
}

TEST(MailBoxTest, DestroyingTheBoxWakesBlockedThreadsWhoseCallsFail) {
  // Heap-allocated so each box can be destroyed while a thread is still blocked in it. The raw
  // pointers below stay with the threads after reset.
  auto full = std::make_unique<TVMailBox>(1, false, 0);
  auto empty = std::make_unique<TVMailBox>(1, false, 0);
  TVMailBox* fullBox = full.get();
  TVMailBox* emptyBox = empty.get();
  int payload = 1;
  ASSERT_TRUE(fullBox->TryPut(&payload));
  std::atomic<int> failed = 0;
  std::thread producer([&] { failed += fullBox->PutWait(&payload) ? 0 : 1; });
  std::thread consumer([&] {
    void* out = nullptr;
    failed += emptyBox->GetWait(out) ? 0 : 1;
  });
  WaitUntilBlocked(*fullBox, 1);
  WaitUntilBlocked(*emptyBox, 1);

  // Destroying each box while a caller is blocked in it. Both calls are expected to return false,
  // so failed reaches 2.
  full.reset();
  empty.reset();
  producer.join();
  consumer.join();
  EXPECT_EQ(failed, 2);
}

}  // namespace
}  // namespace kyt::test
