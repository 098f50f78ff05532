/*
 * Tests conversion between MIDI time code and milliseconds, reading and printing time code text,
 * quarter-frame encoding, and message length by status byte. Milliseconds go to the nearest frame
 * without crossing into the next second, and frames go back to the nearest millisecond; a round
 * trip must land on the frame it started from. Parsing must refuse any field out of range for the
 * rate and give a reason. The eight quarter-frame bytes written by QuarterFrameData must rebuild
 * the same code through ApplyQuarterFrame.
 */
#include "midi/midi_time_code.h"

#include <gtest/gtest.h>

namespace kyt {
namespace {

// One conversion: a time in milliseconds, a rate in frames per second, and the expected
// hh:mm:ss:ff text.
struct FromMsCase {
  std::uint32_t Ms;
  int Fps;
  const char* Text;
};

TEST(MidiTimeCode, FromMillisecondsReadsAsText) {
  // 3'723'500 ms is 1 h 2 min 3.5 s, so the frame is 0.5 s times the rate: 12.5 at 25 ties down to
  // 12, 15 at 30 and 12 at 24. The 999 ms case shows 29.97 frames staying at 29 rather than
  // rounding into the next second.
  const FromMsCase cases[] = {
      {3'723'500, 25, "01:02:03:12"},  // 0.5 s = 12.5 frames, the tie goes to the even frame
      {3'723'500, 30, "01:02:03:15"},
      {3'723'500, 24, "01:02:03:12"},
      {0, 30, "00:00:00:00"},
      {999, 30, "00:00:00:29"},        // 29.97 frames stays in the second's last frame
      {59'999, 25, "00:00:59:24"},     // 24.975 frames
      {983, 30, "00:00:00:29"},        // 29.49 frames: the nearest is 29
      {1'020, 24, "00:00:01:00"},      // 0.48 frames
      {1'021, 24, "00:00:01:01"},      // 0.504 frames
  };
  for (const FromMsCase& c : cases) {
    // RateCodeOfFps gives an optional, and every rate in the table has a code; FramesPerSecond
    // must map that code back to the same rate.
    const TMidiTimeCode code = TimeCodeFromMs(c.Ms, *RateCodeOfFps(c.Fps));
    EXPECT_EQ(TimeCodeText(code), c.Text) << c.Ms << " ms at " << c.Fps;
    EXPECT_EQ(FramesPerSecond(code.RateCode()), c.Fps);
  }
}

struct ToMsCase {
  const char* Text;
  int Fps;
  std::uint32_t Ms;
};

TEST(MidiTimeCode, ToMillisecondsRoundsTheFrameToTheNearest) {
  // Frames go to the nearest millisecond: 12 frames is 480 ms at 25 and 400 ms at 30, added to
  // 3'723'000; 29 frames at 30 is 966.67 ms, hence 86'399'967.
  const ToMsCase cases[] = {
      {"01:02:03:12", 25, 3'723'480},
      {"01:02:03:12", 30, 3'723'400},
      {"00:00:00:01", 24, 42},   // 41.67
      {"00:00:00:03", 24, 125},  // exactly 125
      {"00:00:00:01", 30, 33},   // 33.33
      {"00:00:00:02", 30, 67},   // 66.67
      {"23:59:59:29", 30, 86'399'967},
  };
  for (const ToMsCase& c : cases) {
    std::string why;
    const auto code = ParseTimeCodeText(c.Text, *RateCodeOfFps(c.Fps), why);
    ASSERT_TRUE(code) << c.Text << ": " << why;
    EXPECT_EQ(MsFromTimeCode(*code), c.Ms) << c.Text << " at " << c.Fps;
    // And back: the frame that time falls in is the frame it came from.
    EXPECT_EQ(TimeCodeText(TimeCodeFromMs(c.Ms, *RateCodeOfFps(c.Fps))), c.Text);
  }
}

// A rate code of 3 reads as 30 frames per second, while 29 has no rate code at all.
TEST(MidiTimeCode, RateCodeThreeReadsAsThirty) {
  TMidiTimeCode code;
  code.SetRateCode(3);
  EXPECT_EQ(FramesPerSecond(code.RateCode()), 30);
  EXPECT_FALSE(RateCodeOfFps(29));
}

TEST(MidiTimeCode, ParseRefusesWhatTheRateCannotHave) {
  const struct {
    const char* Text;
    int Fps;
  } refused[] = {{"00:00:00:25", 25}, {"00:00:00:24", 24}, {"00:00:00:30", 30}, {"24:00:00:00", 30},
                 {"00:60:00:00", 30}, {"00:00:60:00", 30}, {"00:00:00", 30},    {"0a:00:00:00", 30},
                 {"00:00:00:00:00", 30}, {"", 25},        {"100:00:00:00", 30}, {"21:-2:03:-6", 30}};
  // Each text breaks one rule: a frame at or above the rate, 24 hours, 60 minutes or seconds, the
  // wrong field count, a non-digit, an empty string, three hour digits or a minus sign; every
  // refusal must leave a reason in why.
  for (const auto& c : refused) {
    std::string why;
    EXPECT_FALSE(ParseTimeCodeText(c.Text, *RateCodeOfFps(c.Fps), why)) << c.Text;
    EXPECT_FALSE(why.empty()) << c.Text;
  }
  std::string why;
  // At 25 frames per second, 24 is the highest frame allowed.
  EXPECT_TRUE(ParseTimeCodeText("23:59:59:24", MtcRate25, why));
}

TEST(MidiTimeCode, QuarterFramesCarryTheRecordAndThePiecesReadBack) {
  std::string why;
  const TMidiTimeCode code = *ParseTimeCodeText("01:02:03:12", MtcRate30, why);
  // The high nibble of each byte is the piece index 0 to 7; the low nibbles carry frames, seconds,
  // minutes and hours, low nibble first. For example 12 frames, 0x0C, gives 0x0C and 0x10, and
  // piece 7 also holds the rate bits.
  const std::array<std::uint8_t, 8> expected{0x0C, 0x10, 0x23, 0x30, 0x42, 0x50, 0x61, 0x74};
  EXPECT_EQ(QuarterFrameData(code, code.Hours()), expected);

  // Hours above 15 travel in piece 7's low bit; the rate in its next two.
  const TMidiTimeCode late = *ParseTimeCodeText("23:59:58:23", MtcRate24, why);
  TMidiTimeCode rebuilt;
  // Starting from another rate proves that piece 7 carries the rate back; 23 hours is 0x17, so its
  // high bit travels in piece 7.
  rebuilt.SetRateCode(MtcRate30);
  int piece = -1;
  // ApplyQuarterFrame returns the index of the piece it applied, so after all eight bytes the last
  // index is 7.
  for (const std::uint8_t data : QuarterFrameData(late, late.Hours())) piece = ApplyQuarterFrame(rebuilt, data);
  EXPECT_EQ(piece, 7);
  EXPECT_EQ(rebuilt, late);
}

TEST(MidiTimeCode, MessageLengthFollowsTheStatus) {
  // Note on, control change and pitch bend take 3 bytes, and program change and channel pressure
  // take 2, whatever the channel in the low nibble. Among system statuses, F1 and F3 take 2 bytes,
  // F2 takes 3, and F8 and F0 count as 1.
  const std::pair<std::uint8_t, std::size_t> cases[] = {{0x90, 3}, {0xB3, 3}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
                                                        {0xF1, 2}, {0xF2, 3}, {0xF3, 2}, {0xF8, 1}, {0xF0, 1}};
  for (const auto& [status, length] : cases) EXPECT_EQ(MidiMessageLength(status), length) << int(status);
}

}  // namespace
}  // namespace kyt
