/*
 * Gives a networked object its time, passes send requests on to its device, looks up owners by
 * type and picks its picture. Time and type lookups walk the owner chain upward. Every field
 * change, sub-object insertion and removal ends in ConfigurationChanged, after the base class has
 * handled it.
 */
#include "network_object/vornnet_object.h"

#include "platform/clock.h"
#include "platform/host_info.h"

namespace kyt {
namespace {

constexpr double MillisecondsPerDay = 86'400'000.0;

}  // namespace

const platform::Clock* TVornnetObject::TimeSource() const {
  // Asked by every node on every tick: the object's own clock needs no cast.
  if (clock_) return clock_;
  // Walks upward from the owner: the nearest owner that is a network object with a clock wins, and
  // owners of other classes are passed over.
  for (const TVornObject* o = Owner(); o; o = o->Owner()) {
    const auto* networked = dynamic_cast<const TVornnetObject*>(o);
    if (networked && networked->clock_) return networked->clock_;
  }
  return nullptr;
}

double TVornnetObject::NowDays() const {
  const platform::Clock* clock = TimeSource();
  return clock ? DaysFromMs(clock->NowMs()) : 0.0;
}

// Example: 43,200,000 ms gives 0.5 days.
double TVornnetObject::DaysFromMs(std::int64_t ms) { return static_cast<double>(ms) / MillisecondsPerDay; }

bool TVornnetObject::SendToDevice(TVornObject* sender, std::uint16_t command, std::int32_t fieldId, TSFieldKind kind,
                                  std::span<const std::uint8_t> payload, std::uint32_t target) {
  TVornObject* device = Device();
  // A device that is this object refuses, since forwarding to itself would recurse without end.
  if (!device || device == this) return false;
  // The reference cast throws std::bad_cast when the device is not a network object.
  return dynamic_cast<TVornnetObject&>(*device).SendToDevice(sender, command, fieldId, kind, payload, target);
}

TVornObject* TVornnetObject::OwnerOfType(std::int32_t typeId) {
  // The walk starts at this object, so a matching type id of its own answers itself.
  for (TVornObject* o = this; o; o = o->Owner())
    if (o->TypeId() == typeId) return o;
  return nullptr;
}

bool TVornnetObject::WriteNetworkState(std::span<std::uint8_t>, std::size_t&) { return true; }

std::size_t TVornnetObject::ReadNetworkState(std::span<const std::uint8_t>, std::size_t) { return 0; }

std::int32_t TVornnetObject::GetImageIndex(std::int32_t, std::int32_t) { return NetworkImageIndex(TypeId()); }

std::string TVornnetObject::ComputerName() { return platform::ComputerName(); }

void TVornnetObject::Dispatch(TObjectMessage& message) {
  TRealTime::Dispatch(message);
  if (message.Msg == vmNetworkTick) Tick();
}

void TVornnetObject::FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) {
  TRealTime::FieldChanged(kind, fieldId, quiet);
  ConfigurationChanged();
}

void TVornnetObject::AfterInsertSub(TVornObject* object) {
  TRealTime::AfterInsertSub(object);
  ConfigurationChanged();
}

void TVornnetObject::AfterRemoveSub(TVornObject* object) {
  TRealTime::AfterRemoveSub(object);
  ConfigurationChanged();
}

TVornObject* TVornnetObject::IterateBeside(std::initializer_list<TVornObject*> objects, const IterateAction& action,
                                           bool stopOnTrue, int mode) {
  if (!(mode & (itChildren | 4))) return nullptr;
  // Each level shifts the mode down one place but keeps bit 4; for example, mode 6 becomes 3 | 4 =
  // 7.
  const int childMode = (mode >> 1) | (mode & 4);
  for (TVornObject* object : objects) {
    if (!object) continue;
    TVornObject* found = object->Iterate(action, stopOnTrue, childMode);
    // Without stopOnTrue every object is walked and none is answered.
    if (stopOnTrue && found) return found;
  }
  return nullptr;
}

std::string FullName(TVornObject& object) {
  const std::string device = object.DeviceName();
  // Example: device name "D1" and name "Lamp" give "D1\Lamp"; an empty device name gives "Lamp".
  return device.empty() ? object.GetName() : device + "\\" + object.GetName();
}

std::int32_t NetworkImageIndex(std::int32_t typeId) {
  switch (typeId) {
    case 318: return 0;   // TDmxEtherOutputs
    case 409: return 45;  // TVbox2
    case 603:             // TKytBox
    case 604: return 50;  // TKytBoxes
    default: return -1;
  }
}

}  // namespace kyt
