/*
 * Keeps the MIDI input and output lists in step with the backend's device names. Fill compares the
 * ports marked as system devices, in list order, with the current names. On any difference it
 * deletes those ports and inserts a fresh port per name at the front, each with its index as
 * device id and the platform it opens through. The two list classes differ only in the names they
 * ask the backend for and the port class they create.
 */
#include "midi/midi_port_lists.h"

#include "model/caption_column.h"
#include "midi/midi_in_port.h"
#include "midi/midi_out_port.h"
#include "platform/midi_backend.h"

namespace kyt {

TMidiPortList::TMidiPortList() { EnsureSubObjects(); }

tCustomMidiPort* TMidiPortList::Port(std::int32_t index) const { return dynamic_cast<tCustomMidiPort*>(SubAt(index)); }

void TMidiPortList::Fill(const TMidiPlatform& platform) {
  // Without a backend the name list is empty, so Fill removes every device port.
  const std::vector<std::string> names = platform.Backend ? DeviceNames(*platform.Backend) : std::vector<std::string>{};
  std::vector<tCustomMidiPort*> devicePorts;
  for (std::int32_t i = 0; i < PortCount(); ++i)
    if (tCustomMidiPort* port = Port(i); port && port->IsSystemDevice()) devicePorts.push_back(port);
  bool same = devicePorts.size() == names.size();
  // The check stops at the first difference; e.g. ports A, B against names A, C are not the same,
  // and both ports are replaced.
  for (std::size_t i = 0; same && i < devicePorts.size(); ++i) same = devicePorts[i]->GetName() == names[i];
  if (same) return;
  for (tCustomMidiPort* port : devicePorts) DeleteSub(port, true);
  for (std::size_t i = 0; i < names.size(); ++i) {
    tCustomMidiPort* port = NewPort();
    port->SetName(names[i]);
    port->SetDeviceId(static_cast<std::uint32_t>(i));
    port->SetPlatform(platform);
    // A device the system lists is there: the port is enabled.
    port->SetEnabled(true);
    // The system's devices come first, in their order; other ports follow them.
    InsertSubAt(port, static_cast<std::int32_t>(i), true);
  }
}

int TMidiPortList::GetParamDefs(TLParamDef& list, const TParamsOpt&) {
  AddCaptionColumn(list, *this);
  return 1;
}

std::int32_t TMidiPortList::CanDo(std::int32_t operation, TVornObject* object, std::int32_t a, std::int32_t depth) {
  // Deletion and creation are answered 1 for any object before the base class is asked.
  if (operation == cdDeleteSub || operation == cdNoCreate) return 1;
  return TVornnetObject::CanDo(operation, object, a, depth);
}

TMidiInPorts::TMidiInPorts() { SetName("MIDI In"); }

std::vector<std::string> TMidiInPorts::DeviceNames(platform::MidiBackend& backend) const { return backend.InputNames(); }

tCustomMidiPort* TMidiInPorts::NewPort() const { return Create<tMidiInPort>(); }

TMidiOutPorts::TMidiOutPorts() { SetName("MIDI Out"); }

std::vector<std::string> TMidiOutPorts::DeviceNames(platform::MidiBackend& backend) const {
  return backend.OutputNames();
}

tCustomMidiPort* TMidiOutPorts::NewPort() const { return Create<tMidiOutPort>(); }

}  // namespace kyt
