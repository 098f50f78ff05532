/*
 * Sends MIDI through an output device opened from the backend and turns time changes into time
 * code. TimeChanged calls SendFullTimeCode while the time is marked dirty, and each call sends the
 * eight quarter-frame pieces built by QuarterFrameData. Tick copies the time of a MIDI port used
 * as the time code source.
 */
#include "midi/midi_out_port.h"

#include <array>

namespace kyt {

tMidiOutPort::tMidiOutPort() { SetMidi(true); }

tMidiOutPort::~tMidiOutPort() = default;

platform::MidiOpenError tMidiOutPort::OpenDevice() {
  if (!Platform().Backend) return platform::MidiOpenError::Failed;
  platform::MidiOpened<platform::MidiOutput> opened = Platform().Backend->OpenOutput(DeviceId());
  // An open that raised an error is tried once more.
  if (opened.Error == platform::MidiOpenError::Failed) opened = Platform().Backend->OpenOutput(DeviceId());
  if (opened.Error != platform::MidiOpenError::None) {
    MarkRealtimeDirty();
    return opened.Error;
  }
  output_ = std::move(opened.Port);
  SetOpenState(1);
  return platform::MidiOpenError::None;
}

void tMidiOutPort::CloseDevice() { output_.reset(); }

void tMidiOutPort::SendShort(std::uint32_t message, std::int32_t) {
  if (!output_) return;
  // The low byte of message is the status and the next two are the data bytes. E.g. 0x00403C90
  // sends 90 3C 40, while a program change 0xC5 sends only its first two bytes.
  const std::array<std::uint8_t, 3> bytes{static_cast<std::uint8_t>(message), static_cast<std::uint8_t>(message >> 8),
                                          static_cast<std::uint8_t>(message >> 16)};
  output_->Send(std::span<const std::uint8_t>(bytes).first(MidiMessageLength(bytes[0])));
}

bool tMidiOutPort::SendLong(std::span<const std::uint8_t> bytes) {
  if (!output_) return false;
  const bool sent = output_->Send(bytes);
  SetReceiving(true);
  return sent;
}

void tMidiOutPort::SendFullTimeCode() {
  if (!IsOpen()) return;
  const std::uint8_t hours = TcSource() && TimeAsHour() ? HourOverride() : TimeCodeRecord().Hours();
  const std::array<std::uint8_t, MtcPieces> data = QuarterFrameData(TimeCodeRecord(), hours);
  std::array<std::uint8_t, 2 * MtcPieces> collected{};
  for (int piece = 0; piece < MtcPieces; ++piece) {
    const std::uint8_t value = data[static_cast<std::size_t>(piece)];
    // With a device, each piece goes out as its own two-byte message. Without one, the pairs are
    // collected and handed to SendBytes together once the eighth is in.
    if (output_) {
      SendShort(MtcQuarterFrameStatus | (static_cast<std::uint32_t>(value) << 8), 2);
    } else {
      collected[static_cast<std::size_t>(2 * piece)] = MtcQuarterFrameStatus;
      collected[static_cast<std::size_t>(2 * piece + 1)] = value;
      if (piece == MtcPieces - 1) SendBytes(collected);
    }
    SetReceiving(true);
  }
}

void tMidiOutPort::TimeChanged() {
  // The flag is cleared only after the time code went out, and the loop runs as long as TimeDirty
  // is found set again.
  while (TimeDirty()) {
    SendFullTimeCode();
    ClearTimeDirty();
  }
}

void tMidiOutPort::Tick() {
  // Only a source that is a MIDI port lends its time; any other kind of source leaves this port's
  // time as it is.
  if (const auto* source = dynamic_cast<const tCustomMidiPort*>(TcSource())) SetTimeMs(source->TimeMs());
}

}  // namespace kyt
