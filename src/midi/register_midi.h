#pragma once
// Registers the MIDI port classes and their lists under their type ids, together with the
// connections'.
namespace kyt {
void RegisterMidiTypes();
}
