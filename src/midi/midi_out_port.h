#pragma once
// A MIDI output device as a port: sends short and long messages and, whenever its time changes,
// the full time code as eight quarter-frame messages. On the owner's network tick it follows the
// time of a MIDI port chosen as its time code source.
#include <memory>

#include "midi/custom_midi_port.h"

namespace kyt {

class tMidiOutPort : public tCustomMidiPort {
 public:
  tMidiOutPort();
  ~tMidiOutPort() override;

  // Only while the device is open; the length comes from the status byte.
  void SendShort(std::uint32_t message, std::int32_t length) override;
  // False while the device is closed.
  bool SendLong(std::span<const std::uint8_t> bytes) override;
  // The eight quarter-frame messages of the time code (only while open). The hours are the hour
  // override while the port follows a time code source with its hour option on.
  void SendFullTimeCode();
  void Tick() override;

 protected:
  platform::MidiOpenError OpenDevice() override;
  void CloseDevice() override;
  void TimeChanged() override;

 private:
  std::unique_ptr<platform::MidiOutput> output_;
};

}  // namespace kyt
