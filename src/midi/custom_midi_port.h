#pragma once
// A MIDI port: a connection that opens one input or output device, tracks MIDI time code and shows
// its open state or the reason it could not open in its caption. The device side is left to the
// input and output ports; input arrives here on the main thread, one message at a time.
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "connections/connection.h"
#include "midi/midi_platform.h"
#include "midi/midi_stream_assembler.h"
#include "midi/midi_time_code.h"
#include "model/errors.h"
#include "platform/midi_backend.h"

namespace kyt {

// Raised by an open request when the library raised an error while opening.
class EMidiOpenError : public EVornException {
 public:
  using EVornException::EVornException;
};

// OpenResult of an open that raised an error.
inline constexpr std::int32_t MidiOpenRaised = -1;

// The caption's text for an open result: empty for 0.
std::string MidiOpenErrorText(std::int32_t openResult);

class tCustomMidiPort : public TConnection {
 public:
  using MessageHandler = std::function<void(std::span<const std::uint8_t> message)>;

  tCustomMidiPort();
  ~tCustomMidiPort() override;

  void SetPlatform(const TMidiPlatform& platform) { platform_ = platform; }
  const TMidiPlatform& Platform() const { return platform_; }

  // Whether the port stands for one of the system's MIDI devices (the port lists refill those);
  // ports of other hardware that join a list answer false and are left alone.
  virtual bool IsSystemDevice() const { return true; }
  std::uint32_t DeviceId() const { return deviceId_; }
  void SetDeviceId(std::uint32_t id) { deviceId_ = id; }
  std::int32_t OpenResult() const { return openResult_; }
  std::int32_t OpenState() const { return openState_; }
  bool IsOpen() const { return openState_ > 0; }
  // Stores 1 for a positive value, else 0; unless the program is closing, a state that differs from
  // Online is taken over by Online, and the configuration is reported changed.
  void SetOpenState(std::int32_t state);

  // Opens the device unless the port is open; announces. When the library raised an error, raises
  // EMidiOpenError ("Error opening midiport <name> Code -1").
  void Open();
  // Closes the device; OpenResult back to 0; announces.
  void Close();

  // ---- time code ----
  std::uint32_t TimeMs() const { return timeMs_; }
  // A new time: encoded at the port's rate, marked unsent, activity raised; an output port sends it.
  void SetTimeMs(std::uint32_t ms);
  const TMidiTimeCode& TimeCodeRecord() const { return timeCode_; }
  bool TimeDirty() const { return timeDirty_; }
  std::uint8_t HourOverride() const { return hourOverride_; }
  void SetHourOverride(std::uint8_t hours) { hourOverride_ = hours; }
  std::string TimeText() const { return TimeCodeText(timeCode_); }
  // Called on the main thread with every message received.
  MessageHandler OnMidiMessage;

  // ---- output ----
  // A short message packed into 32 bits, first byte lowest; the length comes from its status.
  virtual void SendShort(std::uint32_t message, std::int32_t length);
  virtual bool SendLong(std::span<const std::uint8_t> bytes);
  virtual bool SendBytes(std::span<const std::uint8_t> bytes);

  // ---- input, on the main thread ----
  // One received message: receiving, quarter-frame time code, then OnMidiMessage. Cut to the input
  // buffer's size.
  void HandleMessage(std::span<const std::uint8_t> message);
  // A stream of bytes in pieces of any size, cut into messages (only while open).
  void AssembleBytes(std::span<const std::uint8_t> bytes);

  // ---- connection and object ----
  void ApplySetting(std::int32_t code, const TSettingValue& value) override;
  std::string GetCaption() override;
  std::int32_t GetStateIndex() override;
  std::string GetFieldText(TSFieldKind kind, std::int32_t fieldId, std::int32_t a, std::int32_t number) override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  // Menu kind 1: "Open" while closed, "Close" while open.
  void BuildMenu(TMenuWindow* window, int kind, const TMenuContext& context, TVornObject* target,
                 std::int32_t fieldId, TSFieldKind fieldKind, TVornMenuItems& menu, int depth = 0) override;
  void HandleMenuCommand(TVornMenuItem& item) override;
  // The unique id and the time code record, 8 bytes, while there is activity to report.
  bool WriteNetworkState(std::span<std::uint8_t> buffer, std::size_t& position) override;
  std::size_t ReadNetworkState(std::span<const std::uint8_t> buffer, std::size_t position) override;
  // "Port Open": true opens, false closes.
  void LoadSettings(platform::RegistryKey& key) override;
  void SaveSettings(platform::RegistryKey& key) override;
  void BeforeDestruction() override;

  static constexpr std::size_t InputBufferSize = 1024;

 protected:
  bool Closing() const;
  // Opens the device and, on success, sets the open state; answers the result.
  virtual platform::MidiOpenError OpenDevice() = 0;
  virtual void CloseDevice() = 0;
  // Called after the time changed; an output port sends it.
  virtual void TimeChanged() {}
  void ClearTimeDirty() { timeDirty_ = false; }

 private:
  TMidiPlatform platform_;
  std::uint32_t deviceId_ = 0;
  std::int32_t openResult_ = 0;
  std::uint32_t timeMs_ = 0;
  std::uint8_t hourOverride_ = 0;
  TMidiTimeCode timeCode_;
  bool timeDirty_ = false;
  bool opening_ = false;
  std::int32_t openState_ = 0;
  TMidiStreamAssembler assembler_;
};

}  // namespace kyt
