// The network object: the clock its owner chain provides, names by which links are stored, pictures,
// and the hooks it calls.
#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

class THookCounter : public TVornnetObject {
 public:
  int Ticks = 0;
  int ConfigurationChanges = 0;
  void Tick() override { ++Ticks; }
  void ConfigurationChanged() override { ++ConfigurationChanges; }
};

// A device: names the objects below it.
class TDevice : public TVornnetObject {
 public:
  TVornObject* Device() override { return this; }
};

using VornnetObjectTest = ConnectionTest;

TEST_F(VornnetObjectTest, ObjectsMadeUnderARootReadItsClock) {
  Owned<TTestConnection> root = Make<TTestConnection>("Nodes");
  root->EnsureSubObjects();
  auto* node = Create<TTestConnection>();  // as made from a received datagram: no clock of its own
  root->AddSub(node, false);
  node->CreateOutArea(1, 0);
  clock.Advance(90'000);
  EXPECT_EQ(node->TimeSource(), &clock);
  EXPECT_EQ(node->OutArea()->Block(0)->TimeSource(), &clock);
  EXPECT_DOUBLE_EQ(node->NowDays(), 1'090'000 / 86'400'000.0);
}

TEST_F(VornnetObjectTest, WithoutAClockAnywhereTimeStandsAtZero) {
  Owned<TTestConnection> lone = MakeOwned<TTestConnection>();
  clock.Advance(90'000);
  EXPECT_EQ(lone->TimeSource(), nullptr);
  EXPECT_EQ(lone->NowDays(), 0.0);
  // Given a clock later, the object reads it.
  lone->SetClock(&clock);
  EXPECT_DOUBLE_EQ(lone->NowDays(), 1'090'000 / 86'400'000.0);
}

TEST_F(VornnetObjectTest, FullNameJoinsDeviceAndName) {
  Owned<TDevice> device = Make<TDevice>("Box 7");
  device->EnsureSubObjects();
  auto* port = Create<TTestConnection>();
  port->SetName("Port 2");
  device->AddSub(port, false);
  EXPECT_EQ(FullName(*port), "Box 7\\Port 2");
  Owned<TTestConnection> lone = Make<TTestConnection>("Alone");
  EXPECT_EQ(FullName(*lone), "Alone");
}

TEST_F(VornnetObjectTest, PicturesByTypeId) {
  const std::pair<std::int32_t, std::int32_t> pictures[] = {
      {318, 0}, {409, 45}, {603, 50}, {604, 50}, {401, -1}, {0, -1}};
  for (const auto& [typeId, picture] : pictures) EXPECT_EQ(NetworkImageIndex(typeId), picture) << typeId;
}

TEST_F(VornnetObjectTest, NetworkTickCallsTickAndChangesCallConfigurationChanged) {
  Owned<THookCounter> object = MakeOwned<THookCounter>();
  TObjectMessage tick{vmNetworkTick};
  object->Dispatch(tick);
  EXPECT_EQ(object->Ticks, 1);

  object->EnsureSubObjects();
  auto* child = Create<TProbe>();
  object->AddSub(child, false);
  object->DeleteSub(child, false);
  object->SetName("Renamed");
  EXPECT_EQ(object->ConfigurationChanges, 3);
}

TEST_F(VornnetObjectTest, NetworkStateOfTheBaseIsEmpty) {
  Owned<TVornnetObject> object = MakeOwned<TVornnetObject>();
  std::uint8_t buffer[8] = {};
  std::size_t position = 3;
  EXPECT_TRUE(object->WriteNetworkState(buffer, position));
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(object->ReadNetworkState(buffer, 0), 0u);
}

}  // namespace
}  // namespace kyt::test
