/*
 * Splits a MIDI byte stream into messages for the handler given at construction. buffer_, pending_
 * and lastStatus_ carry over from one Feed to the next.
 */
#include "midi_stream_assembler.h"

namespace kyt {
namespace {

constexpr std::uint8_t StatusBit = 0x80;
constexpr std::uint8_t ControlChange = 0xB0;
constexpr std::size_t ControlChangeLength = 3;

// Channel messages may be continued by data bytes alone; system messages may not.
bool AllowsRunningStatus(std::uint8_t status) { return status >= 0x80 && status < 0xF0; }

}  // namespace

void TMidiStreamAssembler::Feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) {
    if (byte & StatusBit) {
      if (pending_ > 0) HandOver();
      lastStatus_ = byte;
    } else if (pending_ == 0 && AllowsRunningStatus(lastStatus_)) {
      buffer_[pending_++] = lastStatus_;
    }
    if (pending_ < buffer_.size()) buffer_[pending_++] = byte;
  }
  // Other messages wait for the next status byte.
  if ((lastStatus_ & 0xF0) == ControlChange && pending_ == ControlChangeLength) HandOver();
}

void TMidiStreamAssembler::HandOver() {
  const std::size_t length = pending_;
  pending_ = 0;
  if (handler_) handler_(std::span<const std::uint8_t>(buffer_.data(), length));
}

void TMidiStreamAssembler::Reset() {
  pending_ = 0;
  lastStatus_ = 0;
}

}  // namespace kyt
