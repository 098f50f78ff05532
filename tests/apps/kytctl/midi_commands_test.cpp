// kytctl midi on the fake MIDI devices: the listing, the time code sent, what a listener prints,
// and exit 3 naming the port and the reason.
#include "midi_commands.h"

#include <gtest/gtest.h>

#include <sstream>

#include "midi/register_midi.h"
#include "platform/fake/fake_dispatcher.h"
#include "platform/fake/fake_midi_backend.h"

namespace kyt::ctl {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each test gets a new fixture, so the backend starts with one input and two outputs. The second
// output's name holds quotes, so the JSON listing has to escape them.
class MidiCommandsTest : public testing::Test {
 protected:
  MidiCommandsTest() {
    RegisterMidiTypes();
    backend_.SetInputNames({"Desk MTC in"});
    backend_.SetOutputNames({"Synth", "Lights \"A\""});
  }

  // Puts "midi" in front because the parser expects the whole command line. A refused line returns
  // MidiExitBadInput without building a session. The session's wait ignores its second argument
  // and answers at once with the condition's value.
  int Run(std::vector<std::string> args) {
    args.insert(args.begin(), "midi");
    const MidiParseResult parsed = ParseMidiCommandLine(args);
    if (!parsed.Parsed) return MidiExitBadInput;
    MidiSession session{backend_, dispatcher_, [this](const std::function<bool()>& condition, int) {
                          // Time passes at once here: what was posted is delivered.
                          dispatcher_.RunPending();
                          // onWait_ lets a test deliver input in the middle of a wait. The second
                          // RunPending hands what it delivered to the command before the condition
                          // is checked.
                          if (onWait_) onWait_();
                          dispatcher_.RunPending();
                          return condition();
                        },
                        out_, err_};
    return RunMidiCommand(*parsed.Parsed, session);
  }

  platform::FakeMidiBackend backend_;
  platform::FakeDispatcher dispatcher_;
  std::function<void()> onWait_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(MidiCommandsTest, ListsEveryPortAsJson) {
  // Inputs come before outputs, and each direction counts its indexes from 0.
  EXPECT_EQ(Run({"list", "--json"}), MidiExitOk);
  EXPECT_EQ(out_.str(),
            "{\"direction\":\"in\",\"index\":0,\"name\":\"Desk MTC in\"}\n"
            "{\"direction\":\"out\",\"index\":0,\"name\":\"Synth\"}\n"
            "{\"direction\":\"out\",\"index\":1,\"name\":\"Lights \\\"A\\\"\"}\n");
}

TEST_F(MidiCommandsTest, WithoutMidiTheListIsEmptyAndSaysWhy) {
  // With MIDI unavailable, list still exits with MidiExitOk. Stdout stays empty and the reason
  // goes to stderr.
  backend_.SetUnavailable("no ALSA sequencer (/dev/snd/seq) and no JACK server runs");
  EXPECT_EQ(Run({"list"}), MidiExitOk);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(), "kytctl: no MIDI devices: no ALSA sequencer (/dev/snd/seq) and no JACK server runs\n");
}

TEST_F(MidiCommandsTest, SendsTheFullTimeCodeRepeatedly) {
  // --out Lights picks output 1 by part of its name. One time code is eight messages, and --repeat
  // 2 sends it twice, which makes 16.
  EXPECT_EQ(Run({"mtc", "--out", "Lights", "--time", "01:02:03:12", "--fps", "30", "--repeat", "2"}), MidiExitOk);
  const std::vector<Bytes> sent = backend_.Sent(1);
  ASSERT_EQ(sent.size(), 16u);
  const std::vector<Bytes> once{{0xF1, 0x0C}, {0xF1, 0x10}, {0xF1, 0x23}, {0xF1, 0x30},
                                {0xF1, 0x42}, {0xF1, 0x50}, {0xF1, 0x61}, {0xF1, 0x74}};
  // Both halves must be the same eight messages, the ones the listen test turns back into
  // 01:02:03:12 at 30 fps.
  EXPECT_EQ(std::vector<Bytes>(sent.begin(), sent.begin() + 8), once);
  EXPECT_EQ(std::vector<Bytes>(sent.begin() + 8, sent.end()), once);
  // The command closes the output once it has sent everything.
  EXPECT_FALSE(backend_.OutputOpen(1));
}

TEST_F(MidiCommandsTest, ListenPrintsMessagesAndTheTimeAfterPieceSeven) {
  onWait_ = [this] {
    for (const std::uint8_t data : {0x0C, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x74})
      backend_.Deliver(0, Bytes{0xF1, data});
  };
  // --in MTC matches 'Desk MTC in'. Each message prints as its decimal bytes, and the timecode
  // line follows the eighth. 3723400 ms is 1 h (3600000) + 2 min (120000) + 3 s (3000) + 12 frames
  // at 30 fps (400).
  EXPECT_EQ(Run({"listen", "--in", "MTC", "--json", "--seconds", "1"}), MidiExitOk);
  const std::string text = out_.str();
  EXPECT_EQ(text.find("{\"bytes\":[241,12]}\n"), 0u);
  EXPECT_NE(text.find("{\"bytes\":[241,116]}\n{\"timecode\":\"01:02:03:12\",\"fps\":30,\"ms\":3723400}\n"),
            std::string::npos);
}

TEST_F(MidiCommandsTest, ExitThreeNamesThePortAndTheReason) {
  EXPECT_EQ(Run({"mtc", "--out", "Piano", "--time", "00:00:01:00", "--fps", "25"}), MidiExitNoPort);
  EXPECT_EQ(err_.str(), "kytctl: no MIDI output matches 'Piano'\n");

  // err_ keeps what earlier commands wrote, so it is emptied before the next check.
  err_.str("");
  backend_.FailNextOpen(platform::MidiOpenError::Allocated);
  // The error names the full port that 'Desk' matched, not the text that was given.
  EXPECT_EQ(Run({"listen", "--in", "Desk"}), MidiExitNoPort);
  EXPECT_EQ(err_.str(), "kytctl: MIDI input 'Desk MTC in' cannot be opened: Port already allocated\n");
  // Frame 30 is past the last frame at 30 fps, so the command is refused as bad input rather than
  // as a port failure.
  EXPECT_EQ(Run({"mtc", "--out", "Synth", "--time", "00:00:00:30", "--fps", "30"}), MidiExitBadInput);
}

}  // namespace
}  // namespace kyt::ctl
