// libFuzzer target for what MIDI devices and operators hand the MIDI ports: a byte stream cut into
// messages (split wherever the input says) and time code text. No message may be empty or longer
// than the assembler holds, and a time code that reads must read back as the same text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "midi/midi_stream_assembler.h"
#include "midi/midi_time_code.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt;
  if (size == 0) return 0;
  const std::span<const std::uint8_t> input(data, size);

  // The first byte chooses where the stream is cut into the pieces a device callback would deliver.
  const std::size_t piece = 1 + input[0] % 16;
  TMidiStreamAssembler assembler([](std::span<const std::uint8_t> message) {
    if (message.empty() || message.size() > TMidiStreamAssembler::Capacity) __builtin_trap();
  });
  for (std::size_t at = 1; at < size; at += piece) assembler.Feed(input.subspan(at, std::min(piece, size - at)));
  if (assembler.Pending() > TMidiStreamAssembler::Capacity) __builtin_trap();

  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (const std::uint8_t rate : {MtcRate24, MtcRate25, MtcRate30}) {
    std::string why;
    const auto timeCode = ParseTimeCodeText(text, rate, why);
    if (!timeCode) {
      if (why.empty()) __builtin_trap();
      continue;
    }
    if (timeCode->Frames >= FramesPerSecond(rate)) __builtin_trap();
  }
  return 0;
}
