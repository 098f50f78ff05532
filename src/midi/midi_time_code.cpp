/*
 * Converts MIDI time code between the four-byte record, milliseconds, "HH:MM:SS:FF" text and the
 * eight quarter-frame data bytes, and gives a message's length by its status. Frame and
 * millisecond conversions both round half to even through one helper. The rate sits in the low two
 * bits of HoursAndRate, and every writer of that byte keeps it there.
 */
#include "midi_time_code.h"

#include <charconv>
#include <cstdio>

namespace kyt {
namespace {

constexpr std::uint32_t MsPerHour = 3'600'000;
constexpr std::uint32_t MsPerMinute = 60'000;
constexpr std::uint32_t MsPerSecond = 1000;

// numerator / denominator rounded to the nearest whole number, ties to even.
std::uint32_t DivideRoundingHalfEven(std::uint32_t numerator, std::uint32_t denominator) {
  // E.g. 5/2: quotient 2, twiceRest 2 equals the denominator and 2 is even, so 2; 7/2 gives
  // quotient 3, which is odd and goes up to 4.
  std::uint32_t quotient = numerator / denominator;
  const std::uint32_t twiceRest = 2 * (numerator % denominator);
  if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 == 1)) ++quotient;
  return quotient;
}

}  // namespace

int FramesPerSecond(std::uint8_t rateCode) {
  // Only the low two bits count, so code 3 and any higher bits read as 30.
  switch (rateCode & 0x03) {
    case MtcRate24: return 24;
    case MtcRate25: return 25;
    default: return 30;
  }
}

std::optional<std::uint8_t> RateCodeOfFps(int fps) {
  switch (fps) {
    case 24: return MtcRate24;
    case 25: return MtcRate25;
    case 30: return MtcRate30;
    default: return std::nullopt;
  }
}

TMidiTimeCode TimeCodeFromMs(std::uint32_t ms, std::uint8_t rateCode) {
  const auto fps = static_cast<std::uint32_t>(FramesPerSecond(rateCode));
  TMidiTimeCode timeCode;
  // E.g. 3,723,500 ms at 25 fps: hours 1, minutes 2, seconds 3, and the 500 ms left give 500 × 25
  // / 1000 = 12.5, which rounds to the even 12.
  timeCode.HoursAndRate = static_cast<std::uint8_t>(((ms / MsPerHour) << 2) | (rateCode & 0x03));
  timeCode.Minutes = static_cast<std::uint8_t>((ms / MsPerMinute) % 60);
  timeCode.Seconds = static_cast<std::uint8_t>((ms % MsPerMinute) / MsPerSecond);
  // E.g. 990 ms at 30 fps: 990 × 30 / 1000 = 29.7 rounds to 30, which the next step limits to 29.
  const std::uint32_t frame = DivideRoundingHalfEven((ms % MsPerSecond) * fps, MsPerSecond);
  // Past the middle of the last frame the nearest frame would be the next second's first.
  timeCode.Frames = static_cast<std::uint8_t>(frame < fps ? frame : fps - 1);
  return timeCode;
}

std::uint32_t MsFromTimeCode(const TMidiTimeCode& timeCode) {
  const auto fps = static_cast<std::uint32_t>(FramesPerSecond(timeCode.RateCode()));
  // Frame 12 at 25 fps adds 12000 / 25 = 480 ms; frame 1 at 30 fps adds 33.3, rounded to 33.
  return timeCode.Hours() * MsPerHour + timeCode.Minutes * MsPerMinute + timeCode.Seconds * MsPerSecond +
         DivideRoundingHalfEven(timeCode.Frames * MsPerSecond, fps);
}

std::string TimeCodeText(const TMidiTimeCode& timeCode) {
  // %2.2d pads each part to two digits. A part up to 255 takes three, and four of those with three
  // colons and the terminator still fit in 16 bytes.
  char text[16];
  std::snprintf(text, sizeof text, "%2.2d:%2.2d:%2.2d:%2.2d", timeCode.Hours(), timeCode.Minutes, timeCode.Seconds,
                timeCode.Frames);
  return text;
}

std::optional<TMidiTimeCode> ParseTimeCodeText(std::string_view text, std::uint8_t rateCode, std::string& why) {
  constexpr std::array<const char*, 4> PartNames{"hours", "minutes", "seconds", "frames"};
  // The frame limit follows the rate: 23, 24 or 29.
  const std::array<int, 4> Highest{23, 59, 59, FramesPerSecond(rateCode) - 1};
  std::array<int, 4> parts{};
  std::size_t start = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    // The first three parts end at the next colon and the last runs to the end, so extra text such
    // as "04:05" fails as the frames part.
    const std::size_t end = i + 1 < parts.size() ? text.find(':', start) : text.size();
    if (end == std::string_view::npos) {
      why = "expected HH:MM:SS:FF";
      return std::nullopt;
    }
    const std::string_view part = text.substr(start, end - start);
    const auto [last, error] = std::from_chars(part.data(), part.data() + part.size(), parts[i]);
    // Two digits at most; a sign is no digit (from_chars would read "-6" as a number).
    if (part.empty() || part.size() > 2 || error != std::errc() || last != part.data() + part.size() || parts[i] < 0) {
      why = "expected HH:MM:SS:FF";
      return std::nullopt;
    }
    if (parts[i] > Highest[i]) {
      why = std::string(PartNames[i]) + " " + std::to_string(parts[i]) + " above " + std::to_string(Highest[i]);
      // E.g. "00:00:00:25" at 25 fps gives "frames 25 above 24 at 25 frames per second".
      if (i == 3) why += " at " + std::to_string(FramesPerSecond(rateCode)) + " frames per second";
      return std::nullopt;
    }
    start = end + 1;
  }
  TMidiTimeCode timeCode;
  // Hours of at most 23 fit beside the two rate bits.
  timeCode.HoursAndRate = static_cast<std::uint8_t>((parts[0] << 2) | (rateCode & 0x03));
  timeCode.Minutes = static_cast<std::uint8_t>(parts[1]);
  timeCode.Seconds = static_cast<std::uint8_t>(parts[2]);
  timeCode.Frames = static_cast<std::uint8_t>(parts[3]);
  return timeCode;
}

std::array<std::uint8_t, MtcPieces> QuarterFrameData(const TMidiTimeCode& timeCode, std::uint8_t hours) {
  const std::uint8_t frames = timeCode.Frames;
  const std::uint8_t seconds = timeCode.Seconds;
  const std::uint8_t minutes = timeCode.Minutes;
  const auto piece = [](int number, int value) { return static_cast<std::uint8_t>((number << 4) | value); };
  // Each byte holds the piece number in its high nibble and four bits of a field below it. E.g.
  // frames 12 give 0x0C and 0x10, and hour bit 4 travels with the rate code in piece 7.
  return {
      piece(0, frames & 0x0F),
      piece(1, (frames >> 4) & 0x1F),
      piece(2, seconds & 0x0F),
      piece(3, (seconds >> 4) & 0x3F),
      piece(4, minutes & 0x0F),
      piece(5, (minutes >> 4) & 0x3F),
      piece(6, hours & 0x0F),
      piece(7, (((hours >> 4) & 1) | (timeCode.RateCode() << 1)) & 0x07),
  };
}

int ApplyQuarterFrame(TMidiTimeCode& timeCode, std::uint8_t data) {
  // Only three bits of the piece number are read, so the answer is always 0-7 and piece 7 comes
  // through default.
  const int piece = (data >> 4) & 0x07;
  const std::uint8_t value = data & 0x0F;
  const auto low = [value](std::uint8_t& field) { field = static_cast<std::uint8_t>((field & 0xF0) | value); };
  const auto high = [value](std::uint8_t& field) { field = static_cast<std::uint8_t>((field & 0x0F) | (value << 4)); };
  switch (piece) {
    case 0: low(timeCode.Frames); break;
    case 1: high(timeCode.Frames); break;
    case 2: low(timeCode.Seconds); break;
    case 3: high(timeCode.Seconds); break;
    case 4: low(timeCode.Minutes); break;
    case 5: high(timeCode.Minutes); break;
    case 6: timeCode.SetHours(static_cast<std::uint8_t>((timeCode.Hours() & 0xF0) | value)); break;
    default: {
      // Piece 7 carries hour bit 4 in bit 0 and the rate code in bits 1-2; any hour bits above 4
      // are dropped here.
      const auto hours = static_cast<std::uint8_t>((timeCode.Hours() & 0x0F) | ((value & 0x01) << 4));
      timeCode.HoursAndRate = static_cast<std::uint8_t>((hours << 2) | ((value >> 1) & 0x03));
      break;
    }
  }
  return piece;
}

std::size_t MidiMessageLength(std::uint8_t status) {
  // Program change (0xC_) and channel pressure (0xD_) carry one data byte; the other channel
  // messages carry two.
  if (status < 0xF0) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
  }
  switch (status) {
    // Quarter frame and song select carry one data byte and song position two; every other system
    // status stands alone.
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
  }
}

}  // namespace kyt
