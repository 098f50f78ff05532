#pragma once
// What the MIDI ports take from the program: the devices, the main thread to which input is handed,
// and the flag that silences input once the program is closing.
namespace kyt {

namespace platform {
class Clock;
class Dispatcher;
class MidiBackend;
}  // namespace platform
class TAppClosing;

struct TMidiPlatform {
  platform::MidiBackend* Backend = nullptr;      // none: every open fails
  platform::Dispatcher* Dispatcher = nullptr;    // needed by input ports; outlives every port
  const TAppClosing* Closing = nullptr;          // none: never closing
  const platform::Clock* Clock = nullptr;        // given to the port lists; none: time stands still
};

}  // namespace kyt
