/*
 * Runs `kytctl midi ...` against the system's MIDI devices. The command line is checked before any
 * Qt or MIDI object exists. After that a Qt core application, an installed log sink, registered
 * MIDI types, an RtMidi backend and a Qt dispatcher are built and handed to RunMidiCommand as one
 * session.
 */
#include "midi_main.h"

#include <QCoreApplication>

#include <iostream>

#include "event_wait.h"
#include "midi/register_midi.h"
#include "midi_commands.h"
#include "midi_options.h"
#include "model/log_sink.h"
#include "platform/qt/qt_dispatcher.h"
#include "platform/qt/qt_log_sink.h"
#include "platform/rtmidi/rtmidi_backend.h"

namespace kyt::ctl {

int MidiMain(int argc, char** argv, const std::vector<std::string>& args) {
  const MidiParseResult parsed = ParseMidiCommandLine(args);
  // A bad command line exits with MidiExitBadInput before the Qt application or any port is
  // created.
  if (!parsed.Parsed) {
    std::cerr << "kytctl: " << parsed.Error << "\n";
    return MidiExitBadInput;
  }
  const MidiOptions& options = *parsed.Parsed;

  QCoreApplication app(argc, argv);
  platform::QtLogSink logSink;
  const TInstalledLogSink installedLogSink(logSink);
  RegisterMidiTypes();
  // ParseMidiOptions lets only "alsa" or "jack" through, so this parse runs only on one of those;
  // an empty Api picks Automatic.
  const auto api = options.Api.empty() ? platform::MidiApiChoice::Automatic : *platform::ParseMidiApiChoice(options.Api);
  platform::RtMidiBackend backend(api, "kytctl");
  platform::QtDispatcher dispatcher;
  MidiSession session{backend, dispatcher, WaitWithEvents, std::cout, std::cerr};
  return RunMidiCommand(options, session);
}

}  // namespace kyt::ctl
