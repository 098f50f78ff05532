/*
 * Registers the box class and its two MIDI port classes under their type ids, after registering
 * the MIDI types.
 */
#include "usb_dmx/register_usb_dmx.h"

#include "midi/register_midi.h"
#include "model/class_registry.h"
#include "usb_dmx/usb_dmx_type_ids.h"
#include "usb_dmx/vb_midi_ports.h"
#include "usb_dmx/vbox2.h"

namespace kyt {

void RegisterUsbDmxTypes() {
  RegisterMidiTypes();
  RegisterType<TVbox2>(Vbox2TypeId);
  RegisterType<TVBMidiIn>(VBMidiInTypeId);
  RegisterType<TVBMidiOut>(VBMidiOutTypeId);
}

}  // namespace kyt
