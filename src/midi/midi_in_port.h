#pragma once
// A MIDI input device as a port. The library calls back on its own thread; each message is copied
// and posted to the main thread together with a token the port drops when it closes or goes, so a
// message that arrives late finds no port and is dropped. The callback never waits for the main
// thread.
#include <memory>

#include "midi/custom_midi_port.h"

namespace kyt {

class tMidiInPort : public tCustomMidiPort {
 public:
  tMidiInPort();
  ~tMidiInPort() override;

 protected:
  platform::MidiOpenError OpenDevice() override;
  void CloseDevice() override;

 private:
  // Lives as long as the port is open; reached only on the main thread.
  struct InputToken {
    tMidiInPort* Port;
  };

  std::shared_ptr<InputToken> token_;
  std::unique_ptr<platform::MidiInput> input_;
};

}  // namespace kyt
