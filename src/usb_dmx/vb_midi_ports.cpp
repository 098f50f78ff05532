/*
 * Implements the MIDI ports that run through a USB DMX box rather than a system device. Both
 * captions show the port name, its open state and whether the box is detected. The output turns
 * short messages into bytes and sends them through the box. The input only tells the box whether
 * it is open, which decides whether the box polls for MIDI input.
 */
#include "usb_dmx/vb_midi_ports.h"

#include <array>

#include "usb_dmx/vbox2.h"

namespace kyt {
namespace {

// A port without a box, or whose box is disabled, counts as not detected.
bool BoxDetected(const TVbox2* box) { return box && box->IsEnabled(); }

std::string PortCaption(tCustomMidiPort& port, const TVbox2* box) {
  std::string caption = port.GetName();
  if (port.OpenState() > 0) caption += " Port Open " + std::to_string(port.OpenState());
  if (!BoxDetected(box)) caption += ", not detected";
  return caption;
}

}  // namespace

void TVBMidiOut::SendShort(std::uint32_t message, std::int32_t length) {
  if (!BoxDetected(box_) || length <= 0) return;
  std::array<std::uint8_t, 4> bytes{};
  // The message is packed low byte first: 0x00403C90 with length 3 gives 90 3C 40. A length above
  // 4 is cut to 4.
  const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(length), bytes.size());
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(message >> (8 * i));
  const auto sent = std::span<const std::uint8_t>(bytes).first(count);
  box_->SendMidi(sent);
  if (OnSend) OnSend(sent);
}

bool TVBMidiOut::SendBytes(std::span<const std::uint8_t> bytes) {
  return BoxDetected(box_) && box_->SendMidi(bytes);
}

std::string TVBMidiOut::GetCaption() { return PortCaption(*this, box_); }

platform::MidiOpenError TVBMidiOut::OpenDevice() {
  SetOpenState(1);
  return platform::MidiOpenError::None;
}

std::string TVBMidiIn::GetCaption() { return PortCaption(*this, box_); }

// Opening only records the open state and lets the box start polling its MIDI input.
platform::MidiOpenError TVBMidiIn::OpenDevice() {
  SetOpenState(1);
  if (box_) box_->SetMidiInputOpen(true);
  return platform::MidiOpenError::None;
}

void TVBMidiIn::CloseDevice() {
  if (box_) box_->SetMidiInputOpen(false);
}

}  // namespace kyt
