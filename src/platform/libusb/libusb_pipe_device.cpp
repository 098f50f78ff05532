/*
 * Carries bulk transfers to and from a claimed USB DMX box through libusb. Writes go to the
 * command endpoint and reads to the IN endpoint that the pipe selects, all through one Transfer
 * helper. A shared mutex lets transfers run together while Close waits for them all and then
 * releases the handle, after which every transfer reports the device gone.
 */
#include <algorithm>
#include <climits>
#include <mutex>
#include <shared_mutex>

#include "platform/libusb/libusb_context.h"
#include "platform/usb_pipe_device.h"

namespace kyt::platform {
namespace {

constexpr unsigned char CommandEndpoint = 0x02;
constexpr unsigned char InEndpointFlag = 0x80;

// Only success, time-out and a vanished device are told apart; every other libusb error is Failed.
UsbTransferStatus StatusOf(int result) {
  switch (result) {
    case LIBUSB_SUCCESS:
      return UsbTransferStatus::Done;
    case LIBUSB_ERROR_TIMEOUT:
      return UsbTransferStatus::TimedOut;
    case LIBUSB_ERROR_NO_DEVICE:
      return UsbTransferStatus::Gone;
    default:
      return UsbTransferStatus::Failed;
  }
}

// Example: 0 ms or a negative count becomes 1 ms, and a count above INT_MAX becomes INT_MAX.
unsigned int TimeoutMs(std::chrono::milliseconds timeout) {
  // libusb reads 0 as "wait for ever"; a time-out always ends.
  return static_cast<unsigned int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, INT_MAX));
}

class LibUsbPipeDevice final : public UsbPipeDevice {
 public:
  LibUsbPipeDevice(std::shared_ptr<LibUsbContext> context, libusb_device_handle* handle)
      : context_(std::move(context)), handle_(handle) {}
  ~LibUsbPipeDevice() override { Close(); }

  UsbTransfer Write(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout) override {
    // libusb takes the buffer as writable, though an OUT transfer only reads it.
    return Transfer(CommandEndpoint, const_cast<std::uint8_t*>(bytes.data()), bytes.size(), timeout);
  }

  UsbTransfer Read(UsbInPipe pipe, std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) override {
    // The flag marks an IN endpoint; a pipe value of 1 gives endpoint 0x81.
    const auto endpoint = static_cast<unsigned char>(InEndpointFlag | static_cast<unsigned char>(pipe));
    return Transfer(endpoint, buffer.data(), buffer.size(), timeout);
  }

  void Close() override {
    // Waits for the transfers in progress; they end within their time-outs.
    std::unique_lock lock(mutex_);
    if (!handle_) return;
    libusb_release_interface(handle_, 0);
    libusb_close(handle_);
    handle_ = nullptr;
  }

 private:
  UsbTransfer Transfer(unsigned char endpoint, std::uint8_t* data, std::size_t length,
                       std::chrono::milliseconds timeout) {
    // Shared so reads and writes can overlap; Close's exclusive lock cannot release the handle
    // mid-transfer.
    std::shared_lock lock(mutex_);
    if (!handle_) return {UsbTransferStatus::Gone, 0};
    // libusb takes the length as an int, so longer buffers cannot be passed.
    if (length > INT_MAX) return {UsbTransferStatus::Failed, 0};
    int moved = 0;
    const int result =
        libusb_bulk_transfer(handle_, endpoint, data, static_cast<int>(length), &moved, TimeoutMs(timeout));
    return {StatusOf(result), static_cast<std::size_t>(moved)};
  }

  std::shared_ptr<LibUsbContext> context_;
  std::shared_mutex mutex_;
  libusb_device_handle* handle_;  // guarded by mutex_; none once closed
};

}  // namespace

std::unique_ptr<UsbPipeDevice> MakeLibUsbPipeDevice(std::shared_ptr<LibUsbContext> context,
                                                     libusb_device_handle* handle) {
  return std::make_unique<LibUsbPipeDevice>(std::move(context), handle);
}

}  // namespace kyt::platform
