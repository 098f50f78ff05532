#pragma once
// The "USB DMX" row: the USB DMX adapters found on this computer, one row each. Boxes arrive from
// the platform's watcher (on the main thread); a box plugged in again at the same place gets its
// device back instead of a second row. Other USB adapters join with Add.
#include <string>

#include "model/vorn_object.h"
#include "platform/usb_box_watcher.h"
#include "usb_dmx/box_models.h"

namespace kyt {

namespace platform {
class Dispatcher;
}  // namespace platform
class TMidiPortList;
class TVbox2;

inline constexpr const char* UsbDmxDevicesName = "USB DMX";

// What every box the row makes is given.
struct TUsbDmxSetup {
  TBoxModelTable Models{BuiltInBoxModels(), {}};
  platform::Dispatcher* Dispatcher = nullptr;  // MIDI input goes to its main thread
  TMidiPortList* MidiInputs = nullptr;         // none: each box keeps its own MIDI ports
  TMidiPortList* MidiOutputs = nullptr;
};

class TUsbDmxDevices : public TVornObject {
 public:
  TUsbDmxDevices();

  void SetSetup(TUsbDmxSetup setup) { setup_ = std::move(setup); }
  const TUsbDmxSetup& Setup() const { return setup_; }
  // Why no USB device can be found, shown in the caption; empty when they can.
  void SetUnavailable(std::string why);

  // Adds an adapter as a row of its own; the row owns it from now on.
  void Add(TVornObject* adapter);
  // A box that was found: the box listed at the same place gets the device when it is no longer
  // served; otherwise a new box of the arrival's model joins the row and starts. Answers the box, or
  // none when there is no device, the ids belong to no known model or a served box is at that place.
  TVbox2* BoxArrived(platform::UsbBoxArrival arrival);
  TVbox2* FindBox(const std::string& location) const;

  // "USB DMX", followed by why nothing can be found or, without adapters, that none was found.
  std::string GetCaption() override;
  int GetParamDefs(TLParamDef& list, const TParamsOpt& options) override;
  // Adapters come from the system only: none is inserted or deleted by hand.
  std::int32_t CanDo(std::int32_t operation, TVornObject* object = nullptr, std::int32_t a = 0,
                     std::int32_t depth = 0) override;

 private:
  TUsbDmxSetup setup_;
  std::string unavailable_;
};

}  // namespace kyt
