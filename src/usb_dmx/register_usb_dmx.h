#pragma once

namespace kyt {

// Registers the USB DMX box and its MIDI ports (and the classes they build on).
void RegisterUsbDmxTypes();

}  // namespace kyt
