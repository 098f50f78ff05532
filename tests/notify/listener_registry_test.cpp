/*
 * Tests TListenerRegistry, which keeps a list of listeners without duplicates and hands each of
 * them one message record per broadcast, in the order they registered. Each test builds the
 * registry around a TAppClosing flag and gets three recording listeners and one object. Listener
 * callbacks are used to act on the registry in the middle of a broadcast. The tests show that a
 * change to the list restarts the pass from the first listener, and that a listener's exception
 * ends the pass without escaping. They also check the tree-change bracket around delivery, the
 * filter for objects being destroyed, the closing flag, and null or unknown listeners.
 */
#include "notify/listener_registry.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "model/tree_change.h"
#include "model/vorn_object.h"
#include "notify_test_support.h"

namespace kyt::test {
namespace {

class ListenerRegistryTest : public ::testing::Test {
 protected:
  TAppClosing closing;
  // Members are constructed in declaration order, so closing already exists when the registry is
  // built from it.
  TListenerRegistry registry{closing};
  RecordingListener a, b, c;
  TVornObject object;
};

TEST_F(ListenerRegistryTest, BroadcastReachesEveryListenerOnceInOrderWithTheFiveWordRecord) {
  std::vector<std::string> order;
  a.OnMessage = [&](const TListenerMessage&) { order.push_back("a"); };
  b.OnMessage = [&](const TListenerMessage&) { order.push_back("b"); };
  registry.RegisterListener(&a);
  registry.RegisterListener(&b);
  registry.RegisterListener(&a);  // a second registration changes nothing
  EXPECT_EQ(registry.Count(), 2u);

  // The record carries five words: the message, the extra value (FK_Word here), two words left at
  // zero, and the object.
  registry.BroadcastNotification(vnDataChanged, &object, FK_Word);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(a.Heard.size(), 1u);
  const TListenerMessage& m = a.Heard[0];
  EXPECT_EQ(m.Msg, vnDataChanged);
  EXPECT_EQ(m.Extra, FK_Word);
  EXPECT_EQ(m.Word3, 0u);
  EXPECT_EQ(m.Word4, 0u);
  EXPECT_EQ(m.Obj, &object);
}

TEST_F(ListenerRegistryTest, EveryDeliveryHappensInsideTheTreeChangeBracket) {
  std::int32_t depthSeen = 0;
  // The depth is read inside the handler, so it shows the bracket that is open during delivery.
  a.OnMessage = [&](const TListenerMessage&) { depthSeen = TreeChangeCount(); };
  registry.RegisterListener(&a);
  const std::int32_t before = TreeChangeCount();
  registry.BroadcastNotification(vnNameChanged, &object, 0);
  // One level deeper during delivery, and back to the old depth once the broadcast returns.
  EXPECT_EQ(depthSeen, before + 1);
  EXPECT_EQ(TreeChangeCount(), before);
}

// Trace: the first pass calls a, then b, which removes c, and stops before c. The restarted pass
// over [a, b] calls a and b again. b's second removal of c finds nothing to remove, so there is no
// further restart.
TEST_F(ListenerRegistryTest, UnregisteringAnotherListenerRestartsTheBroadcastFromTheFirst) {
  std::vector<std::string> order;
  a.OnMessage = [&](const TListenerMessage&) { order.push_back("a"); };
  b.OnMessage = [&](const TListenerMessage&) {
    order.push_back("b");
    registry.UnregisterListener(&c);
  };
  c.OnMessage = [&](const TListenerMessage&) { order.push_back("c"); };
  registry.RegisterListener(&a);
  registry.RegisterListener(&b);
  registry.RegisterListener(&c);

  registry.BroadcastNotification(vnDataChanged, &object, 0);
  // The first pass stops after b; the second pass, over a and b, changes nothing more.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "a", "b"}));
  EXPECT_TRUE(c.Heard.empty());
}

TEST_F(ListenerRegistryTest, AListenerRegisteredDuringABroadcastHearsItInTheRestartedPass) {
  // Trace: in the first pass a registers b, which changes the list, so the pass restarts. In the
  // second pass a's repeated registration of b is a duplicate and changes nothing, and b is
  // reached. So a hears twice and b once.
  a.OnMessage = [&](const TListenerMessage&) { registry.RegisterListener(&b); };
  registry.RegisterListener(&a);
  registry.BroadcastNotification(vnInserted, &object, 0);
  EXPECT_EQ(a.Heard.size(), 2u);
  EXPECT_EQ(b.Heard.size(), 1u);
}

TEST_F(ListenerRegistryTest, AListenerThatThrowsEndsThePassQuietly) {
  a.OnMessage = [](const TListenerMessage&) { throw std::runtime_error("listener failed"); };
  registry.RegisterListener(&a);
  registry.RegisterListener(&b);
  // The exception from a is caught inside the broadcast, so b is never reached in this pass.
  EXPECT_NO_THROW(registry.BroadcastNotification(vnDataChanged, &object, 0));
  EXPECT_TRUE(b.Heard.empty());
  // The next broadcast starts afresh.
  a.OnMessage = nullptr;
  registry.BroadcastNotification(vnDataChanged, &object, 0);
  EXPECT_EQ(b.Heard.size(), 1u);
}

// About an object being destroyed only vnToBeDeleted is delivered.
TEST_F(ListenerRegistryTest, ObjectsBeingDestroyedGetOnlyToBeDeleted) {
  registry.RegisterListener(&a);
  // A heap object created through Create, so TSobject::Free can destroy it below.
  TVornObject* doomed = Create<TVornObject>();
  // From inside vnToBeDeleted, the handler broadcasts vnDataChanged about the same object. The
  // test expects that broadcast to be filtered out.
  a.OnMessage = [&](const TListenerMessage& m) {
    if (m.Msg == vnToBeDeleted) registry.BroadcastNotification(vnDataChanged, m.Obj, 0);
  };
  // Sends every announcement except vnObjectGone from the object's destruction to this registry.
  SetAnnounceHook([&](std::uint32_t message, TVornObject* o, std::intptr_t extra) {
    if (message != vnObjectGone) registry.BroadcastNotification(message, o, extra);
  });
  TSobject::Free(doomed);  // a root announces vnToBeDeleted with ofDestroying already set
  // Clears the global hook so it stops referring to this fixture's registry before the fixture
  // goes.
  SetAnnounceHook({});
  EXPECT_EQ(a.Messages(), (std::vector<std::uint32_t>{vnToBeDeleted}));
}

TEST_F(ListenerRegistryTest, NothingIsBroadcastOnceTheApplicationCloses) {
  registry.RegisterListener(&a);
  closing.Set();
  // Even vnToBeDeleted is suppressed once closing is set.
  registry.BroadcastNotification(vnToBeDeleted, &object, 0);
  EXPECT_TRUE(a.Heard.empty());
}

TEST_F(ListenerRegistryTest, UnregisteringAnUnknownListenerIsHarmless) {
  registry.RegisterListener(&a);
  registry.UnregisterListener(&b);
  // A null listener is ignored both when unregistering and when registering, so the count stays at
  // one.
  registry.UnregisterListener(nullptr);
  registry.RegisterListener(nullptr);
  EXPECT_EQ(registry.Count(), 1u);
  EXPECT_TRUE(registry.IsRegistered(&a));
}

}  // namespace
}  // namespace kyt::test
