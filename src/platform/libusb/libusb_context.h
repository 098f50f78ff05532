#pragma once
// One libusb context, shared by the watcher and every device it opened: the last one to go ends it.
#include <libusb.h>

#include <memory>

namespace kyt::platform {

struct LibUsbContext {
  libusb_context* Context = nullptr;
  ~LibUsbContext() {
    if (Context) libusb_exit(Context);
  }
};

// A device opened on the context: its interface 0 is claimed.
std::unique_ptr<class UsbPipeDevice> MakeLibUsbPipeDevice(std::shared_ptr<LibUsbContext> context,
                                                           libusb_device_handle* handle);

}  // namespace kyt::platform
