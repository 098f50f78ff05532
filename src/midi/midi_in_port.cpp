/*
 * Opens a MIDI input device through the backend and hands each incoming message to the main
 * thread. The backend's callback copies at most InputBufferSize bytes and posts them with a weak
 * reference to token_. The posted call reaches HandleMessage only while the token still lives.
 * CloseDevice drops the token before the input itself.
 */
#include "midi/midi_in_port.h"

#include <algorithm>
#include <vector>

#include "notify/app_closing.h"
#include "platform/dispatcher.h"

namespace kyt {

tMidiInPort::tMidiInPort() = default;

tMidiInPort::~tMidiInPort() = default;

platform::MidiOpenError tMidiInPort::OpenDevice() {
  if (!Platform().Backend || !Platform().Dispatcher) return platform::MidiOpenError::Failed;
  token_ = std::make_shared<InputToken>(InputToken{this});
  platform::Dispatcher& dispatcher = *Platform().Dispatcher;
  const TAppClosing* closing = Platform().Closing;
  auto handler = [&dispatcher, closing, weak = std::weak_ptr<InputToken>(token_)](std::span<const std::uint8_t> message) {
    // Once the program is closing, a message is dropped before any copy or post.
    if (closing && closing->IsSet()) return;
    std::vector<std::uint8_t> copy(message.begin(), message.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                                           message.size(), InputBufferSize)));
    dispatcher.Post([weak, copy = std::move(copy)] {
      if (const std::shared_ptr<InputToken> token = weak.lock()) token->Port->HandleMessage(copy);
    });
  };
  platform::MidiOpened<platform::MidiInput> opened = Platform().Backend->OpenInput(DeviceId(), std::move(handler));
  if (opened.Error != platform::MidiOpenError::None) {
    // A failed open drops the token, so nothing posted from this attempt reaches the port.
    token_.reset();
    return opened.Error;
  }
  input_ = std::move(opened.Port);
  SetOpenState(1);
  return platform::MidiOpenError::None;
}

void tMidiInPort::CloseDevice() {
  // Messages already posted find no token; the input's end stops the callbacks.
  token_.reset();
  input_.reset();
}

}  // namespace kyt
