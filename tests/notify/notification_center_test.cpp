/*
 * Tests TNotificationCenter. Once installed, it sets the global announce hook and the status sink,
 * and it broadcasts announcements to its listener registry. Announcements from other threads and
 * deferred calls are posted to the platform dispatcher. In these tests that dispatcher is a
 * FakeDispatcher whose RunPending runs the posted work on the calling test thread. A vnInserted
 * from a worker is posted and the worker goes on. Other worker announcements block the worker
 * until the main thread delivers them or the worker is terminated. Deferred calls keep only 16
 * bits of code and argument unless the code is -1. Posts for objects destroyed before delivery are
 * dropped.
 */
#include "notify/notification_center.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "model/status_sink.h"
#include "model/vorn_object.h"
#include "notify/deferred.h"
#include "notify/vthread.h"
#include "notify_test_support.h"

namespace kyt::test {
namespace {

// Records each deferred call it receives, and throws after recording when Throw is set.
class TDeferredProbe : public TVornObject {
 public:
  struct Call {
    std::int32_t code, argument;
    bool operator==(const Call&) const = default;
  };
  void HandleDeferred(std::int32_t code, std::int32_t argument) override {
    Calls.push_back({code, argument});
    if (Throw) throw std::runtime_error("deferred call failed");
  }
  std::vector<Call> Calls;
  bool Throw = false;
};

// Sets the flag it points at when destroyed, so a test can tell when an owner's old collection
// frees its items.
class TTracked : public TVornObject {
 public:
  ~TTracked() override {
    if (Destroyed) *Destroyed = true;
  }
  bool* Destroyed = nullptr;
};

class NotificationCenterTest : public NotifyTest {
 protected:
  // The base constructor has already installed the center, so the listener is registered with a
  // live center.
  NotificationCenterTest() { center.Listeners().RegisterListener(&listener); }
  RecordingListener listener;
};

TEST(NotificationCenterInstallTest, AnnouncementsBeforeInstallationAreDroppedQuietly) {
  // This suite does not derive from NotifyTest, so it registers the model types itself, and the
  // center below is never installed.
  RegisterModelTypes();
  platform::FakeDispatcher dispatcher;
  TNotificationCenter center(dispatcher);
  RecordingListener listener;
  center.Listeners().RegisterListener(&listener);
  Owned<TVornObject> object = MakeOwned<TVornObject>();
  EXPECT_NO_THROW(object->SetName("x"));
  // Without an installed center a deferred call cannot be posted, so it is refused.
  EXPECT_FALSE(PostDeferred(object.get(), 1, 2));
  EXPECT_EQ(dispatcher.RunPending(), 0u);
  EXPECT_TRUE(listener.Heard.empty());
}

TEST(NotificationCenterInstallTest, DestroyingTheCenterRemovesItsHooks) {
  platform::FakeDispatcher dispatcher;
  {
    TNotificationCenter center(dispatcher);
    center.InstallNotification();
    EXPECT_TRUE(HasAnnounceHook());
    EXPECT_EQ(StatusSink(), &center.StatusList());
  }
  // Leaving the scope destroyed the center, which removed both the announce hook and the status
  // sink.
  EXPECT_FALSE(HasAnnounceHook());
  EXPECT_EQ(StatusSink(), nullptr);
}

TEST_F(NotificationCenterTest, OnTheMainThreadAnnouncementsAreDeliveredBeforeAnnounceReturns) {
  Owned<TVornObject> object = MakeOwned<TVornObject>();
  object->SetName("new name");
  EXPECT_EQ(listener.Messages(), (std::vector<std::uint32_t>{vnNameChanged}));
  // Delivery on the main thread happens inside the announce itself, so nothing was posted.
  EXPECT_EQ(dispatcher.RunPending(), 0u);
}

TEST_F(NotificationCenterTest, DeleteSubAnnouncesToBeDeletedForTheChildThenSubDeletedForTheOwner) {
  // Declared before the owner, which its listener still hears when the owner goes.
  std::size_t countWhenToldToBeDeleted = 99;
  Owned<TVornObject> owner = MakeOwned<TVornObject>();
  owner->EnsureSubObjects();
  TVornObject* child = Create<TVornObject>();
  owner->InsertSubAt(child, 0, false);
  listener.OnMessage = [&](const TListenerMessage& m) {
    // Records how many items the owner holds at the moment vnToBeDeleted arrives for the child.
    if (m.Msg == vnToBeDeleted) countWhenToldToBeDeleted = static_cast<std::size_t>(owner->SubCount());
  };
  // Expected order: vnToBeDeleted about the child while it is still in the owner's collection,
  // then vnSubDeleted about the owner.
  owner->DeleteSub(child, true);
  ASSERT_EQ(listener.Heard.size(), 2u);
  EXPECT_EQ(listener.Heard[0].Msg, vnToBeDeleted);
  EXPECT_EQ(listener.Heard[0].Obj, child);
  EXPECT_EQ(countWhenToldToBeDeleted, 1u);  // still in the collection
  EXPECT_EQ(listener.Heard[1].Msg, vnSubDeleted);
  EXPECT_EQ(listener.Heard[1].Obj, owner.get());
}

TEST_F(NotificationCenterTest, FromAWorkerThreadInsertedIsPostedAndTheWorkerDoesNotWait) {
  TVornObject object;
  std::thread worker([&] { Announce(vnInserted, &object); });
  worker.join();  // returned without the main thread delivering anything
  EXPECT_TRUE(listener.Heard.empty());

  std::thread::id deliveredOn;
  listener.OnMessage = [&](const TListenerMessage&) { deliveredOn = std::this_thread::get_id(); };
  // The posted vnInserted runs here, on the thread that calls RunPending.
  EXPECT_EQ(dispatcher.RunPending(), 1u);
  EXPECT_EQ(listener.Messages(), (std::vector<std::uint32_t>{vnInserted}));
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

TEST_F(NotificationCenterTest, FromAWorkerThreadOtherAnnouncementsWaitUntilTheMainThreadDeliveredThem) {
  TVornObject object;
  std::atomic<bool> announceReturned = false;
  std::thread worker([&] {
    // A vnDataChanged from a worker carries FK_Byte as its extra value and blocks the worker until
    // delivery.
    Announce(vnDataChanged, &object, FK_Byte);
    announceReturned = true;
  });
  // Returns once the worker's delivery has been posted.
  dispatcher.WaitForPending();
  EXPECT_FALSE(announceReturned);  // the worker is blocked in Announce
  EXPECT_TRUE(listener.Heard.empty());

  std::thread::id deliveredOn;
  listener.OnMessage = [&](const TListenerMessage&) { deliveredOn = std::this_thread::get_id(); };
  // Delivering on the main thread is what releases the blocked worker, so the join below can
  // return.
  dispatcher.RunPending();
  worker.join();
  EXPECT_TRUE(announceReturned);
  ASSERT_EQ(listener.Heard.size(), 1u);
  EXPECT_EQ(listener.Heard[0].Extra, FK_Byte);
  EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}

struct DeferredCase {
  const char* name;
  bool useLong;
  std::int32_t code;
  std::int32_t argument;
  TDeferredProbe::Call expected;
};

TEST_F(NotificationCenterTest, DeferredCallsRunLaterOnTheMainThreadWithTheirCodeAndArgument) {
  // Traces: code 3001 fits in 16 bits, while argument 0x10203 keeps only its low 16 bits, 0x0203.
  // A code of -1 passes the whole 32-bit argument through. 0xFFFF is -1 in 16 bits, so it behaves
  // the same. The long form always arrives with code -1.
  const std::vector<DeferredCase> cases = {
      {"code and argument", false, 1001, 7, {1001, 7}},
      {"both cut to 16 bits", false, 3001, 0x10203, {3001, 0x0203}},
      {"code -1 carries the full argument", false, -1, 0x12345678, {-1, 0x12345678}},
      {"code 0xFFFF counts as -1", false, 0xFFFF, 0x12345678, {-1, 0x12345678}},
      {"long form", true, 0, -5, {-1, -5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDeferredProbe object;
    const bool posted = c.useLong ? PostDeferredLong(&object, c.argument) : PostDeferred(&object, c.code, c.argument);
    EXPECT_TRUE(posted);
    EXPECT_TRUE(object.Calls.empty());  // posted, also on the main thread
    dispatcher.RunPending();
    EXPECT_EQ(object.Calls, (std::vector<TDeferredProbe::Call>{c.expected}));
  }
  EXPECT_TRUE(listener.Heard.empty());  // deferred calls are not broadcast
  // A deferred call with no object is refused.
  EXPECT_FALSE(PostDeferred(nullptr, 1, 1));
}

TEST_F(NotificationCenterTest, AFailingDeferredCallIsSwallowed) {
  TDeferredProbe object;
  object.Throw = true;
  PostDeferred(&object, 5, 6);
  // The probe records the call before it throws, so the call ran once and RunPending caught the
  // exception.
  EXPECT_NO_THROW(dispatcher.RunPending());
  EXPECT_EQ(object.Calls.size(), 1u);
}

TEST_F(NotificationCenterTest, AfterSubsDirtyTheReplacedCollectionIsDisposedOf) {
  Owned<TVornObject> owner = MakeOwned<TVornObject>();
  owner->EnsureSubObjects();
  auto* oldChild = Create<TTracked>();
  bool oldChildDestroyed = false;
  oldChild->Destroyed = &oldChildDestroyed;
  owner->InsertSubAt(oldChild, 0, false);

  bool oldCollectionKeptDuringDelivery = false;
  listener.OnMessage = [&](const TListenerMessage& m) {
    // While vnSubsDirty is being delivered, the replaced collection is still reachable through
    // OldSubObjects, and its item is still alive.
    if (m.Msg == vnSubsDirty) oldCollectionKeptDuringDelivery = owner->OldSubObjects() != nullptr && !oldChildDestroyed;
  };
  owner->SetSubObjects(Create<TSCollection>(16, 16));

  // The old items lose their owner before they go, so each announces its own deletion.
  ASSERT_EQ(listener.Messages(), (std::vector<std::uint32_t>{vnSubsDirty, vnToBeDeleted}));
  EXPECT_EQ(listener.Heard[1].Obj, oldChild);
  EXPECT_TRUE(oldCollectionKeptDuringDelivery);
  // After delivery the old collection has been released and its item destroyed.
  EXPECT_EQ(owner->OldSubObjects(), nullptr);
  EXPECT_TRUE(oldChildDestroyed);
}

TEST_F(NotificationCenterTest, NumbersOutsideTheBroadcastRangeAreIgnored) {
  TVornObject object;
  // One below the first broadcast number and one above the last are both ignored.
  center.DispatchNotification(vnFirstBroadcast - 1, &object, 0);
  center.DispatchNotification(vnLastBroadcast + 1, &object, 0);
  EXPECT_TRUE(listener.Heard.empty());
  // The upper bound itself is inside the range.
  center.DispatchNotification(vnLastBroadcast, &object, 0);
  EXPECT_EQ(listener.Heard.size(), 1u);
}

TEST_F(NotificationCenterTest, NothingIsDeliveredOnceTheApplicationCloses) {
  Owned<TVornObject> object = MakeOwned<TVornObject>();
  // Sets the closing flag, so the announce made by SetName below delivers nothing.
  center.SetAppClosing();
  object->SetName("late");
  EXPECT_TRUE(listener.Heard.empty());
}

TEST_F(NotificationCenterTest, APostedNotificationForAnObjectDestroyedBeforeDeliveryIsDropped) {
  struct Case {
    const char* name;
    std::function<void(TDeferredProbe*)> post;
  };
  const std::vector<Case> cases = {
      {"inserted, from a worker",
       [](TDeferredProbe* object) { std::thread([object] { Announce(vnInserted, object); }).join(); }},
      {"deferred call", [](TDeferredProbe* object) { PostDeferred(object, 1, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    listener.Heard.clear();
    Owned<TDeferredProbe> survivor = MakeOwned<TDeferredProbe>();
    // Created with new, so it can be deleted after its post and before RunPending.
    auto* doomed = new TDeferredProbe;
    c.post(doomed);
    c.post(survivor.get());
    // Both posts are still queued. The one for the deleted object must be dropped without touching
    // it.
    delete doomed;
    // Only the survivor's notification is delivered; the destroyed object is never touched.
    EXPECT_EQ(dispatcher.RunPending(), 2u);
    EXPECT_EQ(listener.Heard.size() + survivor->Calls.size(), 1u);
    for (const TListenerMessage& heard : listener.Heard) EXPECT_EQ(heard.Obj, survivor.get());
  }
}

TEST_F(NotificationCenterTest, AWorkerWaitingForDeliveryIsReleasedWhenTheMainThreadStopsIt) {
  TVornObject object;
  {
    // The worker blocks inside Announce until the main thread delivers the vnDataChanged.
    TVThread worker({.Work = [&object] { Announce(vnDataChanged, &object, FK_Byte); }});
    dispatcher.WaitForPending();  // the worker now waits for the main thread to deliver
    // Leaving the scope terminates and joins the worker without running its delivery: no deadlock.
  }
  // The posted item is still run and counted, but its delivery was called off.
  EXPECT_EQ(dispatcher.RunPending(), 1u);
  EXPECT_TRUE(listener.Heard.empty());  // a delivery called off stays undelivered
}

}  // namespace
}  // namespace kyt::test
