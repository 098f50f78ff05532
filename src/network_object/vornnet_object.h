#pragma once
// The real-time object that takes part in the system's network: it reports configuration changes
// through one hook, applies field and real-time records received from elsewhere, tells the time
// through the clock of its owner chain, and shows a picture chosen by its type id.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "model/real_time.h"

namespace kyt::platform {
class Clock;
class RegistryKey;
}  // namespace kyt::platform

namespace kyt {

inline constexpr std::int32_t VornnetObjectTypeId = 102;

class TVornnetObject : public TRealTime {
 public:
  // ---- time ----
  // Gives this object (and everything below it that has no clock of its own) the clock to read.
  // The program sets it on the roots it creates; objects made later under them, such as nodes
  // created from received datagrams, find it through their owner chain.
  void SetClock(const platform::Clock* clock) { clock_ = clock; }
  // The clock of this object or of its nearest owner that has one; none when none has.
  const platform::Clock* TimeSource() const;
  // The current time as a date-time value: days since the clock's origin. Without a clock in the
  // owner chain, time stands still at 0: whatever needs time passing is given a clock.
  double NowDays() const;

  // ---- network ----
  // Asks the object's device to send: which object asks, a command code, the field concerned with
  // its kind, the payload and a target address. The call goes to Device(), which must be a network
  // object (std::bad_cast otherwise); the device's class does the sending. Answers whether a device
  // took the request: false without a device, or when the device is this object and its class sends
  // nothing.
  virtual bool SendToDevice(TVornObject* sender, std::uint16_t command, std::int32_t fieldId, TSFieldKind kind,
                            std::span<const std::uint8_t> payload, std::uint32_t target);
  // Called when the object receives the network tick (0x844E); empty here.
  virtual void Tick() {}
  // Apply a stream of records received from elsewhere to objects found by unique id below this
  // object's root. A malformed record is skipped or ends the loop; nothing here throws.
  virtual void ApplyFieldRecords(std::span<const std::uint8_t> stream);
  virtual void ApplyRealtimeRecords(std::span<const std::uint8_t> stream);
  // Appends the object's compact network state at position, advancing it; false when it does not fit.
  // The base writes nothing.
  virtual bool WriteNetworkState(std::span<std::uint8_t> buffer, std::size_t& position);
  // Reads the state back from position and answers the number of bytes read; the base reads nothing.
  virtual std::size_t ReadNetworkState(std::span<const std::uint8_t> buffer, std::size_t position);

  // Called after every field change, sub-object insertion and removal; subclasses persist or send
  // their configuration from here.
  virtual void ConfigurationChanged() {}
  // Read and write values of a registry key that the caller has opened; empty here.
  virtual void LoadSettings(platform::RegistryKey&) {}
  virtual void SaveSettings(platform::RegistryKey&) {}

  // The nearest object of the owner chain, this object included, whose class has the type id; none
  // when no object of the chain has it.
  TVornObject* OwnerOfType(std::int32_t typeId);

  // ---- appearance ----
  // The picture of the object's type id in the network image list.
  std::int32_t GetImageIndex(std::int32_t a, std::int32_t b) override;
  // The computer's name; empty when the system does not tell.
  static std::string ComputerName();

  // ---- hooks of the configuration object ----
  void Dispatch(TObjectMessage& message) override;
  void FieldChanged(TSFieldKind kind, std::int32_t fieldId, bool quiet) override;
  void AfterInsertSub(TVornObject* object) override;
  void AfterRemoveSub(TVornObject* object) override;

 protected:
  // Continues a tree walk into objects kept beside the sub-object tree (a connection's areas, a
  // block's source list) as if they were further sub-objects; none entries are skipped.
  static TVornObject* IterateBeside(std::initializer_list<TVornObject*> objects, const IterateAction& action,
                                    bool stopOnTrue, int mode);

 private:
  const platform::Clock* clock_ = nullptr;
};

// The text by which links between objects are stored: the device name, "\" and the name when the
// object has a device name, otherwise its name.
std::string FullName(TVornObject& object);

// The picture index of a type id in the network image list; -1 for a type without one.
std::int32_t NetworkImageIndex(std::int32_t typeId);

}  // namespace kyt
