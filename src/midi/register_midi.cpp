/*
 * Registers the connection types first and then the four MIDI classes under the ids from
 * midi_type_ids.h, so each can be looked up by its type id.
 */
#include "midi/register_midi.h"

#include "connections/register_connections.h"
#include "midi/midi_in_port.h"
#include "midi/midi_out_port.h"
#include "midi/midi_port_lists.h"
#include "midi/midi_type_ids.h"
#include "model/class_registry.h"

namespace kyt {

void RegisterMidiTypes() {
  RegisterConnectionTypes();
  RegisterType<tMidiOutPort>(MidiOutPortTypeId);
  RegisterType<TMidiInPorts>(MidiInPortsTypeId);
  RegisterType<tMidiInPort>(MidiInPortTypeId);
  RegisterType<TMidiOutPorts>(MidiOutPortsTypeId);
}

}  // namespace kyt
