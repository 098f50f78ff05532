/*
 * Checks the relay that turns registry notifications into one callback per event. The fixture owns
 * a closing flag, a listener registry built on that flag and a relay built on the registry, so
 * members are destroyed in reverse order: the relay first, then the registry, then the flag.
 * ConnectAll points every callback at one log of (event, number, object) entries. Each test then
 * hands the relay a notification, directly or through a registry broadcast, and compares the log
 * with the exact sequence it expects. Assigning OnSetNewObject alone does not register the relay,
 * any other handler does, and destroying a relay removes it from the registry.
 */
#include "notify/vorn_mess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/vorn_object.h"
#include "notify_test_support.h"

namespace kyt::test {
namespace {

class VornMessTest : public ::testing::Test {
 protected:
  // Connects every event to the log, each entry naming the event, the number and the object.
  void ConnectAll() {
    // Builds a handler bound to one event name, so the handlers below differ only in the label
    // they log.
    auto log = [this](const char* event) {
      return [this, event](std::uint32_t msg, TVornObject* obj) { Log.push_back({event, msg, obj}); };
    };
    relay.OnIamInserted = log("OnIamInserted");
    relay.OnSobjDeleted = log("OnSobjDeleted");
    relay.OnDataChanged = log("OnDataChanged");
    relay.OnDataInc = log("OnDataInc");
    relay.OnSobjToBeDeleted = log("OnSobjToBeDeleted");
    relay.OnSObjNameChanged = log("OnSObjNameChanged");
    relay.OnSobjSubsdirty = log("OnSobjSubsdirty");
    relay.OnSObjExchanged = log("OnSObjExchanged");
    relay.OnSobjStatusChanged = log("OnSobjStatusChanged");
    relay.OnSetNewObject = log("OnSetNewObject");
    relay.OnGeneralMessage = log("OnGeneralMessage");
    // OnExchangeObject carries two objects and no number, so it logs two entries with number 0:
    // the new object first, then the old one under its own label, so tests can check both objects
    // and their order.
    relay.OnExchangeObject = [this](TVornObject* aNew, TVornObject* aOld) {
      Log.push_back({"OnExchangeObject", 0, aNew});
      Log.push_back({"OnExchangeObject/old", 0, aOld});
    };
  }

  struct Entry {
    std::string Event;
    std::uint32_t Msg;
    TVornObject* Obj;
    // Defaulted equality compares all three fields, so the vector comparisons below check event,
    // number and object pointer together.
    bool operator==(const Entry&) const = default;
  };

  // Declared in this order because each member is built from the one above it; reverse destruction
  // lets each one outlive what depends on it.
  TAppClosing closing;
  TListenerRegistry registry{closing};
  TVornMess relay{registry};
  TVornObject watched, other, replacement;
  std::vector<Entry> Log;
};

TEST_F(VornMessTest, CreatingRegistersNothingAndOnSetNewObjectAloneDoesNotRegister) {
  EXPECT_FALSE(relay.Registered());
  relay.OnSetNewObject = [](std::uint32_t, TVornObject*) {};
  EXPECT_FALSE(relay.Registered());
  EXPECT_EQ(registry.Count(), 0u);
  // Nothing is checked afterwards: with no listener registered, the broadcast only has to
  // complete.
  registry.BroadcastNotification(vnDataChanged, &watched, 0);  // nobody hears it
}

TEST_F(VornMessTest, AssigningAnyOtherHandlerRegistersAndDestructionUnregisters) {
  {
    // A second relay on the same registry, scoped so that its destructor runs before the count is
    // checked.
    TVornMess second(registry);
    second.OnSobjStatusChanged = [](std::uint32_t, TVornObject*) {};
    EXPECT_TRUE(second.Registered());
    EXPECT_TRUE(registry.IsRegistered(&second));
  }
  // The fixture's relay never got a handler, so a count of zero shows that the scoped relay
  // removed itself when it was destroyed.
  EXPECT_EQ(registry.Count(), 0u);
}

struct RouteCase {
  std::uint32_t msg;
  bool aboutWatched;
  const char* event;  // nullptr: no event
};

TEST_F(VornMessTest, EachNumberReachesItsEvent) {
  ConnectAll();
  relay.SetObject(&watched);
  // The first eight numbers reach their events even about other, which is not watched.
  // vnStatusBits, vnBeginUpdate and vnLastBroadcast reach OnGeneralMessage only when the message
  // is about the watched object. The number just below vnFirstBroadcast and the one just above
  // vnLastBroadcast reach nothing, which marks both ends of the accepted range.
  const std::vector<RouteCase> cases = {
      {vnDataChanged, false, "OnDataChanged"},  // whatever Watched is
      {vnDataInc, false, "OnDataInc"},
      {vnInserted, false, "OnIamInserted"},
      {vnSubDeleted, false, "OnSobjDeleted"},
      {vnToBeDeleted, false, "OnSobjToBeDeleted"},
      {vnNameChanged, false, "OnSObjNameChanged"},
      {vnSubsDirty, false, "OnSobjSubsdirty"},
      {vnStatusChanged, false, "OnSobjStatusChanged"},
      {vnStatusBits, true, "OnGeneralMessage"},
      {vnBeginUpdate, true, "OnGeneralMessage"},
      {vnLastBroadcast, true, "OnGeneralMessage"},
      {vnStatusBits, false, nullptr},  // general messages only about the watched object
      {vnFirstBroadcast - 1, true, nullptr},
      {vnLastBroadcast + 1, true, nullptr},
  };
  for (const auto& c : cases) {
    // Tags any failure with the number under test, because every case runs through this one loop
    // body.
    SCOPED_TRACE(c.msg);
    // Cleared for each case so that each comparison sees only the entries of that case.
    Log.clear();
    TVornObject* obj = c.aboutWatched ? &watched : &other;
    relay.HandleNotification(NotificationMessage(c.msg, obj, 0));
    if (c.event) {
      EXPECT_EQ(Log, (std::vector<Entry>{{c.event, c.msg, obj}}));
    } else {
      EXPECT_TRUE(Log.empty());
    }
  }
}

TEST_F(VornMessTest, ExchangingTheWatchedObjectFollowsTheReplacement) {
  ConnectAll();
  relay.SetObject(&watched);
  // The third argument carries the replacement's address as an integer; the log below shows that
  // the relay takes it as the new object.
  relay.HandleNotification(
      NotificationMessage(vnExchanged, &watched, reinterpret_cast<std::intptr_t>(&replacement)));
  // Expected order: the exchange event for the old object, then the new/old pair, then
  // OnSetNewObject once the relay has switched to the replacement.
  EXPECT_EQ(Log, (std::vector<Entry>{{"OnSObjExchanged", vnExchanged, &watched},
                                     {"OnExchangeObject", 0, &replacement},
                                     {"OnExchangeObject/old", 0, &watched},
                                     {"OnSetNewObject", 0, &replacement}}));
  EXPECT_EQ(relay.Watched(), &replacement);

  // Status records now count for the new object only.
  Log.clear();
  // Once watching has moved, a status message about the old object no longer counts as one about
  // the watched object, so it is dropped.
  relay.HandleNotification(StatusBitsMessage(&watched, 1, 0));
  EXPECT_TRUE(Log.empty());
  relay.HandleNotification(StatusBitsMessage(&replacement, 1, 0));
  EXPECT_EQ(Log, (std::vector<Entry>{{"OnGeneralMessage", vnStatusBits, &replacement}}));
}

TEST_F(VornMessTest, ExchangingAnotherObjectLeavesWatchedAlone) {
  ConnectAll();
  relay.SetObject(&watched);
  relay.HandleNotification(NotificationMessage(vnExchanged, &other, reinterpret_cast<std::intptr_t>(&replacement)));
  EXPECT_EQ(relay.Watched(), &watched);
  // The exchange event and both OnExchangeObject entries still fire for an object that is not
  // watched; only the switch, and with it OnSetNewObject, is missing.
  EXPECT_EQ(Log.size(), 3u);  // no OnSetNewObject
}

TEST_F(VornMessTest, WithoutAWatchedObjectGeneralMessagesWithoutObjectArrive) {
  ConnectAll();
  relay.HandleNotification(NotificationMessage(vnEndUpdate, nullptr, 0));
  EXPECT_EQ(Log, (std::vector<Entry>{{"OnGeneralMessage", vnEndUpdate, nullptr}}));
}

TEST_F(VornMessTest, EventsWithoutHandlerAreSkipped) {
  relay.OnDataChanged = [this](std::uint32_t msg, TVornObject* obj) { Log.push_back({"OnDataChanged", msg, obj}); };
  // vnInserted belongs to OnIamInserted, which is unset here. The call must return without
  // throwing and must not call the one handler that is set.
  EXPECT_NO_THROW(relay.HandleNotification(NotificationMessage(vnInserted, &other, 0)));
  EXPECT_TRUE(Log.empty());
}

TEST_F(VornMessTest, RegisteredRelayHearsBroadcasts) {
  // Assigning this handler is what registers the relay, so the broadcast below reaches it.
  relay.OnDataChanged = [this](std::uint32_t msg, TVornObject* obj) { Log.push_back({"OnDataChanged", msg, obj}); };
  registry.BroadcastNotification(vnDataChanged, &watched, FK_Word);
  EXPECT_EQ(Log, (std::vector<Entry>{{"OnDataChanged", vnDataChanged, &watched}}));
}

}  // namespace
}  // namespace kyt::test
