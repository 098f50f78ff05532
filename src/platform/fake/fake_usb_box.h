#pragma once
// A USB DMX box in memory for tests and benchmarks: it answers the box's pipe protocol as the
// hardware does (hello with its identity, input batches with levels, MIDI replies), records what it
// is sent, and can be pulled out and plugged in again. Each Open is one device handle on it; the
// handles are safe to use from several threads.
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/usb_pipe_device.h"

namespace kyt::platform {

class FakeUsbBox {
 public:
  struct Identity {
    std::uint16_t ManufacturerId = 0;
    std::uint16_t ProductId = 0;
    std::uint16_t Revision = 0;
    std::array<std::uint32_t, 2> Serial{};
    std::string Name;
    // Where input batches arrive: with four ports, ports 1-2 on pipe 3 and 3-4 on pipe 5; with two,
    // port 1 on pipe 3 and port 2 on pipe 5.
    bool TwoPorts = false;
  };
  using Universe = std::array<std::uint8_t, 512>;
  using Command = std::vector<std::uint8_t>;

  explicit FakeUsbBox(Identity identity);
  ~FakeUsbBox();
  FakeUsbBox(const FakeUsbBox&) = delete;
  FakeUsbBox& operator=(const FakeUsbBox&) = delete;

  // A new handle; a handle opened while the box is pulled out answers Gone.
  std::unique_ptr<UsbPipeDevice> Open();

  // ---- behaviour ----
  // Off: hello commands go unanswered.
  void SetAnswersHello(bool on);
  // The slots and level byte the box reports for an input port (0-based).
  void SetInput(std::uint8_t port, const Universe& slots, std::uint8_t level);
  // Input batches start with this many records out of step (first slot past 0); the records that
  // no longer fit in the batch follow as transfers of one record each.
  void SetOutOfStepRecords(std::uint8_t count);
  // A MIDI reply (type 8) with the bytes, waiting on pipe 1.
  void QueueMidi(const std::vector<std::uint8_t>& bytes);
  // Pulls the box out: transfers in progress and later ones answer Gone.
  void Unplug();
  void Plug();

  // ---- what it was sent ----
  // How many commands of the type (their first byte) arrived.
  std::size_t CountOf(std::uint8_t type) const;
  // The last command of the type; empty when none arrived.
  Command LastOf(std::uint8_t type) const;
  // Waits until `count` commands of the type have arrived; false after the time-out.
  bool WaitForCount(std::uint8_t type, std::size_t count, std::chrono::milliseconds timeout) const;
  // How many handles were closed (each counts once, however often Close is called).
  int Closes() const;

 private:
  class Handle;
  struct State;

  std::shared_ptr<State> state_;
};

}  // namespace kyt::platform
