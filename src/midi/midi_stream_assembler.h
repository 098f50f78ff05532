#pragma once
// Cuts a MIDI byte stream that arrives in pieces of any size (a USB box's input) into messages: a
// status byte ends the message before it, a complete control change goes at once at the end of a
// piece, and data bytes after a finished message reuse its status (running status). A message
// longer than the buffer is cut to the buffer's size.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace kyt {

class TMidiStreamAssembler {
 public:
  static constexpr std::size_t Capacity = 1024;
  using MessageHandler = std::function<void(std::span<const std::uint8_t> message)>;

  explicit TMidiStreamAssembler(MessageHandler handler) : handler_(std::move(handler)) {}

  void Feed(std::span<const std::uint8_t> bytes);
  // Forgets the pending bytes and the last status.
  void Reset();

  std::size_t Pending() const { return pending_; }
  std::uint8_t LastStatus() const { return lastStatus_; }

 private:
  void HandOver();

  MessageHandler handler_;
  std::array<std::uint8_t, Capacity> buffer_{};
  std::size_t pending_ = 0;
  std::uint8_t lastStatus_ = 0;
};

}  // namespace kyt
