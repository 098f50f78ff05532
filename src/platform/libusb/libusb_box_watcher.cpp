/*
 * Watches for USB DMX boxes through libusb and hands each opened box to the arrival handler. The
 * constructor sets up a shared libusb context and registers for hot-plug events where libusb
 * supports them, or else lists the devices present once. Arrivals seen in callbacks are queued
 * under a mutex, with a device reference held, and the watcher's own thread opens them later. A
 * set of bus locations keeps one box from being handed out twice and is cleared when the box
 * leaves. Destruction stops the thread, deregisters and releases the queued references.
 */
#include "platform/libusb/libusb_box_watcher.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "platform/libusb/libusb_context.h"

namespace kyt::platform {
namespace {

// USB limits hub chains to seven tiers, so seven port numbers are enough for any device.
constexpr int MaxPortDepth = 7;
// How long the event thread waits for libusb events before it looks at what arrived.
constexpr timeval EventWait{0, 200'000};

// Builds bus then port chain, e.g. bus 1 with ports 2 then 4 gives "1-2.4"; if the port query
// fails its negative depth adds no ports.
std::string LocationOf(libusb_device* device) {
  std::string location = std::to_string(libusb_get_bus_number(device));
  std::uint8_t ports[MaxPortDepth]{};
  const int depth = libusb_get_port_numbers(device, ports, MaxPortDepth);
  for (int i = 0; i < depth; ++i) location += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
  return location;
}

class LibUsbBoxWatcher final : public UsbBoxWatcher {
 public:
  LibUsbBoxWatcher(UsbIds ids, UsbArrivalHandler onArrival) : ids_(std::move(ids)), onArrival_(std::move(onArrival)) {
    context_ = std::make_shared<LibUsbContext>();
    if (const int result = libusb_init(&context_->Context); result != LIBUSB_SUCCESS) {
      // With the context cleared, the LibUsbContext destructor skips libusb_exit; the watcher
      // stays with no thread, reporting why through Unavailable.
      context_->Context = nullptr;
      unavailable_ = std::string("USB cannot be used: ") + libusb_strerror(result);
      return;
    }
    if (libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG)) {
      // Enumerating reports the boxes already plugged in as arrivals, too.
      const int result = libusb_hotplug_register_callback(
          context_->Context,
          static_cast<libusb_hotplug_event>(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED | LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
          LIBUSB_HOTPLUG_ENUMERATE, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
          &LibUsbBoxWatcher::HotplugEvent, this, &hotplug_);
      hotplugRegistered_ = result == LIBUSB_SUCCESS;
    }
    // Without hot-plug the boxes present now are the only ones this watcher will ever see.
    if (!hotplugRegistered_) ListPresentDevices();
    // The thread starts last, after the context and callback are ready, since Run uses both.
    thread_ = std::thread([this] { Run(); });
  }

  ~LibUsbBoxWatcher() override {
    // Set before joining so Run leaves its loop within one EventWait period.
    stop_.store(true, std::memory_order_release);
    if (hotplugRegistered_) libusb_hotplug_deregister_callback(context_->Context, hotplug_);
    if (thread_.joinable()) thread_.join();
    // Devices queued but never opened still hold the reference taken in Noted.
    for (libusb_device* device : arrived_) libusb_unref_device(device);
  }

  std::string Unavailable() const override { return unavailable_; }

 private:
  static int LIBUSB_CALL HotplugEvent(libusb_context*, libusb_device* device, libusb_hotplug_event event,
                                      void* watcher) {
    static_cast<LibUsbBoxWatcher*>(watcher)->Noted(device, event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED);
    // A non-zero return would make libusb deregister this callback.
    return 0;  // stay registered
  }

  // Called inside libusb, where no device may be opened: arrivals wait for the event loop.
  void Noted(libusb_device* device, bool arrived) {
    std::lock_guard lock(mutex_);
    if (arrived) {
      // The extra reference keeps the device alive after the callback returns, until OpenArrivals
      // drops it.
      if (IsBox(device)) arrived_.push_back(libusb_ref_device(device));
    } else {
      // Freeing the location lets a box plugged back into the same port be opened again.
      opened_.erase(LocationOf(device));
    }
  }

  void ListPresentDevices() {
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context_->Context, &list);
    for (ssize_t i = 0; i < count; ++i) Noted(list[i], true);
    // Unreferencing the list's devices is allowed here because Noted took its own reference on
    // each box it kept.
    if (count >= 0) libusb_free_device_list(list, 1);
  }

  bool IsBox(libusb_device* device) const {
    libusb_device_descriptor descriptor{};
    if (libusb_get_device_descriptor(device, &descriptor) != LIBUSB_SUCCESS) return false;
    return std::find(ids_.begin(), ids_.end(), std::pair{descriptor.idVendor, descriptor.idProduct}) != ids_.end();
  }

  void Run() {
    while (!stop_.load(std::memory_order_acquire)) {
      OpenArrivals();
      if (!hotplugRegistered_) break;  // without hot-plug events there is nothing more to wait for
      timeval wait = EventWait;
      libusb_handle_events_timeout_completed(context_->Context, &wait, nullptr);
    }
  }

  void OpenArrivals() {
    std::vector<libusb_device*> arrived;
    {
      std::lock_guard lock(mutex_);
      // Swapping takes the whole queue at once so the opens run outside the lock, which Open takes
      // itself.
      arrived.swap(arrived_);
    }
    for (libusb_device* device : arrived) {
      Open(device);
      libusb_unref_device(device);
    }
  }

  void Open(libusb_device* device) {
    const std::string location = LocationOf(device);
    {
      // Enumeration may report a box twice.
      std::lock_guard lock(mutex_);
      // A location already in the set means the box was handed out; the second report is dropped.
      if (!opened_.insert(location).second) return;
    }
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(device, &descriptor);
    libusb_device_handle* handle = nullptr;
    int result = libusb_open(device, &handle);
    if (result == LIBUSB_SUCCESS) {
      // Lets libusb detach a kernel driver holding interface 0 so the claim can succeed.
      libusb_set_auto_detach_kernel_driver(handle, 1);
      result = libusb_claim_interface(handle, 0);
      if (result != LIBUSB_SUCCESS) libusb_close(handle);
    }
    if (result != LIBUSB_SUCCESS) {
      {
        std::lock_guard lock(mutex_);
        // The location is freed so a later arrival of the same box can try to open it again.
        opened_.erase(location);
      }
      onArrival_(UsbBoxArrival{descriptor.idVendor, descriptor.idProduct, location, nullptr,
                               "the USB DMX box at " + location + " cannot be opened: " + libusb_strerror(result) +
                                   (result == LIBUSB_ERROR_ACCESS ? " (see the udev rule in the README)" : "")});
      return;
    }
    // The handle passes to the pipe device, which shares the context so libusb stays alive while
    // the device does.
    onArrival_(UsbBoxArrival{descriptor.idVendor, descriptor.idProduct, location,
                             MakeLibUsbPipeDevice(context_, handle), {}});
  }

  const UsbIds ids_;
  const UsbArrivalHandler onArrival_;
  std::shared_ptr<LibUsbContext> context_;
  std::string unavailable_;
  bool hotplugRegistered_ = false;
  libusb_hotplug_callback_handle hotplug_{};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<libusb_device*> arrived_;  // referenced; guarded by mutex_
  std::set<std::string> opened_;         // locations of the boxes handed out; guarded by mutex_
  std::thread thread_;
};

}  // namespace

std::unique_ptr<UsbBoxWatcher> OpenLibUsbBoxWatcher(UsbIds ids, UsbArrivalHandler onArrival) {
  return std::make_unique<LibUsbBoxWatcher>(std::move(ids), std::move(onArrival));
}

}  // namespace kyt::platform
