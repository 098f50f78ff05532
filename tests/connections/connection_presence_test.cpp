// Online, receiving and active state of a connection, the time-out check on the owner's tick, the
// messages a connection answers, and the window and extra object it keeps.
#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

// Counts BringToFront calls, so tests can tell a window query from actually raising the window.
class TRecordingWindow : public TConnectionWindow {
 public:
  int Raised = 0;
  void BringToFront() override { ++Raised; }
};

// Counts the destruction of its instances.
class TCountedProbe : public TProbe {
 public:
  // Keeps a reference to the caller's counter, which must outlive the probe.
  explicit TCountedProbe(int& destroyed) : destroyed_(destroyed) {}
  ~TCountedProbe() override { ++destroyed_; }

 private:
  int& destroyed_;
};

// A connection with an extra object of its own, which holds two probes.
class TConnectionWithExtra : public TConnection {
 public:
  // The extra object is itself a counted probe holding two more probes. EnsureSubObjects runs
  // before the first AddSub.
  explicit TConnectionWithExtra(int& destroyed) : extra_(Create<TCountedProbe>(destroyed)) {
    extra_->EnsureSubObjects();
    extra_->AddSub(Create<TCountedProbe>(destroyed), false);
    extra_->AddSub(Create<TCountedProbe>(destroyed), false);
  }
  // Only a raw pointer is kept. TheExtraObjectGoesWithItsConnection checks that freeing the
  // connection destroys this object and its sub-objects.
  TVornObject* ExtraObject() override { return extra_; }

 private:
  TVornObject* extra_;
};

class ConnectionPresenceTest : public ConnectionTest {
 protected:
  void SetUp() override {
    // Each OnChange call adds one to changes, which the tests compare against expected counts.
    connection = Make<TTestConnection>("Link");
    connection->OnChange = [this](TConnection&) { ++changes; };
  }

  void Tick() {
    // An owner-tick message is what triggers the time-out and activity checks.
    TObjectMessage tick{vmOwnerTick};
    connection->Dispatch(tick);
  }

  int changes = 0;
  Owned<TTestConnection> connection;
};

struct TimeoutCase {
  const char* Name;
  std::uint16_t TimeoutSeconds;
  // Milliseconds the fake clock is advanced after SetReceiving stamped the last reception.
  std::int64_t SilenceMs;  // since the last reception, which also was the last sighting
  bool Online;
  bool Receiving;
  int Changes;             // OnChange calls made by the tick
};

// Silence is rounded to whole seconds and goes offline only when it exceeds the time-out: 5499 ms
// rounds to 5 and stays, 5500 ms rounds to 6 and drops. With a time-out of 0 the connection never
// goes offline, and receiving falls back at 2000 ms without an OnChange call.
TEST_F(ConnectionPresenceTest, TimeoutCheckOnTick) {
  const TimeoutCase cases[] = {
      {"silence within the time-out keeps everything", 5, 5'000, true, true, 0},
      {"whole seconds are rounded: 5.4 s is still 5", 5, 5'499, true, true, 0},
      {"5.5 s rounds to 6 and exceeds the time-out", 5, 5'500, false, false, 1},
      {"6 s without a sighting sets offline once", 5, 6'000, false, false, 1},
      {"no time-out: receiving holds below 2 s", 0, 1'999, true, true, 0},
      {"no time-out: receiving falls back at 2 s, online stays", 0, 2'000, true, false, 0},
      {"no time-out: long silence never sets offline", 0, 600'000, true, false, 0},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh connection per case. The shared clock keeps running, but only the advance after
    // SetReceiving counts, since that call stamps the current time.
    SetUp();
    connection->SetTimeout(c.TimeoutSeconds);
    connection->SetReceiving(true);
    // SetReceiving also sets online and fires OnChange, so the count is reset before the tick.
    changes = 0;
    clock.Advance(c.SilenceMs);
    Tick();
    EXPECT_EQ(connection->Online(), c.Online);
    EXPECT_EQ(connection->Receiving(), c.Receiving);
    EXPECT_EQ(changes, c.Changes);
  }
}

TEST_F(ConnectionPresenceTest, SightingsKeepTheConnectionOnline) {
  connection->SetTimeout(5);
  // Sightings every 4 s stay under the 5 s time-out.
  for (int second = 0; second < 20; ++second) {
    connection->SetOnline(true);
    clock.Advance(4'000);
    Tick();
  }
  EXPECT_TRUE(connection->Online());
  // Repeating SetOnline(true) while already online calls OnChange no more.
  EXPECT_EQ(changes, 1);  // only the first sighting changed anything
}

TEST_F(ConnectionPresenceTest, SetOnlineStampsLastSeenAndAutoActivates) {
  connection->SetAutoActivate(true);
  clock.Advance(1'234);
  connection->SetOnline(true);
  // LastSeen is kept in days, on the same scale as NowDays.
  EXPECT_DOUBLE_EQ(connection->LastSeen(), connection->NowDays());
  EXPECT_TRUE(connection->Active());
  // Coming online and switching itself active count as a single OnChange call.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(connection->HasFlag(ofRealtimeDirty));
}

TEST_F(ConnectionPresenceTest, GoingOfflineWhileActiveSwitchesActiveOffAndOn) {
  connection->SetActive(true);
  connection->SetOnline(true);
  recorder.Clear();
  connection->SetOnline(false);
  EXPECT_TRUE(connection->Active());
  // Active is switched off and back on, two data-change notifications, and ends up true.
  EXPECT_EQ(recorder.Count(vnDataChanged), 2u);
  // Already offline: nothing is toggled again.
  recorder.Clear();
  connection->SetOnline(false);
  EXPECT_EQ(recorder.Count(vnDataChanged), 0u);
}

TEST_F(ConnectionPresenceTest, ReceivingImpliesOnlineAndStampsLastReceived) {
  clock.Advance(500);
  connection->SetReceiving(true);
  EXPECT_TRUE(connection->Online());
  EXPECT_TRUE(connection->Receiving());
  EXPECT_DOUBLE_EQ(connection->LastReceived(), connection->NowDays());
}

TEST_F(ConnectionPresenceTest, OfflineMessageNeedsItsCodeAndClearsReceiving) {
  connection->SetReceiving(true);
  // A set-offline message with any other parameter is ignored. Only vmSetOfflineCode takes the
  // connection offline.
  TObjectMessage other{vmSetOffline, 7};
  connection->Dispatch(other);
  EXPECT_TRUE(connection->Online());
  TObjectMessage offline{vmSetOffline, vmSetOfflineCode};
  connection->Dispatch(offline);
  EXPECT_FALSE(connection->Online());
  EXPECT_FALSE(connection->Receiving());
  // One change from SetReceiving and one from going offline.
  EXPECT_EQ(changes, 2);
}

TEST_F(ConnectionPresenceTest, ActivityIsAnnouncedOnTicksWhileOnlineWhenAsked) {
  connection->SetOnline(true);
  Tick();
  // Activity is announced only once activity flags are set, and only while online.
  EXPECT_EQ(recorder.Count(vnConnectionActivity), 0u);
  connection->SetActivityFlags(1);
  Tick();
  EXPECT_EQ(recorder.Count(vnConnectionActivity), 1u);
  connection->SetOnline(false);
  Tick();
  EXPECT_EQ(recorder.Count(vnConnectionActivity), 1u);
}

TEST_F(ConnectionPresenceTest, EnabledStateIsStatusBitOne) {
  recorder.Clear();
  connection->SetEnabled(true);
  EXPECT_TRUE(connection->IsEnabled());
  // Enabling sets ConnectionEnabled alone in the status word. Enabling again changes nothing.
  EXPECT_EQ(connection->StatusWord(), ConnectionEnabled);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(recorder.Count(vnDataChanged), 1u);
  connection->SetEnabled(true);
  EXPECT_EQ(changes, 1);
}

TEST_F(ConnectionPresenceTest, ActivityLevelStaysWithinZeroToFive) {
  // Raising and lowering saturate at 5 and at 0.
  for (int i = 0; i < 8; ++i) connection->RaiseActivity();
  EXPECT_EQ(connection->ActivityLevel(), 5);
  for (int i = 0; i < 8; ++i) connection->LowerActivity();
  EXPECT_EQ(connection->ActivityLevel(), 0);
}

TEST_F(ConnectionPresenceTest, OfflinePictureFollowsTheOnlinePicture) {
  Owned<TPicturedConnection> pictured = Make<TPicturedConnection>();
  pictured->SetShowOnlineInImage(true);
  // With online shown in the picture, index 1 stands for offline and 0 for online.
  EXPECT_EQ(pictured->GetImageIndex(0, 0), 1);
  pictured->SetOnline(true);
  EXPECT_EQ(pictured->GetImageIndex(0, 0), 0);
  // A class without a picture keeps none, online or not.
  connection->SetShowOnlineInImage(true);
  EXPECT_EQ(connection->GetImageIndex(0, 0), -1);
}

TEST_F(ConnectionPresenceTest, StateIndexFollowsTheOutArea) {
  // -1 while there is no out area.
  EXPECT_EQ(connection->GetStateIndex(), -1);
  connection->CreateOutArea(2, 0);
  EXPECT_EQ(connection->GetStateIndex(), 1);  // fresh blocks are neither idle nor receiving
  connection->OutArea()->Block(1)->SetEnabled(true);
  // An enabled block updated with status 3 makes the state index 3.
  connection->OutArea()->Block(1)->UpdateStatus(3);
  EXPECT_EQ(connection->GetStateIndex(), 3);
}

TEST_F(ConnectionPresenceTest, UniverseQueriesOfTheBase) {
  std::int32_t lowest = -1, highest = -1, other = -1;
  // The base class's answers: (1, 255) succeeds with 0 to 255, (2, 256) fails with 3 in the last
  // argument, and (0, -1) fails.
  EXPECT_TRUE(connection->UniverseRange(1, 255, lowest, highest, other));
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(highest, 255);
  EXPECT_EQ(other, 0);
  EXPECT_FALSE(connection->UniverseRange(2, 256, lowest, highest, other));
  EXPECT_EQ(other, 3);
  EXPECT_FALSE(connection->UniverseRange(0, -1, lowest, highest, other));
  EXPECT_EQ(connection->UniverseAddress(1, 17), 17);
  EXPECT_EQ(connection->AddressBase(), 0);
  // The base class has no peer address and shows a fixed placeholder.
  EXPECT_EQ(connection->PeerAddressText(), "**:**:**:**");
}

TEST_F(ConnectionPresenceTest, ShowOutputAndShowInputFollowTheAreas) {
  EXPECT_TRUE(connection->ContextMenuCaptions(1).empty());
  connection->CreateInArea(1, 1);
  // The captions cross over: an in area brings "Show Output", and an out area "Show Input".
  EXPECT_EQ(connection->ContextMenuCaptions(1), std::vector<std::string>{"Show Output"});
  connection->CreateOutArea(1, 0);
  EXPECT_EQ(connection->ContextMenuCaptions(4), (std::vector<std::string>{"Show Output", "Show Input"}));
  EXPECT_TRUE(connection->ContextMenuCaptions(3).empty());
}

// Keeps what it was asked to show.
class TRecordingWindows final : public TWindowFactory {
 public:
  bool HasEditor(TVornObject&) override { return false; }
  void OpenEditor(TVornObject&, int) override {}
  void Explore(TVornObject&) override {}
  void Track(TVornObject&) override {}
  // Records every object passed to ShowContent. The other window calls do nothing.
  void ShowContent(TVornObject& object) override { Shown.push_back(&object); }
  std::vector<TVornObject*> Shown;
};

TEST_F(ConnectionPresenceTest, ShowOutputAndShowInputShowTheBlocksOfTheirArea) {
  connection->CreateInArea(2, 1);
  connection->CreateOutArea(3, 0);
  TRecordingWindows windows;
  TMenuWindow menuWindow;
  menuWindow.Windows = &windows;
  // Builds the area menu and runs each item with the given caption.
  const auto choose = [&](const std::string& caption) {
    TVornMenuItems menu;
    connection->BuildMenu(&menuWindow, mkArea, {}, nullptr, 0, FK_Undefined, menu);
    for (TVornMenuItem& item : menu)
      if (item.Caption == caption) RunMenuItem(item);
  };
  choose("Show Input");
  const TDmxArea& out = *connection->OutArea();
  // "Show Input" shows every block of the out area, in order.
  EXPECT_EQ(windows.Shown, (std::vector<TVornObject*>{out.Block(0), out.Block(1), out.Block(2)}));
  windows.Shown.clear();
  choose("Show Output");
  EXPECT_EQ(windows.Shown, (std::vector<TVornObject*>{connection->InArea()->Block(0), connection->InArea()->Block(1)}));
}

TEST_F(ConnectionPresenceTest, SettingsGoThroughTheirFields) {
  connection->SetTimeCode(3);
  connection->SetTimeAsHour(true);
  connection->SetDenyRemoteAdmin(true);
  EXPECT_EQ(connection->GetFieldInt(FK_Byte, ConnField_TimeCode), 3);
  EXPECT_EQ(connection->GetFieldText(FK_Bool, ConnField_TimeAsHour), "On");
  EXPECT_TRUE(connection->DenyRemoteAdmin());
  // Each of the three setters notifies once. Setting an unchanged value below notifies nothing.
  EXPECT_EQ(recorder.Count(vnDataChanged), 3u);
  recorder.Clear();
  connection->SetTimeCode(3);
  EXPECT_EQ(recorder.Count(vnDataChanged), 0u);
}

TEST_F(ConnectionPresenceTest, LinksKeepTheFullNameOfTheLinkedObject) {
  Owned<TTestConnection> port = Make<TTestConnection>("Port 1");
  // Linking an object keeps both the object and its name.
  connection->SetMidiOutPort(port.get());
  EXPECT_EQ(connection->MidiOutPort(), port.get());
  EXPECT_EQ(connection->MidiOutName(), "Port 1");
  // A name set directly cannot be resolved here: the link is dropped and the name kept.
  connection->SetMidiOutName("Box\\Port 2");
  EXPECT_EQ(connection->MidiOutPort(), nullptr);
  EXPECT_EQ(connection->MidiOutName(), "Box\\Port 2");
}

TEST_F(ConnectionPresenceTest, ShowWindowBringsTheConnectionsWindowForward) {
  // Without a window, both the query (1) and the raise (0) return 0.
  EXPECT_EQ(connection->ShowWindow(1), 0);
  EXPECT_EQ(connection->ShowWindow(0), 0);
  TRecordingWindow window;
  connection->SetWindow(&window);
  EXPECT_EQ(connection->ShowWindow(1), 1);
  // ShowWindow(1) reports that a window exists without raising it. ShowWindow(0) raises it and
  // returns 1.
  EXPECT_EQ(window.Raised, 0);  // a query only asks
  EXPECT_EQ(connection->ShowWindow(0), 1);
  EXPECT_EQ(window.Raised, 1);
  connection->SetWindow(nullptr);
  EXPECT_EQ(connection->ShowWindow(0), 0);
  EXPECT_FALSE(connection->HasSetupFrame());

  // Adapters have no window of their own, whatever they are given.
  Owned<TTestAdapter> adapter = Make<TTestAdapter>("Adapter");
  // An adapter returns 0 either way and never raises the window it was given.
  adapter->SetWindow(&window);
  EXPECT_EQ(adapter->ShowWindow(1), 0);
  EXPECT_EQ(adapter->ShowWindow(0), 0);
  EXPECT_EQ(window.Raised, 1);
}

TEST_F(ConnectionPresenceTest, TheExtraObjectGoesWithItsConnection) {
  int destroyed = 0;
  auto* owner = Create<TConnectionWithExtra>(destroyed);
  ASSERT_EQ(owner->ExtraObject()->SubCount(), 2);
  TSobject::Free(owner);
  // Freeing the connection destroyed the extra probe and its two sub-probes: 3 in all.
  EXPECT_EQ(destroyed, 3);
}

}  // namespace
}  // namespace kyt::test
