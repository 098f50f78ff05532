#pragma once
// Finds the USB DMX boxes: those present when it starts and, where the system reports it, every box
// plugged in later. Each box found arrives opened, with its USB ids and the place it is plugged in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/usb_pipe_device.h"

namespace kyt::platform {

struct UsbBoxArrival {
  std::uint16_t VendorId = 0;
  std::uint16_t ProductId = 0;
  std::string Location;  // bus and port path, e.g. "1-4.2"
  std::unique_ptr<UsbPipeDevice> Device;  // none when the box could not be opened
  std::string Problem;                    // why not, in one line
};

// The (vendor, product) ids to look for.
using UsbIds = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// Called on the watcher's own thread, never on the main thread.
using UsbArrivalHandler = std::function<void(UsbBoxArrival arrival)>;

class UsbBoxWatcher {
 public:
  // When the destructor returns, no arrival is being or will be reported.
  virtual ~UsbBoxWatcher() = default;
  // Empty while boxes can be found; otherwise one line saying why not.
  virtual std::string Unavailable() const = 0;
};

// Starts a watcher that reports to the handler.
using UsbBoxWatcherFactory = std::function<std::unique_ptr<UsbBoxWatcher>(UsbIds ids, UsbArrivalHandler onArrival)>;

}  // namespace kyt::platform
