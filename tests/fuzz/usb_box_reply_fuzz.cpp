// libFuzzer target for what a USB DMX box sends back: its 64-byte replies on pipe 1 and its input
// batches on pipes 3 and 5. A reply never yields more MIDI bytes than it holds, and a batch writes
// only inside the four 512-slot universes (AddressSanitizer watches the writes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "usb_dmx/box_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kyt::box_wire;
  const std::span<const std::uint8_t> bytes(data, size);

  const std::span<const std::uint8_t> reply = bytes.first(std::min(size, RecordSize));
  if (ParseReply(reply).Midi.size() > reply.size()) __builtin_trap();

  InputSlots slots{};
  OutOfStep(bytes);
  ApplyInputBatch(bytes, slots);
  return 0;
}
