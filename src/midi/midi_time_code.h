#pragma once
// MIDI time code as pure functions: the 4-byte time code record, its conversion from and to
// milliseconds at 24, 25 or 30 frames per second, its text, and the eight quarter-frame pieces that
// carry it on the wire.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kyt {

// Rate codes (the low two bits of the record's second byte).
inline constexpr std::uint8_t MtcRate24 = 0;
inline constexpr std::uint8_t MtcRate25 = 1;
inline constexpr std::uint8_t MtcRate30 = 2;  // 3 reads as 30 too
inline constexpr std::uint8_t MtcQuarterFrameStatus = 0xF1;
inline constexpr int MtcPieces = 8;

// The record: seconds; hours x 4 + rate code; minutes; frames, in this byte order.
struct TMidiTimeCode {
  std::uint8_t Seconds = 0;
  std::uint8_t HoursAndRate = 0;
  std::uint8_t Minutes = 0;
  std::uint8_t Frames = 0;

  std::uint8_t Hours() const { return HoursAndRate >> 2; }
  std::uint8_t RateCode() const { return HoursAndRate & 0x03; }
  void SetHours(std::uint8_t hours) { HoursAndRate = static_cast<std::uint8_t>((hours << 2) | RateCode()); }
  void SetRateCode(std::uint8_t rate) { HoursAndRate = static_cast<std::uint8_t>((HoursAndRate & 0xFC) | (rate & 0x03)); }

  std::array<std::uint8_t, 4> Bytes() const { return {Seconds, HoursAndRate, Minutes, Frames}; }
  static TMidiTimeCode FromBytes(const std::array<std::uint8_t, 4>& bytes) {
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
  }
  bool operator==(const TMidiTimeCode&) const = default;
};

int FramesPerSecond(std::uint8_t rateCode);
// The rate code of 24, 25 or 30 frames per second; none for another rate.
std::optional<std::uint8_t> RateCodeOfFps(int fps);

// The time code of ms milliseconds at the rate. The frame is the nearest (ties to even) but never
// the frame rate itself: the last moments of a second stay in its last frame.
TMidiTimeCode TimeCodeFromMs(std::uint32_t ms, std::uint8_t rateCode);
// The milliseconds of a record, the frame's share rounded to the nearest (ties to even).
std::uint32_t MsFromTimeCode(const TMidiTimeCode& timeCode);

// "HH:MM:SS:FF".
std::string TimeCodeText(const TMidiTimeCode& timeCode);
// Reads "HH:MM:SS:FF" at the rate; none unless each part is a number in range (hours 0-23, minutes
// and seconds 0-59, frames below the rate), with the reason in `why`.
std::optional<TMidiTimeCode> ParseTimeCodeText(std::string_view text, std::uint8_t rateCode, std::string& why);

// The data bytes of the eight quarter-frame messages (each goes after the status 0xF1), with
// `hours` sent in place of the record's hours.
std::array<std::uint8_t, MtcPieces> QuarterFrameData(const TMidiTimeCode& timeCode, std::uint8_t hours);
// Puts one quarter-frame data byte into the record and answers its piece number (0-7).
int ApplyQuarterFrame(TMidiTimeCode& timeCode, std::uint8_t data);

// The length of a MIDI message that starts with the status byte: 1 to 3 (1 for a system exclusive
// start or end, whose length the status does not tell).
std::size_t MidiMessageLength(std::uint8_t status);

}  // namespace kyt
