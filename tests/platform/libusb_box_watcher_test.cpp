// The libusb watcher on this machine's USB, whatever it holds: it starts, reports no box for ids no
// device has, and stops promptly, with or without hot-plug events (and says why when USB cannot be
// used at all, as in a container without /dev/bus/usb).
#include <gtest/gtest.h>

#include <atomic>

#include "platform/libusb/libusb_box_watcher.h"

namespace kyt::platform {
namespace {

TEST(LibUsbBoxWatcherTest, StartsAndStopsWithoutReportingBoxesNoDeviceIs) {
  std::atomic<int> arrivals{0};
  {
    const auto watcher = OpenLibUsbBoxWatcher({{0x0000, 0x0000}}, [&](UsbBoxArrival) { ++arrivals; });
    const std::string why = watcher->Unavailable();
    if (!why.empty()) {
      EXPECT_NE(why.find("USB cannot be used"), std::string::npos) << why;
    }
  }
  EXPECT_EQ(arrivals.load(), 0);
}

}  // namespace
}  // namespace kyt::platform
