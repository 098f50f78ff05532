/*
 * Tests TStatuslist, which keeps one pair per object and listener holding a status mask and a data
 * mask. Changes to bits inside a pair's masks become pending, and each tick of TStatusTimer
 * flushes every pending pair as one vnStatusBits record. The record holds the changed status and
 * data bits and the object. The fixture takes the list from the installed center and drives the
 * timer through a FakeTimerQueue on a ManualClock, so Tick runs one flush on the test thread. The
 * tests cover coalescing, masks, watch, unwatch and rebind, ordering across many objects,
 * exceptions, the lock, changes made during a flush, closing, a stopped timer and concurrent
 * writers.
 */
#include "notify/status_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/real_time.h"
#include "model/tree_change.h"
#include "notify/status_timer.h"
#include "notify_test_support.h"
#include "platform/fake/fake_timer_queue.h"
#include "platform/fake/manual_clock.h"

namespace kyt::test {
namespace {

// The mask of status bit 3 as SetStatusBit numbers it, which is the bit that SetStatusBit(3, …)
// reports.
constexpr std::uint32_t Bit3 = BitSet(ST_4);

// A notification center with its status list installed as the status sink, driven by the 100 ms
// status timer on fake time.
class StatusListTest : public NotifyTest {
 protected:
  // The timer must be started, or ticks flush nothing.
  StatusListTest() { timer.Start(); }

  // The same list that NotifyTest's installed center made the status sink, so bit changes on
  // objects reach it.
  TStatuslist& list = center.StatusList();
  platform::ManualClock clock;
  // Declared in order so each is built from the one before it.
  platform::FakeTimerQueue timers{clock};
  TStatusTimer timer{list, timers};
  // Destroyed before the base class's center, so its destruction can still reach the status list.
  Owned<TRealTime> object = MakeOwned<TRealTime>();
  RecordingListener a, b, c;

  // Advances fake time by exactly one timer interval, which runs one flush.
  void Tick() { timers.Advance(TStatusTimer::IntervalMs); }
};

TEST_F(StatusListTest, TenChangesOfOneBitBetweenTwoTicksGiveOneDeliveryPerInterestedListener) {
  list.Watch(object.get(), &a, Bit3, 0);
  list.Watch(object.get(), &b, Bit3 | 0x1, 0);
  list.Watch(object.get(), &c, 0x1, 0);  // not interested in bit 3
  // Ten changes, the last of which (i = 9) clears the bit. The record reports which watched bits
  // changed, not their final value, so a and b each get Bit3 once.
  for (int i = 0; i < 10; ++i) object->SetStatusBit(3, i % 2 == 0);

  Tick();
  for (RecordingListener* l : {&a, &b}) {
    ASSERT_EQ(l->Heard.size(), 1u);
    EXPECT_EQ(l->Heard[0].Msg, vnStatusBits);
    EXPECT_EQ(l->Heard[0].StatusBits(), Bit3);
    EXPECT_EQ(l->Heard[0].DataBits(), 0u);
    EXPECT_EQ(l->Heard[0].Word4, 0u);
    EXPECT_EQ(l->Heard[0].Obj, object.get());
  }
  EXPECT_TRUE(c.Heard.empty());

  Tick();  // nothing new: nothing more
  EXPECT_EQ(a.Heard.size(), 1u);
}

TEST_F(StatusListTest, DeliveryWaitsForTheNextTimerTick) {
  list.Watch(object.get(), &a, Bit3, 0);
  object->SetStatusBit(3, true);
  // One millisecond short of the interval, so no flush has run yet.
  timers.Advance(TStatusTimer::IntervalMs - 1);
  EXPECT_TRUE(a.Heard.empty());
  timers.Advance(1);
  EXPECT_EQ(a.Heard.size(), 1u);
}

TEST_F(StatusListTest, BitsOutsideThePairsMasksNeverBecomePending) {
  list.Watch(object.get(), &a, 0x1, 0x1);
  // Bits 1 and 2 and data bit 0x2 all lie outside the pair's masks of 0x1, so nothing becomes
  // pending.
  object->SetStatusBits(0x6, true);
  object->RaiseData(0x2);
  EXPECT_FALSE(list.AnyPending());
  Tick();
  EXPECT_TRUE(a.Heard.empty());
}

TEST_F(StatusListTest, StatusAndDataBitsOfOnePairAreMergedIntoOneRecord) {
  list.Watch(object.get(), &a, 0x3, AllDataChanged | 0x1);
  // Trace: bit 0 is set and later cleared, so it changed. Bit 1 is cleared but was never set, so
  // it did not change. The status part is 0x1, and the data part is AllDataChanged from
  // MarkRealtimeDirty together with 0x1 from RaiseData.
  object->SetStatusBits(0x1, true);
  object->MarkRealtimeDirty();
  object->RaiseData(0x1);
  object->SetStatusBits(0x3, false);
  Tick();
  ASSERT_EQ(a.Heard.size(), 1u);
  EXPECT_EQ(a.Heard[0].StatusBits(), 0x1u);
  EXPECT_EQ(a.Heard[0].DataBits(), AllDataChanged | 0x1);
  const std::vector<TStatusDirty> pairs = list.PairsOf(object.get());
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].DeliveredStatus, 0x1u);
  EXPECT_FALSE(pairs[0].HasPending());
}

TEST_F(StatusListTest, StatusFieldChangeReachesWatchersOfThatBit) {
  list.Watch(object.get(), &a, 0x8, 0);
  list.Watch(object.get(), &b, 0x4, 0);
  const std::uint32_t mask = 0x8;
  // The 0x8 mask selects which status bit the field write touches, so only a, which watches 0x8,
  // hears it.
  object->SetField(FK_Status, 1, false, &mask);
  Tick();
  EXPECT_EQ(a.Heard.size(), 1u);
  EXPECT_TRUE(b.Heard.empty());
}

TEST_F(StatusListTest, WatchingTwiceLeavesOnePairWithTheUnionOfTheMasks) {
  // A second Watch for the same object and listener merges into the existing pair instead of
  // adding one.
  list.Watch(object.get(), &a, 0x1, 0x10);
  list.Watch(object.get(), &a, 0x2, 0x20);
  const std::vector<TStatusDirty> pairs = list.PairsOf(object.get());
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].StatusMask, 0x3u);
  EXPECT_EQ(pairs[0].DataMask, 0x30u);
}

TEST_F(StatusListTest, WatchWithoutObjectListenerOrMasksDoesNothing) {
  list.Watch(nullptr, &a, 1, 1);
  list.Watch(object.get(), nullptr, 1, 1);
  // Zero masks count like a missing object or listener: no pair is made.
  list.Watch(object.get(), &a, 0, 0);
  EXPECT_EQ(list.Count(), 0u);
}

TEST_F(StatusListTest, NothingIsDeliveredAfterObjectGoneEvenWithBitsPending) {
  list.Watch(object.get(), &a, Bit3, 0);
  list.Watch(object.get(), &b, Bit3, 0);
  EXPECT_TRUE(list.Watches(object.get(), &a));
  EXPECT_FALSE(list.Watches(object.get(), &c));
  object->SetStatusBit(3, true);
  const TRealTime* gone = object.get();
  object.reset();  // destruction tells the status list
  EXPECT_EQ(list.Count(), 0u);
  EXPECT_FALSE(list.Watches(gone, &a)) << "a watch tells its listener that the object went";
  // Bit 3 was pending when the object went, yet the tick delivers nothing.
  Tick();
  EXPECT_TRUE(a.Heard.empty());
  EXPECT_TRUE(b.Heard.empty());
}

TEST_F(StatusListTest, PairsOfManyObjectsStaySortedAndChangesReachOnlyTheirOwnPairs) {
  std::vector<Owned<TRealTime>> objects;
  for (int i = 0; i < 50; ++i) objects.push_back(MakeOwned<TRealTime>());
  // Odd indices are watched in descending order and even indices ascending, and b watches every
  // seventh. That is 25 + 25 + 8 = 58 pairs.
  for (int i = 49; i >= 0; i -= 2) list.Watch(objects[static_cast<std::size_t>(i)].get(), &a, 0x1, 0);
  for (int i = 0; i < 50; i += 2) list.Watch(objects[static_cast<std::size_t>(i)].get(), &a, 0x1, 0);
  for (int i = 0; i < 50; i += 7) list.Watch(objects[static_cast<std::size_t>(i)].get(), &b, 0x1, 0);
  EXPECT_EQ(list.Count(), 58u);

  // a watches both 14 and 15, but b watches only 14, which is a multiple of 7. So a hears twice
  // and b once.
  objects[14]->SetStatusBits(0x1, true);
  objects[15]->SetStatusBits(0x1, true);
  Tick();
  ASSERT_EQ(a.Heard.size(), 2u);
  ASSERT_EQ(b.Heard.size(), 1u);
  EXPECT_EQ(b.Heard[0].Obj, objects[14].get());
}

TEST_F(StatusListTest, UnwatchRemovesEveryPairOfTheListener) {
  Owned<TRealTime> other = MakeOwned<TRealTime>();
  list.Watch(object.get(), &a, 0x1, 0);
  list.Watch(other.get(), &a, 0x1, 0);
  list.Watch(other.get(), &b, 0x1, 0);
  list.Unwatch(&a);
  // Only b's pair on other remains.
  EXPECT_EQ(list.Count(), 1u);
  other->SetStatusBits(0x1, true);
  Tick();
  EXPECT_TRUE(a.Heard.empty());
  EXPECT_EQ(b.Heard.size(), 1u);
}

TEST_F(StatusListTest, SetMasksReplaceTheMasksOfThePair) {
  list.Watch(object.get(), &a, 0x3, 0x3);
  list.SetStatusMask(&a, object.get(), 0x4);
  list.SetDataMask(&a, object.get(), 0x8);
  list.SetStatusMask(&b, object.get(), 0x4);  // b has no pair: nothing is created
  const std::vector<TStatusDirty> pairs = list.PairsOf(object.get());
  ASSERT_EQ(pairs.size(), 1u);
  EXPECT_EQ(pairs[0].StatusMask, 0x4u);
  EXPECT_EQ(pairs[0].DataMask, 0x8u);
}

TEST_F(StatusListTest, RebindFollowsTheSourcesStatusObjects) {
  Owned<TRealTime> next = MakeOwned<TRealTime>();
  Owned<TVornObject> plain = MakeOwned<TVornObject>();  // a plain object has no status object

  // No old watched object: a new watch.
  list.Rebind(&a, plain.get(), 0x1, 0, object.get());
  ASSERT_EQ(list.PairsOf(object.get()).size(), 1u);

  // Both: the pair moves, with the new masks and what is still wanted of its pending bits.
  object->SetStatusBits(0x1, true);
  // The pending 0x1 survives the move because it lies inside the new status mask 0x3.
  list.Rebind(&a, object.get(), 0x3, 0x10, next.get());
  EXPECT_TRUE(list.PairsOf(object.get()).empty());
  std::vector<TStatusDirty> moved = list.PairsOf(next.get());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].StatusMask, 0x3u);
  EXPECT_EQ(moved[0].DataMask, 0x10u);
  EXPECT_EQ(moved[0].PendingStatus, 0x1u);

  // Both, but the listener watched nothing of the old one: a new watch.
  list.Rebind(&b, object.get(), 0x2, 0, next.get());
  EXPECT_EQ(list.PairsOf(next.get()).size(), 2u);

  // Old but no new: every pair of the listener goes.
  list.Watch(object.get(), &a, 0x1, 0);
  list.Rebind(&a, next.get(), 0x1, 0, plain.get());
  EXPECT_TRUE(list.PairsOf(object.get()).empty());
  moved = list.PairsOf(next.get());
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].Listener, &b);
}

class ThrowingStatusObject : public TVornObject {
 public:
  // Any lookup of this object's status object throws.
  TVornObject* StatusObject() override { throw std::runtime_error("no status object"); }
};

TEST_F(StatusListTest, AStatusObjectThatThrowsCountsAsNone) {
  Owned<ThrowingStatusObject> broken = MakeOwned<ThrowingStatusObject>();
  // The thrown lookup is treated as no old status object, so Rebind makes a new watch on the new
  // source.
  EXPECT_NO_THROW(list.Rebind(&a, broken.get(), 0x1, 0, object.get()));
  EXPECT_EQ(list.PairsOf(object.get()).size(), 1u);
}

TEST_F(StatusListTest, AListenerThatThrowsDoesNotStopTheFlush) {
  list.Watch(object.get(), &a, 0x1, 0);
  list.Watch(object.get(), &b, 0x1, 0);
  // a's delivery throws, and b's delivery in the same flush still happens.
  a.OnMessage = [](const TListenerMessage&) { throw std::runtime_error("repaint failed"); };
  object->SetStatusBits(0x1, true);
  EXPECT_NO_THROW(Tick());
  EXPECT_EQ(b.Heard.size(), 1u);
}

TEST_F(StatusListTest, AFlushGivesWayToALockHolderAndTheNextTickDeliversTheRest) {
  list.Watch(object.get(), &a, 0x1, 0);
  object->SetStatusBits(0x1, true);
  list.Lock();
  EXPECT_EQ(list.LockDepth(), 1);
  // The flush gives way to the held lock and delivers nothing.
  Tick();
  EXPECT_TRUE(a.Heard.empty());
  list.Unlock();
  EXPECT_EQ(list.LockDepth(), 0);
  EXPECT_TRUE(list.AnyPending());  // the remaining pair is not forgotten
  Tick();
  EXPECT_EQ(a.Heard.size(), 1u);
}

TEST_F(StatusListTest, ListenersMayUnwatchAndWatchDuringAFlush) {
  Owned<TRealTime> other = MakeOwned<TRealTime>();
  list.Watch(object.get(), &a, 0x1, 0);
  list.Watch(object.get(), &b, 0x1, 0);
  list.Watch(other.get(), &c, 0x1, 0);
  a.OnMessage = [&](const TListenerMessage&) {
    // Trace: b's pair on object is removed before its turn. Adding 0x2 to a's pair merges into the
    // existing pair. b's new pair on other was made after the change, so it has nothing pending.
    // Only a and c hear in the first tick, and b hears other's next change.
    list.Unwatch(&b);                          // b's pending pair goes before its turn
    list.Watch(object.get(), &a, 0x2, 0);      // no new pair
    list.Watch(other.get(), &b, 0x1, 0);       // a new pair, possibly behind the walk
  };
  object->SetStatusBits(0x1, true);
  other->SetStatusBits(0x1, true);
  Tick();
  EXPECT_EQ(a.Heard.size(), 1u);
  EXPECT_TRUE(b.Heard.empty());
  EXPECT_EQ(c.Heard.size(), 1u);
  other->SetStatusBits(0x1, false);
  Tick();
  EXPECT_EQ(b.Heard.size(), 1u);
}

TEST_F(StatusListTest, DeliveriesHappenInsideTheTreeChangeBracket) {
  list.Watch(object.get(), &a, 0x1, 0);
  std::int32_t depth = 0;
  a.OnMessage = [&](const TListenerMessage&) { depth = TreeChangeCount(); };
  object->SetStatusBits(0x1, true);
  Tick();
  // The delivery ran with a tree-change bracket open.
  EXPECT_GT(depth, 0);
}

class DyingListener : public RecordingListener {
 public:
  // Makes the list treat this listener as being destroyed.
  bool IsBeingDestroyed() const override { return true; }
};

TEST_F(StatusListTest, AListenerBeingDestroyedGetsNothingButItsBitsAreConsumed) {
  DyingListener dying;
  list.Watch(object.get(), &dying, 0x1, 0);
  object->SetStatusBits(0x1, true);
  Tick();
  EXPECT_TRUE(dying.Heard.empty());
  // The pending bits were cleared even though nothing was delivered.
  EXPECT_FALSE(list.PairsOf(object.get())[0].HasPending());
}

TEST_F(StatusListTest, NothingIsFlushedOnceTheApplicationCloses) {
  list.Watch(object.get(), &a, 0x1, 0);
  object->SetStatusBits(0x1, true);
  // Once closing is set, ticks flush nothing, though the bit is pending.
  center.SetAppClosing();
  Tick();
  EXPECT_TRUE(a.Heard.empty());
}

TEST_F(StatusListTest, AStoppedTimerFlushesNothing) {
  list.Watch(object.get(), &a, 0x1, 0);
  object->SetStatusBits(0x1, true);
  // After Stop the timer is inactive, so Tick runs no flush.
  timer.Stop();
  EXPECT_FALSE(timer.IsActive());
  Tick();
  EXPECT_TRUE(a.Heard.empty());
}

// Worker threads change bits while the main thread flushes; every bit that changed reaches its
// listener, on the main thread. Run under ThreadSanitizer too.
TEST_F(StatusListTest, BitsChangedOnWorkerThreadsAreDeliveredOnTheMainThread) {
  constexpr int Workers = 2;
  constexpr int ChangesPerWorker = 2000;
  std::vector<Owned<TRealTime>> objects;
  // Built at full size and never grown, so the listener addresses passed to Watch stay valid.
  std::vector<RecordingListener> listeners(Workers);
  for (int w = 0; w < Workers; ++w) {
    objects.push_back(MakeOwned<TRealTime>());
    // All-ones masks, so every status bit and data bit counts.
    list.Watch(objects.back().get(), &listeners[static_cast<std::size_t>(w)], ~0u, ~0u);
  }
  const std::thread::id mainThread = std::this_thread::get_id();
  bool allOnMainThread = true;
  for (auto& l : listeners)
    l.OnMessage = [&](const TListenerMessage&) { allOnMainThread &= std::this_thread::get_id() == mainThread; };

  std::atomic<int> running = Workers;
  std::vector<std::thread> threads;
  for (int w = 0; w < Workers; ++w) {
    threads.emplace_back([&, w] {
      TRealTime& o = *objects[static_cast<std::size_t>(w)];
      // i % 32 walks all 32 bits, and (i / 32) % 2 alternates between setting and clearing every
      // 32 changes. The first 32 changes set every bit, so each bit changes at least once.
      for (int i = 0; i < ChangesPerWorker; ++i) o.SetStatusBit(i % 32, (i / 32) % 2 == 0);
      o.RaiseData(0x4);
      // Decremented only after the last change, so the main loop keeps ticking while changes may
      // still arrive.
      --running;
    });
  }
  while (running > 0) Tick();
  for (auto& t : threads) t.join();
  // A final tick flushes whatever changed after the loop's last tick.
  Tick();

  EXPECT_TRUE(allOnMainThread);
  for (auto& l : listeners) {
    std::uint32_t status = 0, data = 0;
    for (const auto& m : l.Heard) {
      status |= m.StatusBits();
      data |= m.DataBits();
    }
    // Across all of a listener's records, every status bit and the one data bit were reported.
    EXPECT_EQ(status, ~0u);
    EXPECT_EQ(data, 0x4u);
  }
}

}  // namespace
}  // namespace kyt::test
