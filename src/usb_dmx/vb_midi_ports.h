#pragma once
// The USB DMX box's MIDI input and output as MIDI ports. They open no device of the system: opening
// and closing only set the open state; the output sends through the box, and the box hands its MIDI
// input to the input port on the main thread.
#include <functional>
#include <span>

#include "midi/midi_in_port.h"
#include "midi/midi_out_port.h"

namespace kyt {

class TVbox2;

class TVBMidiOut : public tMidiOutPort {
 public:
  using SendHandler = std::function<void(std::span<const std::uint8_t> command)>;

  TVbox2* Box() const { return box_; }
  void SetBox(TVbox2* box) { box_ = box; }

  bool IsSystemDevice() const override { return false; }
  // Both send only while the box is detected.
  void SendShort(std::uint32_t message, std::int32_t length) override;
  bool SendBytes(std::span<const std::uint8_t> bytes) override;
  bool SendLong(std::span<const std::uint8_t> bytes) override { return SendBytes(bytes); }
  // Told the MIDI bytes of every short message sent.
  SendHandler OnSend;

  // The name, the open state, and ", not detected" while the box is not.
  std::string GetCaption() override;

 protected:
  platform::MidiOpenError OpenDevice() override;
  void CloseDevice() override {}

 private:
  TVbox2* box_ = nullptr;  // owns or lists the port, and outlives it there
};

class TVBMidiIn : public tMidiInPort {
 public:
  TVbox2* Box() const { return box_; }
  void SetBox(TVbox2* box) { box_ = box; }

  bool IsSystemDevice() const override { return false; }
  std::string GetCaption() override;

 protected:
  platform::MidiOpenError OpenDevice() override;
  void CloseDevice() override;

 private:
  TVbox2* box_ = nullptr;  // owns or lists the port, and outlives it there
};

}  // namespace kyt
