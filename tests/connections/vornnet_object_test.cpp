// The network object: the clock its owner chain provides, names by which links are stored, pictures,
// and the hooks it calls.
#include <typeinfo>
#include <vector>

#include "connections/connection_test_support.h"

namespace kyt::test {
namespace {

// Tests the network object base through small subclasses: a hook counter, devices that send or do
// not send, and a plain-tree device. Objects are placed under owners with AddSub or AddWithId.
// Each test checks what the owner chain provides: the clock a sub-object reads, the device name in
// full names, the device that SendToDevice reaches, and the nearest owner of a type id. Time comes
// from the fixture's manual clock, in milliseconds from 1'000'000.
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
  // Returning itself makes this the device whose name prefixes its sub-objects' full names.
  TVornObject* Device() override { return this; }
};

// A device that records what its objects ask it to send.
class TSendingDevice : public TVornnetObject {
 public:
  // Holds every argument of a send; the payload is copied out of the span so it outlives the call.
  struct Request {
    TVornObject* Sender;
    std::uint16_t Command;
    std::int32_t FieldId;
    TSFieldKind Kind;
    std::vector<std::uint8_t> Payload;
    std::uint32_t Target;
  };
  std::vector<Request> Requests;
  TVornObject* Device() override { return this; }
  // Records the request and reports success, which becomes the caller's result.
  bool SendToDevice(TVornObject* sender, std::uint16_t command, std::int32_t fieldId, TSFieldKind kind,
                    std::span<const std::uint8_t> payload, std::uint32_t target) override {
    Requests.push_back({sender, command, fieldId, kind, {payload.begin(), payload.end()}, target});
    return true;
  }
};

// A device of the plain object tree, which cannot send.
class TPlainDevice : public TVornObject {
 public:
  TVornObject* Device() override { return this; }
};

using VornnetObjectTest = ConnectionTest;

// A sub-object made without a clock reads its root's clock, and so do the blocks of its areas.
TEST_F(VornnetObjectTest, ObjectsMadeUnderARootReadItsClock) {
  Owned<TTestConnection> root = Make<TTestConnection>("Nodes");
  root->EnsureSubObjects();
  auto* node = Create<TTestConnection>();  // as made from a received datagram: no clock of its own
  root->AddSub(node, false);
  node->CreateOutArea(1, 0);
  clock.Advance(90'000);
  EXPECT_EQ(node->TimeSource(), &clock);
  EXPECT_EQ(node->OutArea()->Block(0)->TimeSource(), &clock);
  // (1'000'000 + 90'000) ms divided by 86'400'000 ms per day is about 0.0126 days.
  EXPECT_DOUBLE_EQ(node->NowDays(), 1'090'000 / 86'400'000.0);
}

// With no clock anywhere in the chain, NowDays stays 0; a later SetClock takes effect at once.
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
  // Device name and object name are joined by a backslash; an object with no device gives just its
  // name.
  EXPECT_EQ(FullName(*port), "Box 7\\Port 2");
  Owned<TTestConnection> lone = Make<TTestConnection>("Alone");
  EXPECT_EQ(FullName(*lone), "Alone");
}

// 318, the id PicturedConnectionTypeId borrows, gives 0, and 603 and 604 share 50; ids without a
// picture, such as 401 and 0, give -1.
TEST_F(VornnetObjectTest, PicturesByTypeId) {
  const std::pair<std::int32_t, std::int32_t> pictures[] = {
      {318, 0}, {409, 45}, {603, 50}, {604, 50}, {401, -1}, {0, -1}};
  for (const auto& [typeId, picture] : pictures) EXPECT_EQ(NetworkImageIndex(typeId), picture) << typeId;
}

// vmNetworkTick reaches Tick once. Adding a sub-object, deleting it and renaming each call
// ConfigurationChanged, three calls in all.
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

// Writing stores nothing, leaves the position at 3 and succeeds; reading consumes 0 bytes.
TEST_F(VornnetObjectTest, NetworkStateOfTheBaseIsEmpty) {
  Owned<TVornnetObject> object = MakeOwned<TVornnetObject>();
  std::uint8_t buffer[8] = {};
  std::size_t position = 3;
  EXPECT_TRUE(object->WriteNetworkState(buffer, position));
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(object->ReadNetworkState(buffer, 0), 0u);
}

// The call made on the port reaches the owning device with all arguments unchanged.
TEST_F(VornnetObjectTest, SendToDeviceReachesTheDeviceWithEveryArgument) {
  Owned<TSendingDevice> device = MakeOwned<TSendingDevice>();
  device->EnsureSubObjects();
  auto* port = Create<TTestConnection>();
  device->AddSub(port, false);
  const std::uint8_t payload[] = {1, 2, 3};
  EXPECT_TRUE(port->SendToDevice(port, 7, 101, FK_Byte, payload, 0x0A000002));
  ASSERT_EQ(device->Requests.size(), 1u);
  const TSendingDevice::Request& request = device->Requests[0];
  EXPECT_EQ(request.Sender, port);
  EXPECT_EQ(request.Command, 7);
  EXPECT_EQ(request.FieldId, 101);
  EXPECT_EQ(request.Kind, FK_Byte);
  EXPECT_EQ(request.Payload, (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(request.Target, 0x0A000002u);
}

TEST_F(VornnetObjectTest, SendToDeviceWithoutADeviceThatSends) {
  Owned<TTestConnection> lone = MakeOwned<TTestConnection>();
  EXPECT_FALSE(lone->SendToDevice(lone.get(), 1, 0, FK_Undefined, {}, 0));
  // A device whose class sends nothing takes nothing, and does not ask itself again.
  Owned<TDevice> quiet = MakeOwned<TDevice>();
  EXPECT_FALSE(quiet->SendToDevice(quiet.get(), 1, 0, FK_Undefined, {}, 0));
  // A device outside the network objects cannot be asked at all.
  Owned<TPlainDevice> plain = MakeOwned<TPlainDevice>();
  plain->EnsureSubObjects();
  auto* port = Create<TTestConnection>();
  plain->AddSub(port, false);
  // The device is cast by reference to a network object, so a plain-tree device throws
  // std::bad_cast instead of giving false.
  EXPECT_THROW(port->SendToDevice(port, 1, 0, FK_Undefined, {}, 0), std::bad_cast);
}

// The search starts with the object itself and goes up; a type id absent from the chain gives
// nullptr.
TEST_F(VornnetObjectTest, OwnerOfTypeFindsTheNearestOfTheChain) {
  Owned<TIdRoot> root = MakeOwned<TIdRoot>();
  auto* connection = Create<TTestConnection>();
  root->AddWithId(connection, 5);
  EXPECT_EQ(connection->OwnerOfType(TestConnectionTypeId), connection);
  EXPECT_EQ(connection->OwnerOfType(IdRootTypeId), root.get());
  EXPECT_EQ(connection->OwnerOfType(TestAdapterTypeId), nullptr);
}

}  // namespace
}  // namespace kyt::test
