/*
 * Runs the midi verbs against the session's backend: listing device names, sending MIDI time code
 * to an output, or printing incoming messages from an input. A port is chosen as the first device
 * whose name contains the --port text, and that name's index becomes its device id. Waiting uses
 * the session's WaitUntil with a condition that never holds, so repeats are spaced and listening
 * lasts the full time while events run.
 */
#include "midi_commands.h"

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hex_text.h"
#include "platform/json_text.h"
#include "midi/midi_in_port.h"
#include "midi/midi_out_port.h"
#include "platform/midi_backend.h"
#include "platform/shown_text.h"

namespace kyt::ctl {

using platform::Quoted;

using platform::JsonString;

namespace {

// Says on stderr, in one line, why there are no MIDI devices; answers whether there are.
bool MidiReachable(MidiSession& session) {
  // An empty reason means devices are reachable.
  const std::string why = session.Backend.Unavailable();
  if (!why.empty()) session.Err << "kytctl: no MIDI devices: " << why << "\n";
  return why.empty();
}

int List(const MidiOptions& options, MidiSession& session) {
  // The result is ignored. The names are printed anyway, possibly none, and the exit is always
  // MidiExitOk.
  MidiReachable(session);
  const auto print = [&](const char* direction, const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (options.Json)
        session.Out << "{\"direction\":\"" << direction << "\",\"index\":" << i << ",\"name\":" << JsonString(names[i])
                    << "}\n";
      else
        session.Out << direction << (direction[0] == 'i' ? "  " : " ") << i << "  " << names[i] << "\n";
    }
  };
  print("in", session.Backend.InputNames());
  print("out", session.Backend.OutputNames());
  return MidiExitOk;
}

// Opens the first port whose device name contains the option's text, or says why it cannot.
template <typename Port>
Owned<Port> OpenMatching(const MidiOptions& options, MidiSession& session, const std::vector<std::string>& names,
                         const char* what) {
  std::size_t index = 0;
  while (index < names.size() && names[index].find(options.Port) == std::string::npos) ++index;
  if (index == names.size()) {
    session.Err << "kytctl: no MIDI " << what << " matches " << Quoted(options.Port);
    const std::string why = session.Backend.Unavailable();
    session.Err << (why.empty() ? "" : ": " + why) << "\n";
    return nullptr;
  }
  Owned<Port> port = MakeOwned<Port>();
  port->SetName(names[index]);
  // The index in the backend's name list, the same index `midi list` prints.
  port->SetDeviceId(static_cast<std::uint32_t>(index));
  port->SetPlatform(TMidiPlatform{&session.Backend, &session.Dispatcher, nullptr});
  // An open error is swallowed here; IsOpen decides below, and OpenResult supplies the reason.
  try {
    port->Open();
  } catch (const EMidiOpenError&) {
    // The caption tells why, below.
  }
  if (!port->IsOpen()) {
    session.Err << "kytctl: MIDI " << what << " " << Quoted(names[index]) << " cannot be opened:"
                << MidiOpenErrorText(port->OpenResult()).substr(std::string_view(" Err:").size()) << "\n";
    return nullptr;
  }
  return port;
}

int SendTimeCode(const MidiOptions& options, MidiSession& session) {
  Owned<tMidiOutPort> port = OpenMatching<tMidiOutPort>(options, session, session.Backend.OutputNames(), "output");
  if (!port) return MidiExitNoPort;
  // The rate is set first, since setting the time sends it at once.
  port->SetTimeCode(options.Time.RateCode());
  // The port sends a new time at once; repeats send the same time again.
  port->SetTimeMs(MsFromTimeCode(options.Time));
  if (port->TimeMs() == 0) port->SendFullTimeCode();  // 00:00:00:00 is no change from the start
  // Counting starts at 1 because the first sending has already happened. For example, Repeat 3
  // sends two more full time codes, each after IntervalMs.
  for (int sent = 1; sent < options.Repeat; ++sent) {
    session.WaitUntil([] { return false; }, options.IntervalMs);
    port->SendFullTimeCode();
  }
  port->Close();
  return MidiExitOk;
}

int Listen(const MidiOptions& options, MidiSession& session) {
  Owned<tMidiInPort> port = OpenMatching<tMidiInPort>(options, session, session.Backend.InputNames(), "input");
  if (!port) return MidiExitNoPort;
  tMidiInPort& in = *port;
  in.OnMidiMessage = [&](std::span<const std::uint8_t> message) {
    if (options.Json) {
      session.Out << "{\"bytes\":[";
      for (std::size_t i = 0; i < message.size(); ++i) session.Out << (i ? "," : "") << int{message[i]};
      session.Out << "]}\n";
    } else {
      session.Out << platform::HexBytes(message, ' ') << "\n";
    }
    // A quarter frame whose data byte has 7 in its high nibble is the last of the eight pieces.
    // Only then is the decoded time printed.
    const bool lastPiece = message.size() >= 2 && message[0] == MtcQuarterFrameStatus && (message[1] >> 4) == 7;
    if (!lastPiece) return;
    const int fps = FramesPerSecond(in.TimeCodeRecord().RateCode());
    if (options.Json)
      session.Out << "{\"timecode\":\"" << in.TimeText() << "\",\"fps\":" << fps << ",\"ms\":" << in.TimeMs() << "}\n";
    else
      session.Out << "time code " << in.TimeText() << " at " << fps << " fps, " << in.TimeMs() << " ms\n";
    // Flushing makes each decoded time show while listening continues, even when the output is
    // piped.
    session.Out.flush();
  };
  // Listening always lasts the full Seconds; there is no frame limit.
  session.WaitUntil([] { return false; }, options.Seconds * 1000);
  in.Close();
  return MidiExitOk;
}

}  // namespace

int RunMidiCommand(const MidiOptions& options, MidiSession& session) {
  switch (options.Verb) {
    case MidiVerb::List: return List(options, session);
    case MidiVerb::Mtc: return SendTimeCode(options, session);
    case MidiVerb::Listen: return Listen(options, session);
  }
  // Reached only by a verb outside the three cases.
  return MidiExitBadInput;
}

}  // namespace kyt::ctl
