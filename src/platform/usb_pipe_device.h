#pragma once
// One opened USB DMX box as its adapter uses it: commands go out on pipe 2, replies come back on
// pipe 1 and input DMX on pipes 3 and 5. Every transfer has a time-out, and a box that was pulled
// out (or a device that was closed) answers Gone, which the adapter treats differently from a box
// that is merely slow. Production uses libusb; tests use a fake box that speaks the protocol.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kyt::platform {

// The box's pipes that can be read.
enum class UsbInPipe : std::uint8_t {
  Replies = 1,  // hello, identity and MIDI replies
  InputA = 3,   // input batches of the first port pair
  InputB = 5,   // input batches of the second port pair
};

enum class UsbTransferStatus : std::uint8_t {
  Done,      // Length bytes moved
  TimedOut,  // nothing (or not all) moved before the time-out; the device is still there
  Gone,      // the device was unplugged or closed: no transfer will succeed again
  Failed,    // the transfer failed for another reason; a later one may succeed
};

struct UsbTransfer {
  UsbTransferStatus Status = UsbTransferStatus::Failed;
  std::size_t Length = 0;
  bool Done() const { return Status == UsbTransferStatus::Done; }
};

// Safe to call from several threads at once, Close included: a transfer racing with Close answers
// Gone.
class UsbPipeDevice {
 public:
  virtual ~UsbPipeDevice() = default;

  // Sends the bytes on pipe 2 as one transfer.
  virtual UsbTransfer Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) = 0;
  // Reads one transfer of at most buffer.size() bytes.
  virtual UsbTransfer Read(UsbInPipe pipe, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) = 0;
  // Gives the device back to the system; later transfers answer Gone. Calling it again does nothing.
  virtual void Close() = 0;
};

}  // namespace kyt::platform
