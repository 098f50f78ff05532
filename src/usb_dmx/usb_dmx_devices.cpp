/*
 * Holds the detected USB boxes as sub-objects and turns device arrivals into boxes. An arrival at
 * a known location is attached to the existing box unless that box is still serving; a new
 * location gets a box only if its ids are in the model table, and the box is configured from the
 * table and shared setup, added, then started. The caption names an unavailability reason first,
 * else reports when no box was found.
 */
#include "usb_dmx/usb_dmx_devices.h"

#include "model/caption_column.h"
#include "usb_dmx/vbox2.h"

namespace kyt {

TUsbDmxDevices::TUsbDmxDevices() {
  SetName(UsbDmxDevicesName);
  // Without a sub-object list AddSub keeps nothing.
  EnsureSubObjects();
}

void TUsbDmxDevices::SetUnavailable(std::string why) {
  // An unchanged reason sends no change notification.
  if (why == unavailable_) return;
  unavailable_ = std::move(why);
  FieldChanged(FK_Undefined, 0, false);
}

void TUsbDmxDevices::Add(TVornObject* adapter) {
  // Adding changes the count the caption depends on, so a change is announced.
  AddSub(adapter, true);
  FieldChanged(FK_Undefined, 0, false);
}

TVbox2* TUsbDmxDevices::FindBox(const std::string& location) const {
  for (std::int32_t i = 0; i < SubCount(); ++i) {
    auto* box = dynamic_cast<TVbox2*>(SubAt(i));
    if (box && box->Location() == location) return box;
  }
  return nullptr;
}

TVbox2* TUsbDmxDevices::BoxArrived(platform::UsbBoxArrival arrival) {
  if (!arrival.Device) return nullptr;
  if (TVbox2* known = FindBox(arrival.Location)) {
    // A box still serving keeps its device; the arrival is dropped and null returned.
    if (known->Serving()) return nullptr;
    known->Attach(std::move(arrival.Device));
    return known;
  }
  const TBoxModel* model = setup_.Models.Find(arrival.VendorId, arrival.ProductId);
  if (!model) return nullptr;
  // Everything is set and the device attached before the box is added and started, with Start
  // last.
  TVbox2* box = Create<TVbox2>();
  box->SetModels(setup_.Models);
  box->SetPortCount(model->PortCount);
  box->SetHasMidi(model->HasMidi);
  box->SetDispatcher(setup_.Dispatcher);
  box->SetMidiLists(setup_.MidiInputs, setup_.MidiOutputs);
  box->SetLocation(std::move(arrival.Location));
  box->Attach(std::move(arrival.Device));
  Add(box);
  box->Start();
  return box;
}

std::string TUsbDmxDevices::GetCaption() {
  if (!unavailable_.empty()) return GetName() + ": " + unavailable_;
  return SubCount() > 0 ? GetName() : GetName() + ": no device found";
}

int TUsbDmxDevices::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddCaptionColumn(list, *this);
  return 1;
}

std::int32_t TUsbDmxDevices::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  // Answers 1 for deleting sub-objects and for cdNoCreate; every other operation goes to the base
  // class.
  if (operation == cdDeleteSub || operation == cdNoCreate) return 1;
  return TVornObject::CanDo(operation, object, a, depth);
}

}  // namespace kyt
