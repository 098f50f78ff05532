#pragma once
// The USB DMX boxes on libusb: the boxes present at the start and, where libusb offers hot-plug
// events, every box plugged in later. Arrivals are reported on the watcher's own event thread.
#include <memory>

#include "platform/usb_box_watcher.h"

namespace kyt::platform {

// Never fails: a watcher that cannot reach USB says why in Unavailable.
std::unique_ptr<UsbBoxWatcher> OpenLibUsbBoxWatcher(UsbIds ids, UsbArrivalHandler onArrival);

}  // namespace kyt::platform
